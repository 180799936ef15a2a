/*
 * Checks the logic behind the bookmark dialogs without any window: adding at the caret, managing
 * entries by typed address, the status text, and jumping to a chosen bookmark. The functions work
 * directly on the document's bookmark table and selection, and the ones that move the caret return
 * its new position. Messages and beeps are counted by the fixture, so each refusal can be told
 * from the others.
 */
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/bookmark_logic.h"

namespace dravent::dialogs {
namespace {

using DialogBookmarks = DocFixture;

// The bool argument asks for a fixed bookmark, the reverse of the stored moveable field. An empty
// name beeps, a full table shows a message, and a caret in the address pane is refused with
// neither.
TEST_F(DialogBookmarks, AddAtCaret) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(32, 0));
  EXPECT_EQ(AddBookmarkAtCaret(doc, "x", false, {0, 3, kPaneAddress}), AddBookmarkResult::kNotOnData);
  EXPECT_EQ(AddBookmarkAtCaret(doc, "", false, {4, kNibbleHigh, kPaneHex}), AddBookmarkResult::kEmptyName);
  EXPECT_EQ(beeps_, 1);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(AddBookmarkAtCaret(doc, "sixteen_chars_xy", true, {4, kNibbleHigh, kPaneHex}),
            AddBookmarkResult::kAdded);
  // Names hold 15 characters, so the sixteenth is cut off without a refusal.
  EXPECT_STREQ(doc.m_bookmarks[0].name, "sixteen_chars_x");
  EXPECT_EQ(doc.m_bookmarks[0].offset, 4);
  EXPECT_EQ(doc.m_bookmarks[0].moveable, 0);
  EXPECT_FALSE(doc.IsModified());  // bookmark files are off
  AppState().settings.bookmarkFile = 1;
  EXPECT_EQ(AddBookmarkAtCaret(doc, "m", false, {9, kNibbleByte, kPaneAscii}), AddBookmarkResult::kAdded);
  EXPECT_EQ(doc.m_bookmarks[1].moveable, 1);
  // With bookmark files on, the table is saved with the document, so adding an entry now counts as
  // a modification.
  EXPECT_TRUE(doc.IsModified());
  for (int i = 2; i < kBookmarkCount; ++i) SetBookmark(doc, i, "f", i, 0);
  EXPECT_EQ(AddBookmarkAtCaret(doc, "n", false, {9, kNibbleHigh, kPaneHex}), AddBookmarkResult::kFull);
  EXPECT_EQ(messages_, std::vector<int>{62060});
}

TEST_F(DialogBookmarks, ManageWithTypedAddresses) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(32, 0));
  for (const char* address : {"0x10", "$10", "16"}) {
    ASSERT_EQ(AddBookmark(doc, address, address, false), 0);
  }
  // Text without a leading number still adds an entry: "zz" reads as 0.
  EXPECT_EQ(AddBookmark(doc, "none", "zz", true), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.m_bookmarks[i].offset, 16);
  EXPECT_EQ(doc.m_bookmarks[3].offset, 0);
  EXPECT_EQ(doc.m_bookmarks[3].moveable, 0);
  ModifyBookmark(doc, 1, "renamed", "999", true);
  EXPECT_STREQ(doc.m_bookmarks[1].name, "renamed");
  EXPECT_EQ(doc.m_bookmarks[1].offset, 999);  // past the end is allowed
  RemoveBookmark(doc, 0);
  EXPECT_FALSE(doc.m_bookmarks[0].Used());
  EXPECT_EQ(AddBookmark(doc, "again", "1", false), 0);
  EXPECT_STREQ(doc.m_bookmarks[0].name, "again");  // the first free slot
  for (int i = 4; i < kBookmarkCount; ++i) SetBookmark(doc, i, "f", i, 0);
  EXPECT_EQ(AddBookmark(doc, "full", "1", false), -1);
  EXPECT_EQ(messages_, std::vector<int>{62060});
}

// The address follows the cursorPosIndicator setting: eight hex digits at first, plain decimal
// once it is 2.
TEST_F(DialogBookmarks, StatusText) {
  EXPECT_EQ(BookmarkStatusText(0x1A, 1), "Moveable boookmark on address 0x0000001a");
  AppState().settings.cursorPosIndicator = 2;
  EXPECT_EQ(BookmarkStatusText(26, 0), "Fixed boookmark on address 26");
}

TEST_F(DialogBookmarks, ChoosingFromTheCombo) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(50, 0));
  // The last argument extends the selection from the caret to the bookmark. Without it the caret
  // just moves, and a low-nibble position becomes the high nibble of the target byte.
  CaretPos c = ChooseBookmark(doc, {10, kNibbleLow, kPaneHex}, false, 30, false);
  EXPECT_EQ(c, (CaretPos{30, kNibbleHigh, kPaneHex}));
  EXPECT_FALSE(doc.HasSelection());
  c = ChooseBookmark(doc, {10, kNibbleHigh, kPaneHex}, false, 30, true);
  EXPECT_EQ(doc.m_selAnchor, 10);
  EXPECT_EQ(doc.m_selEnd, 30);
  // Extending to the caret's own offset leaves nothing to select, and the earlier selection from
  // 10 to 30 is dropped as well.
  c = ChooseBookmark(doc, {30, kNibbleHigh, kPaneHex}, false, 30, true);  // same offset
  EXPECT_FALSE(doc.HasSelection());
  // Offset 500 is brought back to 50, the document's end, and a caret from the address pane lands
  // in the ASCII pane.
  c = ChooseBookmark(doc, {0, 2, kPaneAddress}, true, 500, false);  // past the end
  EXPECT_EQ(c, (CaretPos{50, kNibbleByte, kPaneAscii}));
}

}  // namespace
}  // namespace dravent::dialogs
