/*
 * Tests the document class itself: creating, opening, editing, undoing and saving. Edits go to a
 * working file in the temporary folder, and the document's own file changes when it is saved.
 * Larger edits are repeated on a plain byte vector, the EditModel, and both must agree after them.
 * The other tests set up one situation each and check the bytes, the modified flag, the undo
 * records and the message ids.
 */
#include <random>

#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/tests/edit_model.h"

namespace dravent {
namespace {

using DraventDocOps = DocFixture;

TEST_F(DraventDocOps, NewDocumentHoldsOneZeroByteAndItsWorkingFileIsHidden) {
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(Contents(doc), std::vector<uint8_t>{0});
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_FALSE(doc.IsModified());
  const std::string name = doc.GetWorkingFilePath().substr(dir_.size());
  // Two characters of prefix, seven octal digits and four of suffix make 13.
  ASSERT_EQ(name.size(), 13u) << name;
  EXPECT_EQ(name.substr(0, 2), ".~");
  EXPECT_EQ(name.substr(9), ".tmp");
  for (char c : name.substr(2, 7)) EXPECT_TRUE(c >= '0' && c <= '7') << name;
  // Already gone from the folder; nothing is left behind on close either.
  EXPECT_EQ(FilesInFolder(), 0);
  doc.OnCloseDocument();
  EXPECT_EQ(FilesInFolder(), 0);
}

TEST_F(DraventDocOps, UnusableTemporaryFolderFailsWithMessage) {
  AppState().settings.temporaryFolder = dir_ + "missing/";
  CDraventDoc doc;
  EXPECT_FALSE(doc.OnNewDocument());
  EXPECT_EQ(messages_, std::vector<int>{61449});
}

TEST_F(DraventDocOps, RandomEditsMatchModel) {
  std::mt19937 rng(TestSeed());
  for (int round = 0; round < 20; ++round) {
    CDraventDoc doc;
    EditModel model;
    ASSERT_TRUE(doc.OnNewDocument());
    model.bytes = {0};
    for (int k = 0; k < 8; ++k) {
      int offset = static_cast<int>(rng() % 64);
      // Bookmarks at even k move with the edits and the others stay, so both kinds meet the same
      // random steps. Offsets go up to 63 although the document starts with one byte.
      bool moveable = k % 2 == 0;
      SetBookmark(doc, k * 7, "mark", offset, moveable);
      model.marks.push_back({true, offset, moveable});
    }
    for (int step = 0; step < 60; ++step) {
      RandomEdit(rng, doc, model, false, 300);
      // A fatal failure inside RandomEdit returns from that helper only, so the loop must stop
      // here itself; otherwise it would go on with a document and a model that no longer match.
      if (HasFatalFailure()) return;
      ASSERT_EQ(doc.GetSize(), static_cast<int>(model.bytes.size())) << "round " << round << " step " << step;
      ASSERT_EQ(Contents(doc), model.bytes) << "round " << round << " step " << step;
      for (int k = 0; k < 8; ++k) {
        // Mark k of the model belongs to slot k * 7; the gaps show that slots need not be filled
        // in a row.
        const BookmarkEntry& e = doc.m_bookmarks[k * 7];
        ASSERT_EQ(e.Used(), model.marks[static_cast<size_t>(k)].used) << "bookmark " << k;
        // An edit can free a bookmark, and after that its offset is not compared.
        if (e.Used()) {
          ASSERT_EQ(e.offset, model.marks[static_cast<size_t>(k)].offset) << "bookmark " << k;
        }
      }
    }
  }
}

TEST_F(DraventDocOps, MovesAcrossChunkBordersKeepEveryByte) {
  std::mt19937 rng(TestSeed());
  std::vector<uint8_t> bytes(200000);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  CDraventDoc doc;
  OpenWith(doc, bytes);
  EditModel model{bytes, {}};
  std::vector<uint8_t> block(70000);
  for (auto& b : block) b = static_cast<uint8_t>(rng());
  int count = static_cast<int>(block.size());
  // WriteBytes takes a pointer to data that may be changed, so it gets a copy and block keeps the
  // bytes the model needs.
  std::vector<uint8_t> copy = block;
  // The 1 asks to insert and the 0 asks for no undo record. The size goes from 200000 to 270000,
  // then to 130000 by the deletion and to 261071 by the expansion. The blocks and distances differ
  // from one another, so bytes have to move both up and down by odd amounts.
  ASSERT_EQ(doc.WriteBytes(1000, copy.data(), count, 1, 0, kOpCopy), 0);
  model.Write(1000, block, true, kOpCopy);
  ASSERT_EQ(doc.DeleteBytes(65000, 140000, 0), 0);
  model.Delete(65000, 140000);
  ASSERT_EQ(doc.ExpandFile(3, 0x5A, 131071), 0);
  // ExpandFile puts 131071 bytes of 0x5A in at offset 3, and the model does the same by hand.
  model.bytes.insert(model.bytes.begin() + 3, 131071, 0x5A);
  EXPECT_EQ(Contents(doc), model.bytes);
}

TEST_F(DraventDocOps, OverwriteOperationsCombineWithOldBytes) {
  struct Case {
    int op;
    uint8_t data;
    // Worked on 0xC3 with 0x0F: and gives 0x03, or 0xCF, xor 0xCC, and nand ~0x03 = 0xFC. Not
    // ignores the data and gives ~0xC3 = 0x3C, and -1 acts as a plain copy.
    uint8_t expected;  // old byte is 0xC3
  } cases[] = {{kOpCopy, 0x0F, 0x0F}, {-1, 0x0F, 0x0F},   {kOpAnd, 0x0F, 0x03},
               {kOpOr, 0x0F, 0xCF},   {kOpXor, 0x0F, 0xCC}, {kOpNot, 0x0F, 0x3C},
               {kOpNand, 0x0F, 0xFC}, {kOpNand, 0xFF, 0x3C}};
  for (const Case& c : cases) {
    CDraventDoc doc;
    OpenWith(doc, {0xC3, 0xC3});
    uint8_t data[2] = {c.data, c.data};
    int count = 2;
    ASSERT_EQ(doc.WriteBytes(0, data, count, 0, 1, c.op), 0);
    EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{c.expected, c.expected})) << "op " << c.op;
  }
}

TEST_F(DraventDocOps, WriteBeyondEndFillsGapWithZeros) {
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  uint8_t data[4] = {9, 9, 9, 9};
  int count = 4;
  ASSERT_EQ(doc.WriteBytes(13, data, count, 0, 1, kOpCopy), 0);
  std::vector<uint8_t> expected = {1, 2, 3};
  // Offsets 3 to 12 are the gap, ten zero bytes, and the four written bytes bring the size to 17.
  expected.resize(13, 0);
  expected.insert(expected.end(), 4, 9);
  EXPECT_EQ(Contents(doc), expected);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(DraventDocOps, RefusedArgumentsChangeNothing) {
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  uint8_t data[1] = {7};
  int zero = 0, one = 1;
  // A negative offset or a count of 0 is no error: the call returns 0 and does nothing. The next
  // but one returns 1, because the end of the data would pass the int range.
  EXPECT_EQ(doc.WriteBytes(-1, data, one, 0, 1, kOpCopy), 0);
  EXPECT_EQ(doc.WriteBytes(0, data, zero, 0, 1, kOpCopy), 0);
  EXPECT_EQ(doc.WriteBytes(0x7FFFFFFF, data, one, 1, 1, kOpCopy), 1);
  EXPECT_EQ(doc.DeleteBytes(-1, 2, 1), 0);
  EXPECT_EQ(doc.DeleteBytes(0, -2, 1), 0);
  EXPECT_EQ(doc.TruncateFile(-1), 1);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(doc.IsModified());
  // 300 lies outside the byte range, so a caller can tell it from data. Reading at 3, the size,
  // gives a plain 0 instead, which cannot be told from a zero byte.
  EXPECT_EQ(doc.ReadByte(-1), 300);
  EXPECT_EQ(doc.ReadByte(2), 3);
  EXPECT_EQ(doc.ReadByte(3), 0);
}

TEST_F(DraventDocOps, DeleteIsClampedToTheEnd) {
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3, 4});
  // A count of 100 is cut to the two bytes that remain after offset 2.
  ASSERT_EQ(doc.DeleteBytes(2, 100, 1), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 2}));
  // At the end nothing is deleted, yet it succeeds and leaves a record of 0 bytes.
  ASSERT_EQ(doc.DeleteBytes(2, 5, 1), 0);
  EXPECT_EQ(doc.GetSize(), 2);
  EXPECT_EQ(doc.GetUndoCount(), 2);
  EXPECT_EQ(doc.GetUndoText(), "&Undo Delete 0x0 bytes from 0x00000002\tCtrl+Z");
}

TEST_F(DraventDocOps, OpenCopiesFilesOfEverySize) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{140000}}) {
    std::vector<uint8_t> bytes(size);
    // i * 7 alone repeats every 256 bytes, so a 64 KiB block copied to the wrong place would look
    // right. Adding i / 300 breaks that rhythm. The sizes lie just below, on and well above 65536,
    // and 0 covers the empty file.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 300);
    CDraventDoc doc;
    OpenWith(doc, bytes);
    EXPECT_EQ(Contents(doc), bytes) << size;
    EXPECT_EQ(doc.GetPathName(), Path("doc.bin"));
    EXPECT_FALSE(doc.IsModified());
  }
}

TEST_F(DraventDocOps, OpenRefusesMissingFilesAndFolders) {
  const std::pair<std::string, int> cases[] = {{Path("missing.bin"), 61452}, {dir_, 62242}};
  for (const auto& [path, message] : cases) {
    messages_.clear();
    CDraventDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(messages_, std::vector<int>{message}) << path;
  }
  // A refused open must not leave a working file behind.
  EXPECT_EQ(FilesInFolder(), 0);
}

TEST_F(DraventDocOps, SaveWritesTheWorkingFile) {
  CDraventDoc doc;
  WriteFile(Path("doc.bin"), {1, 2, 3});
  // Sets permissions that a newly created file would hardly get by default, so that losing them in
  // the save shows up.
  ASSERT_EQ(chmod(Path("doc.bin").c_str(), 0640), 0);
  ASSERT_TRUE(doc.OnOpenDocument(Path("doc.bin")));
  uint8_t data[2] = {8, 9};
  int count = 2;
  ASSERT_EQ(doc.WriteBytes(1, data, count, 1, 1, kOpCopy), 0);
  ASSERT_TRUE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(ReadFile(Path("doc.bin")), (std::vector<uint8_t>{1, 8, 9, 2, 3}));
  struct stat info {};
  ASSERT_EQ(stat(Path("doc.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the file keeps its permissions
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetUndoCount(), 1);  // saving keeps the history
  EXPECT_EQ(FilesInFolder(), 1);     // nothing left beside it
  ASSERT_TRUE(doc.OnSaveDocument(Path("other.bin")));
  // Saving under another name makes that file the document's own from then on; the old one keeps
  // the bytes of the last save.
  EXPECT_EQ(doc.GetPathName(), Path("other.bin"));
  EXPECT_EQ(ReadFile(Path("other.bin")), ReadFile(Path("doc.bin")));
}

TEST_F(DraventDocOps, ReadOnlyDocumentSavesOnlyUnderAnotherName) {
  AppState().readOnlyChoice = 1;
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  EXPECT_EQ(doc.IsReadOnly(), 1);
  // The choice counts for one open: the document takes it over and the application state returns
  // to 0, so the next document is not read-only by accident.
  EXPECT_EQ(AppState().readOnlyChoice, 0);
  int count = 1;
  uint8_t data[1] = {0xEE};
  // Read-only guards the file on disk, not the editing. The change is accepted, and the refusal
  // comes when it is saved to the same path.
  ASSERT_EQ(doc.WriteBytes(0, data, count, 0, 1, kOpCopy), 0);
  EXPECT_FALSE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62069});
  EXPECT_EQ(ReadFile(Path("doc.bin")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.OnSaveDocument(Path("copy.bin")));
  // The copy belongs to the user, so the document is writable again after it.
  EXPECT_EQ(doc.IsReadOnly(), 0);
  EXPECT_EQ(ReadFile(Path("copy.bin")), (std::vector<uint8_t>{0xEE, 2, 3}));
}

TEST_F(DraventDocOps, FailedSaveKeepsDocumentStateAndTarget) {
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  int count = 1;
  uint8_t data[1] = {0xEE};
  ASSERT_EQ(doc.WriteBytes(0, data, count, 0, 1, kOpCopy), 0);
  EXPECT_FALSE(doc.OnSaveDocument(Path("no/such/folder.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62072});
  EXPECT_TRUE(doc.IsModified());
  // The path changes only after a successful save, so a later plain save still goes to the file
  // that was opened.
  EXPECT_EQ(doc.GetPathName(), Path("doc.bin"));
  // Invalid bookmark folder: the save stops before the document is written.
  messages_.clear();
  AppState().settings.bookmarkFile = 1;
  AppState().settings.bookmarkFolder = dir_ + "nowhere/";
  EXPECT_FALSE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62150});
  EXPECT_EQ(ReadFile(Path("doc.bin")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(DraventDocOps, InsertFilePlacesItsBytesAndCanBeUndone) {
  WriteFile(Path("part.bin"), {7, 8, 9});
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  SetBookmark(doc, 0, "m", 2, 1);
  ASSERT_EQ(doc.InsertFile(Path("part.bin"), 1), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 7, 8, 9, 2, 3}));
  // The movable bookmark at 2 lies behind the insertion at 1 and moves by the file's three bytes.
  EXPECT_EQ(doc.m_bookmarks[0].offset, 5);
  ASSERT_EQ(doc.InsertFile(Path("part.bin"), 99), 0);  // clamped to the end
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 7, 8, 9, 2, 3, 7, 8, 9}));
  // Each insertion left one record, and the later one is undone first.
  ASSERT_EQ(doc.UndoLastRecord(), 0);
  ASSERT_EQ(doc.UndoLastRecord(), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(doc.InsertFile(Path("missing.bin"), 0), 1);
}

}  // namespace
}  // namespace dravent
