/*
 * Tests jumping to a typed address, the texts the jump dialog shows, and the rule that puts a
 * caret back on data. JumpToAddress reads the text, takes a leading sign as a step from the start
 * offset, asks before it grows the file, and either returns 0 with a target or -1. When asked to
 * select, it spans the range from the start to the target.
 */
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/caret.h"
#include "binary_editor/ui/dialogs/logic/jump_logic.h"

namespace dravent::dialogs {
namespace {

using DialogJump = DocFixture;

TEST_F(DialogJump, TargetsOnA100ByteFile) {
  struct Case {
    const char* text;
    int s0;
    int answer;  // to the expand question
    int result;
    int target;
    std::vector<int> messages;
    // Growth makes room for the target byte itself, so target 101 needs 102 bytes. For 65635 the
    // growth is 65636 - 100 = 65536, the most that is offered; 65636 needs one more and is refused
    // without a question. Answering No is no failure: the jump goes to the old end, 100.
    int size;  // afterwards
  } cases[] = {
      {"+0x10", 0x20, kIdNo, 0, 0x30, {}, 100},
      {"-0x40", 0x20, kIdNo, 0, 0, {}, 100},
      {"100", 0, kIdNo, 0, 100, {}, 100},
      {"101", 0, kIdNo, 0, 100, {62051}, 100},
      {"101", 0, kIdYes, 0, 101, {62051}, 102},
      {"65635", 0, kIdNo, 0, 100, {62051}, 100},
      {"65636", 0, kIdYes, -1, -1, {62166}, 100},
      {"0x80000000", 0, kIdNo, -1, -1, {62049}, 100},
      {"1+2+3", 0, kIdNo, -1, -1, {62053}, 100},
      {"3*4", 0, kIdNo, -1, -1, {62052}, 100},
      {"5-9", 50, kIdNo, 0, 0, {}, 100},
      {"   ", 50, kIdNo, 0, 0, {}, 100},
      {"(0x10)+4", 50, kIdNo, 0, 20, {}, 100},
      {"+0x7FFFFFFF", 10, kIdYes, -1, -1, {62166}, 100},  // no overflow past the int range
  };
  // A signed text counts from s0, so +0x10 from 0x20 gives 0x30, and results below zero stop at 0.
  // A difference such as 5-9 does not use s0: it gives -4, which also becomes 0.
  for (const Case& c : cases) {
    CDraventDoc doc;
    OpenWith(doc, std::vector<uint8_t>(100, 0x55));
    messages_.clear();
    answer_ = c.answer;
    // Starts at -1, the value the table expects when a jump fails.
    int target = -1;
    EXPECT_EQ(JumpToAddress(doc, c.text, c.s0, false, target), c.result) << c.text;
    EXPECT_EQ(target, c.target) << c.text;
    EXPECT_EQ(messages_, c.messages) << c.text;
    EXPECT_EQ(doc.GetSize(), c.size) << c.text;
    EXPECT_FALSE(doc.HasSelection()) << c.text;
  }
}

TEST_F(DialogJump, ExpandQuestionTextsAndGrowth) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(100, 0x55));
  std::string text;
  // Takes the place of the fixture's handler, so the full text can be read instead of the id. It
  // answers Yes at once, and messages_ stays empty in this test.
  AppState().messageHandler = [&](const DraventMessage& m) {
    text = m.text;
    EXPECT_EQ(m.flags, m.textId == 62051 ? kMbYesNo | kMbIconExclamation : kMbIconExclamation);
    return kIdYes;
  };
  int target = 0;
  ASSERT_EQ(JumpToAddress(doc, "101", 0, false, target), 0);
  EXPECT_EQ(text.substr(0, 66), "This command will expand the file by 2 (0x2) bytes. The new file s");
  EXPECT_NE(text.find("will be 102 (0x66) bytes."), std::string::npos);
  auto bytes = Contents(doc);
  EXPECT_EQ(bytes[100], 0);
  EXPECT_EQ(bytes[101], 0);
  EXPECT_EQ(doc.GetUndoCount(), 1);
  // The first jump grew the file to 102 bytes, so this one needs 65639 - 102 = 65537 more, one
  // above the limit. The refusal names both numbers.
  ASSERT_EQ(JumpToAddress(doc, "65638", 0, false, target), -1);  // size is 102 now
  EXPECT_NE(text.find("by 65537 (0x10001) bytes.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("by 65536 (0x10000) bytes only"), std::string::npos) << text;
}

TEST_F(DialogJump, SelectTo) {
  CDraventDoc doc;
  OpenWith(doc, std::vector<uint8_t>(100, 0));
  int target = 0;
  ASSERT_EQ(JumpToAddress(doc, "0x30", 0x10, true, target), 0);
  EXPECT_EQ(doc.m_selAnchor, 0x10);
  EXPECT_EQ(doc.m_selEnd, 0x30);
  // A target equal to the start gives an empty range, which counts as no selection.
  ASSERT_EQ(JumpToAddress(doc, "0x10", 0x10, true, target), 0);
  EXPECT_FALSE(doc.HasSelection());
  // a start past the end is limited to the size
  ASSERT_EQ(JumpToAddress(doc, "-5", 150, true, target), 0);
  // The step back counts from 150 itself, 150 - 5 = 145. The limit to 100 shows in the anchor
  // after the next jump.
  EXPECT_EQ(target, 145);
  ASSERT_EQ(JumpToAddress(doc, "50", 150, true, target), 0);
  EXPECT_EQ(doc.m_selAnchor, 100);
  EXPECT_EQ(doc.m_selEnd, 50);
  doc.m_selAnchor = 1, doc.m_selEnd = 5;
  // A text that cannot be read still drops the selection that was there before.
  EXPECT_EQ(JumpToAddress(doc, "1*1", 0, true, target), -1);
  EXPECT_FALSE(doc.HasSelection());
}

TEST_F(DialogJump, AddressTextAndBookmarkList) {
  EXPECT_EQ(AddressFieldText(58), "0x0000003A");
  AppState().settings.cursorPosIndicator = 2;
  EXPECT_EQ(AddressFieldText(58), "58");
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  SetBookmark(doc, 3, "b", 1, 0);
  SetBookmark(doc, 40, "a", 2, 1);
  // The list holds slot numbers in slot order; sorted by name, slot 40 with "a" would come first.
  EXPECT_EQ(ListedBookmarks(doc), (std::vector<int>{3, 40}));
}

// Needs no document or application state, so it runs without the fixture. A caret on data stays on
// its byte, going to the high nibble in the hex pane. From the address pane it keeps its offset
// and the flag picks the pane; with no pane or no nibble it returns to offset 0.
TEST(DialogCaretRules, BackOnData) {
  struct Case {
    CaretPos in;
    bool ascii;
    CaretPos out;
  } cases[] = {
      {{5, kNibbleLow, kPaneHex}, false, {5, kNibbleHigh, kPaneHex}},
      {{5, kNibbleByte, kPaneAscii}, false, {5, kNibbleByte, kPaneAscii}},
      {{16, 3, kPaneAddress}, false, {16, kNibbleHigh, kPaneHex}},
      {{16, 3, kPaneAddress}, true, {16, kNibbleByte, kPaneAscii}},
      {{16, kNibbleNone, kPaneNone}, false, {0, kNibbleHigh, kPaneHex}},
      {{16, kNibbleNone, kPaneHex}, false, {0, kNibbleHigh, kPaneHex}},
  };
  for (const Case& c : cases) EXPECT_EQ(DialogCaret(c.in, c.ascii), c.out);
}

}  // namespace
}  // namespace dravent::dialogs
