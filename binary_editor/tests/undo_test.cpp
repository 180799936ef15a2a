/*
 * Checks that undo puts a document's bytes, size, caret and bookmarks back after writes and
 * deletions, and that its history stays within a byte budget. The random tests run one shared
 * routine, which keeps a model of the bytes and a stack of earlier states, and trims that stack
 * whenever the document drops records. The other tests pin down single rules with fixed edits.
 * Tests that depend on the budget set it in the shared application settings before they make the
 * document, because a later change does not reach an existing one.
 */
#include <random>

#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/tests/edit_model.h"

namespace dravent {
namespace {

using DraventUndo = DocFixture;

// Random edits and undos: every undo must give back exactly the bytes from
// before the undone edit, as far back as the budget keeps records.
void RunUndoSequence(CDraventDoc& doc, std::mt19937& rng, int steps, int maxCount,
                     int& overflows) {
  EditModel model;
  model.bytes = std::vector<uint8_t>(static_cast<size_t>(doc.GetSize()), 0);
  int got = 0;
  // The model starts as a copy of the document, so the sequence works for any starting content.
  doc.ReadBytes(0, model.bytes.data(), doc.GetSize(), got);
  std::vector<std::vector<uint8_t>> before;  // state before each kept record
  for (int step = 0; step < steps; ++step) {
    // About one step in three is an undo; with no record left, the step makes an edit instead.
    if (rng() % 3 == 0 && !before.empty()) {
      ASSERT_TRUE(doc.CanUndo());
      ASSERT_EQ(doc.UndoLastRecord(), 0);
      // The top of the stack is the state before the newest kept edit, which is what this undo
      // must restore. The comparison at the end of the step checks the document against it.
      model.bytes = before.back();
      before.pop_back();
    } else {
      std::vector<uint8_t> snapshot = model.bytes;
      RandomEdit(rng, doc, model, true, maxCount);
      // A fatal assertion inside a helper only returns from that helper, so the failure has to be
      // checked here to stop the sequence.
      if (::testing::Test::HasFatalFailure()) return;
      before.push_back(snapshot);
      const int kept = doc.GetUndoCount();
      ASSERT_LE(kept, static_cast<int>(before.size())) << "step " << step;
      // An edit can push out old records. With 5 states stacked and 3 records kept, the first 2
      // states go, so the stack again matches the history one to one with the newest at the back.
      if (kept < static_cast<int>(before.size())) {
        // No record after an edit means that even the edit just made cannot be undone.
        if (kept == 0) ++overflows;
        before.erase(before.begin(), before.end() - kept);
      }
    }
    std::vector<uint8_t> now(static_cast<size_t>(doc.GetSize()));
    ASSERT_EQ(doc.ReadBytes(0, now.data(), doc.GetSize(), got), 0);
    ASSERT_EQ(now, model.bytes) << "step " << step;
    ASSERT_EQ(doc.CanUndo(), !before.empty()) << "step " << step;
  }
  // Take back everything that is still recorded.
  while (!before.empty()) {
    ASSERT_EQ(doc.UndoLastRecord(), 0);
    std::vector<uint8_t> now(static_cast<size_t>(doc.GetSize()));
    ASSERT_EQ(doc.ReadBytes(0, now.data(), doc.GetSize(), got), 0);
    ASSERT_EQ(now, before.back());
    before.pop_back();
  }
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.GetUndoText(), "Can't Undo");
}

TEST_F(DraventUndo, RandomEditsUndoToExactBytesWithinLargeBudget) {
  std::mt19937 rng(TestSeed());
  AppState().settings.undoBufferSize = kUndoBufferMax;
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  int overflows = 0;
  RunUndoSequence(doc, rng, 400, 200, overflows);
  EXPECT_EQ(overflows, 0);
}

TEST_F(DraventUndo, RandomEditsUndoToExactBytesPastSmallBudget) {
  std::mt19937 rng(TestSeed());
  AppState().settings.undoBufferSize = 1024;
  for (int round = 0; round < 10; ++round) {
    CDraventDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    int overflows = 0;
    // Counts go up to 1100, so one change can need more than the whole 1024-byte budget.
    RunUndoSequence(doc, rng, 300, 1100, overflows);
    // Stops at the first failing round, since assertions in the helper do not end this test.
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(beeps_, 0);  // large changes overflowed and beeped
}

TEST_F(DraventUndo, ChangeLargerThanBudgetClearsHistory) {
  AppState().settings.undoBufferSize = 1024;
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(3000, 0x11));
  // A record takes 17 bytes besides its data, so 1000 deleted bytes need 1017 of the 1024.
  ASSERT_EQ(doc.DeleteBytes(0, 1000, 1), 0);  // record 1017 bytes: fits an empty history
  EXPECT_EQ(doc.GetUndoCount(), 1);
  EXPECT_EQ(beeps_, 0);
  ASSERT_EQ(doc.DeleteBytes(0, 1016, 1), 0);  // record 1033 bytes: overflow
  EXPECT_EQ(doc.GetUndoCount(), 0);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(beeps_, 1);
  // 3000 - 1000 - 1016 = 984.
  EXPECT_EQ(doc.GetSize(), 984);  // the change itself is made
  // A record that fits the budget but not beside the newest one clears it all.
  AppState().settings.undoNotification = 1;
  uint8_t data[600] = {};
  int count = 600;
  ASSERT_EQ(doc.WriteBytes(0, data, count, 0, 1, kOpCopy), 0);  // record 617 bytes
  EXPECT_EQ(doc.GetUndoCount(), 1);
  count = 500;
  // 617 + 517 = 1134 exceeds 1024. Although 517 would fit alone, the new change is not recorded
  // either, and the count falls to 0.
  ASSERT_EQ(doc.WriteBytes(0, data, count, 0, 1, kOpCopy), 0);  // record 517 bytes
  EXPECT_EQ(messages_, std::vector<int>{62037});
  EXPECT_EQ(doc.GetUndoCount(), 0);
}

TEST_F(DraventUndo, OldestRecordsDropOneByOne) {
  AppState().settings.undoBufferSize = 1024;
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(100, 0));
  // Entry n holds the contents after n writes, with entry 0 taken before the first.
  std::vector<std::vector<uint8_t>> states{Contents(doc)};
  int previous = 0;
  for (int i = 0; i < 200; ++i) {
    uint8_t data[20];
    // Each write has its own fill value, so neighbouring states differ and an undo that is off by
    // one shows up.
    for (auto& b : data) b = static_cast<uint8_t>(i);
    int count = 20;
    ASSERT_EQ(doc.WriteBytes(i % 80, data, count, 0, 1, kOpCopy), 0);
    states.push_back(Contents(doc));
    const int kept = doc.GetUndoCount();
    // The lower bound is 1 while the previous count is 0 or 1, so the newest write is always
    // recorded.
    EXPECT_GE(kept, previous - 1 > 0 ? previous - 1 : 1);  // never more than one lost per edit
    previous = kept;
    char text[64];
    snprintf(text, sizeof text, "&Undo Overwrite 0x14 bytes from 0x%08X\tCtrl+Z", i % 80);
    EXPECT_EQ(doc.GetUndoText(), text);
  }
  EXPECT_EQ(beeps_, 0);
  const int kept = doc.GetUndoCount();
  // Each record takes 37 bytes, so 27 of them (999 bytes) fit into 1024.
  EXPECT_EQ(kept, 1024 / (9 + 20 + 8));
  for (int k = 0; k < kept; ++k) ASSERT_EQ(doc.UndoLastRecord(), 0);
  // 201 states and 27 undos lead to entry 173, the contents after the first 173 writes.
  EXPECT_EQ(Contents(doc), states[states.size() - 1 - static_cast<size_t>(kept)]);
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DraventUndo, PastEndChangesUndoToTheOldSize) {
  struct Case {
    const char* what;
    int offset;
    int count;
    int insert;
    int caret;
  } cases[] = {
      {"overwrite n past end", 13, 4, 0, 3},
      {"overwrite n across end", 1, 4, 0, 1},
      {"overwrite 1 past end", 10, 1, 0, 3},
      {"insert n at end", 3, 5, 1, 3},
      {"insert n past end", 9, 5, 1, 3},
      {"insert n across end", 2, 5, 1, 2},
      {"insert 1 at end", 3, 1, 1, 3},
      {"insert 1 past end", 7, 1, 1, 3},
  };
  for (const Case& c : cases) {
    CDraventDoc doc;
    OpenWith(doc, {1, 2, 3});
    std::vector<uint8_t> data(static_cast<size_t>(c.count), 0xAB);
    int count = c.count;
    ASSERT_EQ(doc.WriteBytes(c.offset, data.data(), count, c.insert, 1, kOpCopy), 0) << c.what;
    // No case expects -2, so an undo that leaves the caret unset fails.
    int caret = -2;
    ASSERT_EQ(doc.UndoLastRecord(&caret), 0) << c.what;
    EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 2, 3})) << c.what;
    // The expected caret is the write offset, limited to the restored size of 3: offset 13 gives
    // 3, offset 1 gives 1.
    EXPECT_EQ(caret, c.caret) << c.what;
    // Undoing the only change still leaves the document marked as modified.
    EXPECT_TRUE(doc.IsModified()) << c.what;
  }
}

TEST_F(DraventUndo, TextNamesTheNewestChange) {
  struct Case {
    int indicator;
    const char* expected;
  } cases[] = {
      {2, "&Undo Delete 16 bytes from 4096\tCtrl+Z"},
      {0, "&Undo Delete 0x10 bytes from 0x00001000\tCtrl+Z"},
      {1, "&Undo Delete 0x10 bytes from 0x00001000\tCtrl+Z"},
  };
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(5000, 1));
  EXPECT_EQ(doc.GetUndoText(), "Can't Undo");
  ASSERT_EQ(doc.DeleteBytes(4096, 16, 1), 0);
  for (const Case& c : cases) {
    // One record yields all three texts, so the number format follows the setting at the time of
    // the call, not at the time of the edit.
    AppState().settings.cursorPosIndicator = c.indicator;
    EXPECT_EQ(doc.GetUndoText(), c.expected);
  }
  AppState().settings.cursorPosIndicator = 0;
  uint8_t b = 5;
  int one = 1;
  ASSERT_EQ(doc.WriteBytes(7, &b, one, 1, 1, kOpCopy), 0);
  EXPECT_EQ(doc.GetUndoText(), "&Undo Insert byte to 0x00000007\tCtrl+Z");
  ASSERT_EQ(doc.WriteBytes(8, &b, one, 0, 1, kOpCopy), 0);
  EXPECT_EQ(doc.GetUndoText(), "&Undo Overwrite byte at 0x00000008\tCtrl+Z");
  ASSERT_EQ(doc.DeleteBytes(9, 1, 1), 0);
  EXPECT_EQ(doc.GetUndoText(), "&Undo Delete byte from 0x00000009\tCtrl+Z");
  // The deletion and three single-byte edits each have their own record; asking for the text uses
  // none up.
  EXPECT_EQ(doc.GetUndoCount(), 4);
}

TEST_F(DraventUndo, UndoOfDeletionMovesBookmarksButDoesNotRestoreFreedOnes) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(200, 0));
  SetBookmark(doc, 0, "inside", 105, 1);
  SetBookmark(doc, 1, "after", 110, 1);
  // Removes offsets 100 to 109. The bookmark at 105 lies inside and is freed, while the one at 110
  // follows its byte down to 100.
  ASSERT_EQ(doc.DeleteBytes(100, 10, 1), 0);
  EXPECT_FALSE(doc.m_bookmarks[0].Used());
  EXPECT_EQ(doc.m_bookmarks[1].offset, 100);
  int caret = -1;
  ASSERT_EQ(doc.UndoLastRecord(&caret), 0);
  // After an undone deletion the caret stands behind the 10 restored bytes, not at their start.
  EXPECT_EQ(caret, 110);
  EXPECT_FALSE(doc.m_bookmarks[0].Used());
  EXPECT_EQ(doc.m_bookmarks[1].offset, 110);
}

TEST_F(DraventUndo, InsertInOverwriteOfOneKeystrokeTakesTwoUndos) {
  CDraventDoc doc;
  OpenWith(doc, {0x12, 0x34});
  uint8_t b = 0;
  int one = 1;
  // Mimics typing a high digit in insert mode: a zero byte goes in first, then the digit
  // overwrites it. These are two records, so the first undo leaves the zero byte behind.
  ASSERT_EQ(doc.WriteBytes(1, &b, one, 1, 1, kOpCopy), 0);
  b = 0xA0;
  ASSERT_EQ(doc.WriteBytes(1, &b, one, 0, 1, kOpCopy), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{0x12, 0xA0, 0x34}));
  ASSERT_EQ(doc.UndoLastRecord(), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{0x12, 0x00, 0x34}));
  ASSERT_EQ(doc.UndoLastRecord(), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{0x12, 0x34}));
}

TEST_F(DraventUndo, BudgetIsTakenWhenTheDocumentIsMade) {
  AppState().settings.undoBufferSize = 100;
  CDraventDoc small;
  ASSERT_TRUE(small.OnNewDocument());
  // A setting of 100 is raised to the minimum of 1024.
  EXPECT_EQ(small.GetUndoCapacity(), 1024);
  AppState().settings.undoBufferSize = 5000000;
  // The existing document keeps its capacity when the setting changes.
  EXPECT_EQ(small.GetUndoCapacity(), 1024);
  CDraventDoc large;
  ASSERT_TRUE(large.OnNewDocument());
  // 5000000 is cut to the upper limit of 1048575.
  EXPECT_EQ(large.GetUndoCapacity(), 1048575);
}

}  // namespace
}  // namespace dravent
