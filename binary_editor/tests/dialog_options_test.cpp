/*
 * Tests the way from stored settings to the option dialog's fields and back. LoadOptions turns
 * numbers, bit flags and folders into texts and ticks; StoreOptions parses them again, applies the
 * limits and tells whether the undo size had to be changed. Both directions must agree, so that
 * opening the dialog and pressing OK alters nothing.
 */
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/options_logic.h"

namespace dravent::dialogs {
namespace {

using DialogOptions = DocFixture;

TEST_F(DialogOptions, LoadShowsTheSettings) {
  DraventSettings s;
  s.bookmarkFolder = "/home/u/marks/";
  s.dataTip = 74;  // 2 | 8 | 64
  s.cursorPosIndicator = 2;
  const OptionsFields f = LoadOptions(s);
  EXPECT_EQ(f.recentFiles, "4");
  EXPECT_EQ(f.undoKilobytes, "4");
  EXPECT_EQ(f.bookmarkFolder, "/home/u/marks");
  // The boxes do not follow the order of the bits: 74 sets bits 1, 3 and 6, but boxes 1, 4 and 6
  // are ticked.
  EXPECT_EQ(f.dataTip, (std::array<bool, 7>{false, true, false, false, true, false, true}));
  EXPECT_TRUE(f.showClipboardWizard);
  EXPECT_EQ(f.cursorPosIndicator, 2);
  EXPECT_EQ(IndicatorTexts()[1], "Hexadecimal Address");
}

TEST_F(DialogOptions, OkStoresWithLimits) {
  struct Case {
    const char* undoKb;
    int undoBytes;
    bool notice;
    const char* mru;
    int mruLen;
    const char* folder;
    // The stored folder ends in exactly one slash, added when the field lacks it. An empty field
    // therefore becomes "/".
    const char* storedFolder;
  } cases[] = {
      {"4", 4096, false, "9", 9, "/tmp/x", "/tmp/x/"},
      {"0", 1024, true, "0", 0, "/tmp/x/", "/tmp/x/"},
      {"2000", 1023 * 1024, true, "", 0, "", "/"},
      {"123456", 1023 * 1024, true, "7", 7, ".", "./"},
  };
  for (const Case& c : cases) {
    messages_.clear();
    DraventSettings s;
    OptionsFields f = LoadOptions(s);
    f.undoKilobytes = c.undoKb;
    f.recentFiles = c.mru;
    f.bookmarkFolder = c.folder;
    f.dataTip.fill(false);
    // Kilobytes are kept within 1 to 1023 and stored as bytes: 0 becomes 1024, and 2000 becomes
    // 1023 * 1024. A changed value gives the notice, while an empty count of recent files quietly
    // becomes 0.
    EXPECT_EQ(StoreOptions(f, s), c.notice) << c.undoKb;
    EXPECT_EQ(s.undoBufferSize, c.undoBytes) << c.undoKb;
    EXPECT_EQ(messages_, c.notice ? std::vector<int>{62162} : std::vector<int>{}) << c.undoKb;
    EXPECT_EQ(s.mruLen, c.mruLen) << c.mru;
    EXPECT_EQ(s.bookmarkFolder, c.storedFolder) << c.folder;
    EXPECT_EQ(s.dataTip, 0);
  }
}

TEST_F(DialogOptions, OpenAndOkUnchangedKeepsEverything) {
  DraventSettings s;
  s.bookmarkFolder = "./";
  s.dataTip = 127;
  s.bookmarkFile = 1;
  s.enablePasteText = 1;
  const DraventSettings before = s;
  // The fields are loaded before the store begins to write s. The folder "./" loses its slash on
  // the way out and must get it back.
  StoreOptions(LoadOptions(s), s);
  EXPECT_EQ(s.bookmarkFolder, before.bookmarkFolder);
  EXPECT_EQ(s.dataTip, 127);
  EXPECT_EQ(s.bookmarkFile, 1);
  EXPECT_EQ(s.enablePasteText, 1);
  EXPECT_EQ(s.undoBufferSize, before.undoBufferSize);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DialogOptions, NumberFieldsAndBrowsing) {
  EXPECT_EQ(LimitNumberText("5", 1, 1023, 1), "6");
  EXPECT_EQ(LimitNumberText("1023", 1, 1023, 1), "1023");
  EXPECT_EQ(LimitNumberText("1", 1, 1023, -1), "1");
  EXPECT_EQ(LimitNumberText("abc", 0, 9), "0");
  // This number does not fit in 32 bits, yet it must end at the upper limit and not wrap round to
  // something small.
  EXPECT_EQ(LimitNumberText("99999999999", 1, 1023), "1023");
  // 260 characters are the longest folder accepted; one more brings the message.
  EXPECT_TRUE(AcceptBrowsedFolder(std::string(260, 'a')));
  EXPECT_FALSE(AcceptBrowsedFolder(std::string(261, 'a')));
  EXPECT_EQ(messages_, std::vector<int>{62164});
}

}  // namespace
}  // namespace dravent::dialogs
