/*
 * Tests the logic of the source text and clipboard wizards and of the tips. Selected bytes pass a
 * size check, are read from the document and become source text in rows. The clipboard functions
 * name formats and ask before emptying or closing, and the tips move through a list by an index
 * that the caller keeps.
 */
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/tips_logic.h"
#include "binary_editor/ui/dialogs/logic/wizard_logic.h"

namespace dravent::dialogs {
namespace {

using DialogWizards = DocFixture;

TEST_F(DialogWizards, SourceText) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool hex;
    // The fields are prefix, suffix, separator, bytes per row and padding. Padding fills hex to
    // two digits with zeros and decimal to three with spaces; decimal values take no prefix. The
    // separator also follows the last byte, but a row break does not. A row length of 0 is taken
    // as 1.
    SourceTextSettings s;
    const char* text;
  } cases[] = {
      {{0x00, 0x0A, 0xFF}, true, {"0x", "", ",", "2", true}, "0x00,0x0a,\r\n0xff,"},
      {{0x00, 0x0A, 0xFF}, true, {"$", "h", "; ", "16", false}, "$0h; $ah; $ffh; "},
      {{7}, false, {"0x", "", ",", "16", true}, "  7,"},
      {{7, 200, 31}, false, {"0x", "", "", "16", false}, "720031"},
      {{1, 2, 3}, false, {"0x", "", ",", "0", false}, "1,\r\n2,\r\n3,"},
      {{1, 2}, false, {"0x", "", ",", "2", false}, "1,2,"},  // no break after the last byte
  };
  for (const Case& c : cases) EXPECT_EQ(GenerateSourceText(c.bytes, c.hex, c.s), c.text) << c.text;
  std::vector<uint8_t> many(300, 9);
  SourceTextSettings rows;
  rows.bytesPerRow = "500";
  const std::string text = GenerateSourceText(many, false, rows);
  // A row length of 500 is cut to 128, and with the default settings a byte takes four characters,
  // "  9,", so the first break stands at 512.
  EXPECT_EQ(text.find("\r\n"), 128u * 4);  // rows of 128
}

TEST_F(DialogWizards, SourceTextOpening) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(5000, 1));
  // With nothing selected there is a beep and no message, which is why the log at the end holds
  // one id.
  EXPECT_FALSE(SourceTextCanOpen(doc));
  EXPECT_EQ(beeps_, 1);
  doc.m_selAnchor = 0, doc.m_selEnd = kSourceTextMaxBytes;
  EXPECT_TRUE(SourceTextCanOpen(doc));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadSelection(doc, bytes));
  EXPECT_EQ(bytes.size(), 4364u);
  // One byte above the largest selection, 4364 bytes, is refused with a message instead of a beep.
  doc.m_selEnd = kSourceTextMaxBytes + 1;
  EXPECT_FALSE(SourceTextCanOpen(doc));
  EXPECT_EQ(messages_, std::vector<int>{62170});
}

TEST_F(DialogWizards, ClipboardTexts) {
  EXPECT_EQ(ClipboardLengthText(6), "0x6  (6 bytes)");
  EXPECT_EQ(ClipboardLengthText(1), "0x1  (1 byte )");
  EXPECT_EQ(ClipboardFormatName(1), "Simple Text");
  EXPECT_EQ(ClipboardFormatName(13), "Unicode Text");
  EXPECT_EQ(ClipboardFormatName(17), "[CF_MAX]");
  EXPECT_EQ(ClipboardFormatName(129), "[CF_DSPTEXT]");
  EXPECT_EQ(ClipboardFormatName(142), "[CF_DSPENHMETAFILE]");
  EXPECT_EQ(ClipboardFormatName(49300), "Custom Datatype");
  EXPECT_EQ(ClipboardFormatInfo("Simple Text  [0x0001]", "0x6  (6 bytes)", "owner"),
            "Clipboard data type:\nSimple Text  [0x0001]\n\nData length:\n0x6  (6 bytes)\n\n"
            "Clipboard data owner:\nowner\n\n");
}

TEST_F(DialogWizards, ClipboardConfirmations) {
  EXPECT_EQ(ClipboardListEntry(1), "Simple Text  [0x0001]");
  EXPECT_EQ(ClipboardListEntry(0xC001), "Custom Datatype  [0xC001]");
  answer_ = kIdNo;
  // The first flag asks 62035, where Yes switches showClipboardWizard off. The second asks 62075,
  // where No makes the call return false. With neither flag no question appears, so four calls log
  // four ids.
  EXPECT_TRUE(ClipboardWizardConfirm(false, false));
  EXPECT_TRUE(ClipboardWizardConfirm(true, false));
  EXPECT_EQ(AppState().settings.showClipboardWizard, 1);
  EXPECT_FALSE(ClipboardWizardConfirm(false, true));  // No keeps the dialog open
  answer_ = kIdYes;
  EXPECT_TRUE(ClipboardWizardConfirm(true, true));
  EXPECT_EQ(AppState().settings.showClipboardWizard, 0);
  EXPECT_EQ(messages_, (std::vector<int>{62035, 62075, 62035, 62075}));
}

TEST(DialogTips, CycleThroughTheList) {
  int index = 0;
  EXPECT_EQ(GetNextTip(index).substr(0, 24), "You can easily access th");
  EXPECT_EQ(index, 1);
  // The index names the tip to show and is then moved one on. The list has 27 tips, so 26 is the
  // last, and 27 or a negative index starts again at the first.
  index = 26;
  EXPECT_EQ(GetNextTip(index).substr(0, 15), "Wanna see the c");  // the last tip
  EXPECT_EQ(index, 27);
  EXPECT_EQ(GetNextTip(index).substr(0, 24), "You can easily access th");  // the first again
  EXPECT_EQ(index, 1);
  index = -5;  // a garbled "FilePos"
  GetNextTip(index);
  EXPECT_EQ(index, 1);
  index = 7;
  EXPECT_NE(GetNextTip(index).find("\"Hello\",0x0d,\"World\""), std::string::npos);
}

}  // namespace
}  // namespace dravent::dialogs
