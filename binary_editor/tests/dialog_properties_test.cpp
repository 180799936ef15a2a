/*
 * Checks the texts of the properties dialog, the shortening of long paths and the folder browser's
 * steps. DocumentProperties gathers a document's path, size, undo count, bookmarks and selection
 * as ready texts. ShortenPath cuts to a fixed number of characters, and FitPath goes on cutting
 * until a width test passes. The folder functions work on plain path strings and on the text of a
 * mount table.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/properties_logic.h"

namespace dravent::dialogs {
namespace {

using DialogProperties = DocFixture;

TEST_F(DialogProperties, NewDocument) {
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  const PropertiesTexts p = DocumentProperties(doc);
  EXPECT_EQ(p.file, "[ The file has not saved ]");
  EXPECT_EQ(p.modified, "[ The file has not saved ]");
  EXPECT_EQ(p.size, "0x01 byte ");  // a new document holds one zero byte
  EXPECT_EQ(p.undo, "Can't undo anything");
  EXPECT_EQ(p.bookmarks, "0");
  EXPECT_FALSE(p.hasSelection);
}

TEST_F(DialogProperties, OpenedDocument) {
  CDraventDoc doc;
  OpenWith(doc, {7});
  PropertiesTexts p = DocumentProperties(doc);
  EXPECT_EQ(p.size, "0x01 byte ");
  // The expected path goes through ShortenPath as well, because the temporary folder's name may
  // push it over 30 characters.
  EXPECT_EQ(p.file, ShortenPath(Path("doc.bin"), 30, 24));
  EXPECT_NE(p.modified, "[ Not accessible ]");
  uint8_t bytes[3] = {1, 2, 3};
  int n = 3;
  ASSERT_EQ(doc.WriteBytes(1, bytes, n, 1, 1, -1), 0);
  // The selection runs backwards, but begin and end are shown in rising order, 2 and 3, with a
  // length of 1. The bookmark set next lies past the four bytes and is still counted.
  doc.m_selAnchor = 3, doc.m_selEnd = 2;
  SetBookmark(doc, 5, "a", 0, 0);
  p = DocumentProperties(doc);
  EXPECT_EQ(p.size, "0x04 bytes ");
  EXPECT_EQ(p.undo, "1 operation");
  EXPECT_EQ(p.bookmarks, "1");
  ASSERT_TRUE(p.hasSelection);
  EXPECT_EQ(p.selectionBegin, "0x00000002");
  EXPECT_EQ(p.selectionEnd, "0x00000003");
  EXPECT_EQ(p.selectionLength, "0x0001 byte ");
  AppState().settings.cursorPosIndicator = 2;
  // Three more bytes make 4 + 3 = 7, and a second undo record turns the text to the plural.
  ASSERT_EQ(doc.WriteBytes(1, bytes, n, 1, 1, -1), 0);
  doc.m_selAnchor = 0, doc.m_selEnd = 7;
  p = DocumentProperties(doc);
  EXPECT_EQ(p.undo, "2 operations");
  EXPECT_EQ(p.size, "7 bytes ");
  EXPECT_EQ(p.selectionLength, "7 bytes ");
}

TEST_F(DialogProperties, PathsAndTimes) {
  const std::string forty = "/abcdefghij/klmnopqrst/uvwxyz0123/456789";
  ASSERT_EQ(forty.size(), 40u);
  // The first 3 characters, three dots and the last 24 make exactly the limit of 30.
  EXPECT_EQ(ShortenPath(forty, 30, 24), "/ab...opqrst/uvwxyz0123/456789");
  EXPECT_EQ(ShortenPath(forty, 45, 42), forty);
  // With 42 last characters the result is 3 + 3 + 42 = 48, above the limit of 45. The limit
  // decides whether to cut, not how long the result is.
  EXPECT_EQ(ShortenPath(forty + "/0123456", 45, 42).size(), 48u);
  // Counted in characters: a two-byte letter is kept whole at either end.
  const std::string accented = "/\xc3\xa9t\xc3\xa9/abcdefghijklmnopqrstuvwxyz/\xc3\xa9t\xc3\xa9";
  EXPECT_EQ(ShortenPath(accented, 30, 24), "/\xc3\xa9t...ghijklmnopqrstuvwxyz/\xc3\xa9t\xc3\xa9");
  // 23:30 UTC seen two hours east of UTC
  const char* old = getenv("TZ");
  // Copied before setenv below, which may change or invalidate the string that getenv returned.
  // Later the old pointer just tells whether TZ was set at all.
  const std::string saved = old ? old : "";
  // POSIX gives the offset west of UTC, so UTC-2 means two hours east. tzset makes the time
  // functions read the new value.
  setenv("TZ", "UTC-2", 1);
  tzset();
  // Dropping the remainder of 86400 gives midnight UTC, and 23:30 is added to it. Two hours on,
  // the local date is already the next day.
  EXPECT_EQ(LastModifiedText(1700004600 - 1700004600 % 86400 + 23 * 3600 + 30 * 60),
            "01:30:00   (15 November, 2023)");
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// The folder display keeps the path's end in sight: the usual shortening,
// then fewer last characters while the display is too narrow.
TEST(FolderPathDisplay, FitsTheWidthKeepingTheEnd) {
  const std::string path = "/tmp/d_long_folder_name_number_one/sub_folder_second_level";
  // Stands in for a width measurement by counting bytes. The inner lambda copies n, since it is
  // used after the outer call has ended.
  auto within = [](size_t n) { return [n](const std::string& s) { return s.size() <= n; }; };
  // For a room of 30 the tail shrinks from 42 to 24 characters, as 3 + 3 + 24 = 30. In the last
  // row the literal is split before "bc", because b and c are hex digits and would be read as part
  // of the escape.
  struct Case {
    std::string path;
    size_t room;
    std::string shown;
  } cases[] = {
      {"/tmp/short", 100, "/tmp/short"},
      {path, 100, "/tm...er_name_number_one/sub_folder_second_level"},
      {path, 30, "/tm.../sub_folder_second_level"},
      {path, 5, "/tm...l"},                             // never less than the last one
      {"/tmp/abcdefgh", 10, "/tm...efgh"},              // within the limit, still too wide
      {"/tmp/ab", 3, "/tmp/ab"},                        // too short to shorten
      {"/x/\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4/\xc3\xa4" "bc", 10, "/x/...\xc3\xa4" "bc"},  // no split character
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPath(c.path, 45, 42, within(c.room)), c.shown) << c.path << " in " << c.room;
}

TEST_F(DialogProperties, FolderWalk) {
  std::filesystem::create_directories(Path("b/inner"));
  std::filesystem::create_directories(Path("a"));
  WriteFile(Path("file.txt"), {1});
  // The fixture's folder ends in a slash, which is removed so that the joined paths below have
  // just one.
  const std::string base = dir_.substr(0, dir_.size() - 1);
  // Folders come sorted after "..", and the plain file is left out. The root has no parent, so it
  // gets no ".." entry.
  EXPECT_EQ(FolderEntries(base), (std::vector<std::string>{"..", "a", "b"}));
  EXPECT_EQ(FolderEntries("/").front() != "..", true);
  EXPECT_EQ(EnterFolder(base, "b"), base + "/b");
  EXPECT_EQ(EnterFolder(base + "/b", ".."), base);
  EXPECT_EQ(EnterFolder("/tmp", ".."), "/");
  EXPECT_EQ(EnterFolder("/tmp", ""), "/tmp");  // no entry (the tree's hidden root)
  EXPECT_EQ(ChosenPath(base, ".."), base);
  EXPECT_EQ(ChosenPath(base, "a"), base + "/a");
  // A chosen path is cut to 290 characters.
  EXPECT_EQ(ChosenPath(std::string(300, 'x'), ""), std::string(290, 'x'));
  const auto drives = FolderDrives(
      "/dev/sda1 / ext4 rw 0 0\nserver:/x /mnt/z nfs4 rw 0 0\nproc /proc proc rw 0 0\n//h/s /mnt/s cifs rw 0 0\n");
  // The proc line is no drive and is dropped, which leaves three of the four. Both spaces after
  // Local keep its bracket in line with Remote.
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].label, "Local  [/]");
  EXPECT_EQ(drives[1].label, "Remote [/mnt/z]");
  EXPECT_EQ(drives[2].root, "/mnt/s");
}

}  // namespace
}  // namespace dravent::dialogs
