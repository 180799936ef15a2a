/*
 * Exercises a document's bookmark table through edits, saving and loading. Insertions and
 * deletions shift or clear moveable entries, while fixed ones keep their offset. The table is
 * stored in a separate file whose name is derived from the document's name, and it is written and
 * read along with the document only when the bookmarkFile setting is on. Several tests build that
 * file byte by byte to pin its layout and to show which damage rejects the whole file and which
 * costs a single entry.
 */
#include <cstring>

#include "binary_editor/tests/doc_fixture.h"

namespace dravent {
namespace {

using DraventBookmarks = DocFixture;

// An insertion at 100 pushes a moveable bookmark at exactly 100 to 105 but leaves the one at 99.
// Deleting 100 to 109 clears moveable bookmarks on the deleted bytes, the first included, and
// brings the one at 110 back to 100.
TEST_F(DraventBookmarks, MoveWithInsertsAndDeletes) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(300, 0));
  SetBookmark(doc, 0, "at", 100, 1);
  SetBookmark(doc, 1, "before", 99, 1);
  SetBookmark(doc, 2, "fixed", 100, 0);
  uint8_t data[5] = {};
  int count = 5;
  ASSERT_EQ(doc.WriteBytes(100, data, count, 1, 1, kOpCopy), 0);
  EXPECT_EQ(doc.m_bookmarks[0].offset, 105);
  EXPECT_EQ(doc.m_bookmarks[1].offset, 99);
  EXPECT_EQ(doc.m_bookmarks[2].offset, 100);
  // Overwrite and truncation leave them alone.
  count = 5;
  ASSERT_EQ(doc.WriteBytes(90, data, count, 0, 1, kOpCopy), 0);
  ASSERT_EQ(doc.TruncateFile(50), 0);
  EXPECT_EQ(doc.m_bookmarks[0].offset, 105);

  CDraventDoc del;
  OpenWith(del, std::vector<uint8_t>(300, 0), "del.bin");
  SetBookmark(del, 0, "inside", 105, 1);
  SetBookmark(del, 1, "end", 110, 1);
  SetBookmark(del, 2, "fixed", 105, 0);
  SetBookmark(del, 3, "first", 100, 1);
  int refills = 0;
  // Two entries are cleared and one moves in the deletion below, yet the callback must run once
  // for the whole operation.
  del.onBookmarksChanged = [&] { ++refills; };
  ASSERT_EQ(del.DeleteBytes(100, 10, 1), 0);
  EXPECT_FALSE(del.m_bookmarks[0].Used());
  EXPECT_EQ(del.m_bookmarks[1].offset, 100);
  EXPECT_EQ(del.m_bookmarks[2].offset, 105);
  EXPECT_FALSE(del.m_bookmarks[3].Used());
  EXPECT_EQ(refills, 1);
  // A fixed bookmark stays even when its offset is now past the end.
  ASSERT_EQ(del.DeleteBytes(0, 1000, 1), 0);
  EXPECT_TRUE(del.m_bookmarks[2].Used());
  EXPECT_EQ(del.m_bookmarks[2].offset, 105);
}

TEST_F(DraventBookmarks, FreeEntriesAreCounted) {
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_TRUE(doc.HasFreeBookmark());
  for (int i = 0; i < kBookmarkCount; ++i) SetBookmark(doc, i, "b", i, 0);
  EXPECT_FALSE(doc.HasFreeBookmark());
}

// The key keeps the letters and digits of the last path component, split at either kind of slash.
// With more than eight of them, the two before the last six become '~' and a letter, so
// "gamerombin" gives "ga~irombin". If none are left, the key is a decimal sum of character codes:
// "+" gives 43. Different names can share a key, as data-1.bin and data_1.bin do.
TEST_F(DraventBookmarks, FileNameFromDocumentName) {
  struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"game rom.bin", "ga~irombin"},
      {"/home/u/roms/data.bin", "databin"},
      {"data-1.bin", "data1bin"},
      {"data_1.bin", "data1bin"},
      {"+", "43"},
      {"..", "46"},  // the first dot is dropped before summing
      {"a.b.c", "abc"},
      {"noext", "noext"},
      {"C:\\games\\Space.Raiders.bin", "SpaceRa~persbin"},
      {"123456789", "1~b456789"},
      {"", "0"},
  };
  AppState().settings.bookmarkFolder = "/bm";
  for (const Case& c : cases)
    EXPECT_EQ(CDraventDoc::GetBookmarkFileName(c.path), std::string("/bm/") + c.key + ".bmf") << c.path;
}

TEST_F(DraventBookmarks, FileRoundTripThroughSaveAndOpen) {
  AppState().settings.bookmarkFile = 1;
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(50, 1), "rom.bin");
  SetBookmark(doc, 0, "start", 0, 1);
  SetBookmark(doc, 5, "fifteen chars!!", 0x12345678, 0);
  SetBookmark(doc, 63, "last", 49, 7);
  ASSERT_TRUE(doc.OnSaveDocument(Path("rom.bin")));

  std::vector<uint8_t> file = ReadFile(Path("rombin.bmf"));
  // Nine bytes of magic, its NUL included, plus 64 records of 28 bytes: 9 + 1792 = 1801.
  ASSERT_EQ(file.size(), 1801u);
  EXPECT_EQ(std::memcmp(file.data(), "BOOKMARK", 9), 0);
  const uint8_t* record5 = file.data() + 9 + 28 * 5;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record5)), "fifteen chars!!");
  // The offset takes bytes 16 to 19 of a record, low byte first, so 0x12345678 starts with 0x78
  // and ends with 0x12.
  EXPECT_EQ(record5[16], 0x78);
  EXPECT_EQ(record5[19], 0x12);
  // Byte 20 holds the moveable value as it was set: 7 is not reduced to 1.
  EXPECT_EQ(file[9 + 28 * 63 + 20], 7);

  CDraventDoc again;
  ASSERT_TRUE(again.OnOpenDocument(Path("rom.bin")));
  // An offset past the end of the file names none of its bytes: that entry stays free.
  EXPECT_FALSE(again.m_bookmarks[5].Used());
  // Entry 5 was dropped on loading because 0x12345678 lies far past the 50 bytes, so it is cleared
  // here too before the tables are compared entry by entry.
  doc.m_bookmarks[5] = BookmarkEntry{};
  for (int i = 0; i < kBookmarkCount; ++i) {
    EXPECT_STREQ(again.m_bookmarks[i].name, doc.m_bookmarks[i].name) << i;
    EXPECT_EQ(again.m_bookmarks[i].offset, doc.m_bookmarks[i].offset) << i;
    EXPECT_EQ(again.m_bookmarks[i].moveable, doc.m_bookmarks[i].moveable) << i;
  }
  // With the setting off nothing is read.
  AppState().settings.bookmarkFile = 0;
  CDraventDoc off;
  ASSERT_TRUE(off.OnOpenDocument(Path("rom.bin")));
  EXPECT_FALSE(off.m_bookmarks[0].Used());
}

// A minimal valid image: entry 0 is "one" at offset 2, moveable, and the other records are zero.
// The tests damage copies of it.
std::vector<uint8_t> GoodImage() {
  std::vector<uint8_t> image(1801, 0);
  // Copying nine bytes takes the string's terminating NUL along, which is part of the magic.
  std::memcpy(image.data(), "BOOKMARK", 9);
  std::memcpy(image.data() + 9, "one", 3);
  image[9 + 16] = 2;
  image[9 + 20] = 1;
  return image;
}

TEST_F(DraventBookmarks, HostileFilesNeverCorruptTheTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool taken;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, false});
  {
    auto image = GoodImage();
    image.resize(9);
    cases.push_back({"magic only", image, false});
  }
  {
    auto image = GoodImage();
    image.resize(1800);
    cases.push_back({"one byte short", image, false});
  }
  {
    auto image = GoodImage();
    image[8] = 'X';
    cases.push_back({"magic without its NUL", image, false});
  }
  {
    auto image = GoodImage();
    image[0] = 'b';
    cases.push_back({"lower-case magic", image, false});
  }
  {
    auto image = GoodImage();
    image.resize(5000, 0xFF);
    cases.push_back({"trailing garbage", image, true});
  }
  cases.push_back({"complete", GoodImage(), true});
  for (const Case& c : cases) {
    WriteFile(Path("docbin.bmf"), c.bytes);
    CDraventDoc doc;
    OpenWith(doc, {1, 2, 3});
    SetBookmark(doc, 0, "mine", 2, 1);
    // A rejected file must leave the present table alone, so "mine" survives. Both entries have
    // offset 2, which means only the name shows which one is in place.
    doc.ReadBookmarkFile(Path("doc.bin"));
    if (c.taken) {
      EXPECT_STREQ(doc.m_bookmarks[0].name, "one") << c.what;
      EXPECT_EQ(doc.m_bookmarks[0].offset, 2) << c.what;
    } else {
      EXPECT_STREQ(doc.m_bookmarks[0].name, "mine") << c.what;
    }
  }
}

TEST_F(DraventBookmarks, GarbledRecordsAreCutToSafeEntries) {
  auto image = GoodImage();
  for (int k = 1; k < 64; ++k) {
    uint8_t* record = image.data() + 9 + 28 * k;
    // This also overwrites the offset, which is zeroed next so that the record lies inside the
    // three-byte document and only its name is at fault. Loading has to cut that name to 15
    // characters plus a NUL.
    std::memset(record, 'A' + k % 26, 28);  // no NUL in the name
    std::memset(record + 16, 0, 4);          // offset 0
  }
  uint8_t* negative = image.data() + 9 + 28 * 2;
  // Byte 19 is the highest offset byte, so the stored value becomes 0x80000000, negative as a
  // signed 32-bit number. Only this entry is lost; its neighbours still load.
  negative[19] = 0x80;  // offset below zero
  WriteFile(Path("docbin.bmf"), image);
  AppState().settings.bookmarkFile = 1;
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  EXPECT_EQ(std::strlen(doc.m_bookmarks[1].name), 15u);
  EXPECT_FALSE(doc.m_bookmarks[2].Used());
  EXPECT_TRUE(doc.m_bookmarks[3].Used());
  EXPECT_EQ(doc.m_bookmarks[3].offset, 0);
}

TEST_F(DraventBookmarks, OffsetsOutsideTheFileAreDroppedAndMovesNeverOverflow) {
  auto image = GoodImage();
  // For a three-byte document the first four offsets are outside, while 3, equal to the size, is
  // accepted.
  const uint32_t offsets[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 4, 3};
  for (int k = 0; k < 5; ++k) {
    uint8_t* record = image.data() + 9 + 28 * k;
    std::snprintf(reinterpret_cast<char*>(record), 16, "m%d", k);
    for (int i = 0; i < 4; ++i) record[16 + i] = static_cast<uint8_t>(offsets[k] >> (8 * i));
    record[20] = 1;  // moveable
  }
  WriteFile(Path("docbin.bmf"), image);
  AppState().settings.bookmarkFile = 1;
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(doc.m_bookmarks[k].Used()) << k;
  ASSERT_TRUE(doc.m_bookmarks[4].Used());  // at the end: still a place in the file
  // A bookmark typed in at the largest offset moves with an insertion before it.
  SetBookmark(doc, 0, "far", 0x7FFFFFFF, 1);
  uint8_t byte = 9;
  int one = 1;
  ASSERT_EQ(doc.WriteBytes(0, &byte, one, 1, 1, -1), 0);
  // The shifted offset no longer fits a signed 32-bit integer, so the table must hold a wider type
  // than the file does.
  EXPECT_EQ(doc.m_bookmarks[0].offset, 0x80000000LL);
  EXPECT_EQ(doc.m_bookmarks[4].offset, 4);
  ASSERT_TRUE(doc.OnSaveDocument(Path("doc.bin")));
  const std::vector<uint8_t> file = ReadFile(Path("docbin.bmf"));
  ASSERT_EQ(file.size(), 1801u);
  EXPECT_EQ(file[9 + 16 + 3], 0x7F);  // written as the largest offset the file can hold
}

// The folder does not exist, so writing returns false and shows exactly one message.
TEST_F(DraventBookmarks, UnwritableBookmarkFolderReportsPathError) {
  AppState().settings.bookmarkFile = 1;
  AppState().settings.bookmarkFolder = dir_ + "nowhere";
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.WriteBookmarkFile(Path("x.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62150});
}

}  // namespace
}  // namespace dravent
