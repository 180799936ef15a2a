/*
 * Drives the logic behind the insert-bytes and insert-symbol dialogs on small documents. The
 * opening fields come from the caret or the selection, and CarryOutInsertBytes turns the field
 * texts back into an edit and tells whether the dialog may close. Cases compare that answer with
 * the logged messages, the bytes and the undo count, so a refused input must leave the document as
 * it was.
 */
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/insert_logic.h"

namespace dravent::dialogs {
namespace {

using DialogInsert = DocFixture;
using Bytes = std::vector<uint8_t>;

TEST_F(DialogInsert, OpeningFields) {
  CDraventDoc doc;
  OpenWith(doc, Bytes(64, 0));
  InsertBytesFields f = InsertBytesOpening(doc, 0x21);
  EXPECT_EQ(f.address, "0x00000021");
  EXPECT_EQ(f.count, "0x0001");
  EXPECT_EQ(f.value, "0x00");
  // A backward selection: the address is the lower end, 20, and the count is the distance, 30 - 20
  // = 10. The caret argument of -1 plays no part here.
  doc.m_selAnchor = 30, doc.m_selEnd = 20;
  // Indicator 2 turns the fields to decimal without padding.
  AppState().settings.cursorPosIndicator = 2;
  f = InsertBytesOpening(doc, -1);
  EXPECT_EQ(f.address, "20");
  EXPECT_EQ(f.count, "10");
  EXPECT_EQ(f.value, "0");
  EXPECT_EQ(InsertBytesOkLabel(true), "Inse&rt");
  EXPECT_EQ(InsertBytesOkLabel(false), "Ove&rwrite");
}

TEST_F(DialogInsert, CarryingOut) {
  struct Case {
    const char* name;
    std::pair<int, int> selection;
    const char* address;
    const char* count;
    const char* value;
    bool insert;
    int operation;
    bool closes;
    std::vector<int> messages;
    Bytes after;
    // Counts one record per change. Inserting over a selection first deletes it, which makes two,
    // while a count of 0 leaves just the deletion.
    int undoRecords;
  } cases[] = {
      {"insert repeats the pattern", {-1, -1}, "2", "7", "1,2,3", true, 0, true, {},
       {0x10, 0x11, 1, 2, 3, 1, 2, 3, 1, 0x12, 0x13}, 1},
      {"insert replaces the selection", {1, 3}, "1", "2", "0xFF", true, 0, true, {},
       {0x10, 0xFF, 0xFF, 0x13}, 2},
      {"overwrite copy", {-1, -1}, "$1", "2", "0x41", false, 0, true, {}, {0x10, 0x41, 0x41, 0x13}, 1},
      {"overwrite xor", {-1, -1}, "0", "4", "0x0F,0xF0", false, 3, true, {},
       {0x1F, 0xE1, 0x1D, 0xE3}, 1},
      {"overwrite not ignores the value", {-1, -1}, "3", "1", "0x00", false, 4, true, {},
       {0x10, 0x11, 0x12, 0xEC}, 1},
      {"overwrite nand", {-1, -1}, "0", "1", "0x30", false, 5, true, {}, {0xEF, 0x11, 0x12, 0x13}, 1},
      {"undefined value", {-1, -1}, "0", "1", "0x41,?", true, 0, false, {62148}, {0x10, 0x11, 0x12, 0x13}, 0},
      {"open quote", {-1, -1}, "0", "1", "\"ab", true, 0, false, {62134}, {0x10, 0x11, 0x12, 0x13}, 0},
      {"too many", {-1, -1}, "0", "32769", "1", true, 0, false, {62080}, {0x10, 0x11, 0x12, 0x13}, 0},
      {"empty value", {-1, -1}, "0", "1", "", true, 0, false, {}, {0x10, 0x11, 0x12, 0x13}, 0},
      {"count 0 still deletes the selection", {0, 2}, "0", "0", "1", true, 0, true, {}, {0x12, 0x13}, 1},
      {"overwrite keeps the selection", {0, 2}, "0", "0", "1", false, 0, true, {}, {0x10, 0x11, 0x12, 0x13}, 0},
  };
  // Each case opens its own document, so undo counts and selections do not carry over. With the
  // value 0x0F,0xF0 the xor case gives 0x10 ^ 0x0F = 0x1F, then 0x11 ^ 0xF0 = 0xE1, and starts the
  // pattern again at the third byte. Nand gives ~(0x10 & 0x30) = 0xEF.
  for (const Case& c : cases) {
    CDraventDoc doc;
    OpenWith(doc, {0x10, 0x11, 0x12, 0x13});
    doc.m_selAnchor = c.selection.first, doc.m_selEnd = c.selection.second;
    messages_.clear();
    EXPECT_EQ(CarryOutInsertBytes(doc, c.address, c.count, c.value, c.insert, c.operation), c.closes)
        << c.name;
    EXPECT_EQ(messages_, c.messages) << c.name;
    EXPECT_EQ(Contents(doc), c.after) << c.name;
    EXPECT_EQ(doc.GetUndoCount(), c.undoRecords) << c.name;
  }
}

TEST_F(DialogInsert, LimitAndXorTwiceRestores) {
  AppState().settings.undoBufferSize = 0xFFFFF;
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3, 4, 5});
  // 32768 is the largest count accepted; 32769 is refused in the table above. Inserting at 5, the
  // end, leaves the first five bytes untouched for the xor steps below.
  EXPECT_TRUE(CarryOutInsertBytes(doc, "5", "32768", "0xAB", true, 0));
  EXPECT_EQ(doc.GetSize(), 5 + 32768);
  // The three-byte key is repeated over five bytes as k, e, y, k, e. Xor with the same bytes a
  // second time cancels the first, so the original values must return.
  EXPECT_TRUE(CarryOutInsertBytes(doc, "0", "5", "\"key\"", false, 3));
  EXPECT_NE(Contents(doc)[0], 1);
  EXPECT_TRUE(CarryOutInsertBytes(doc, "0", "5", "\"key\"", false, 3));
  const Bytes after = Contents(doc);
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 5), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(DialogInsert, AddressPastTheEndAsksFirst) {
  struct Case {
    const char* address;
    int answer;
    bool closes;
    std::vector<int> messages;
    // The gap is the address minus the 100 bytes present. $10064 is 65636, a gap of 65536 and too
    // much; $10063 leaves 65535, which is allowed after a question, and the two inserted bytes
    // follow the gap.
    int size;
  } cases[] = {
      {"$40000000", kIdYes, false, {62166}, 100},  // 1 GiB of zeros: refused
      {"$10064", kIdYes, false, {62166}, 100},     // a gap of 65536
      {"$10063", kIdNo, false, {62248}, 100},      // asked, declined: nothing written
      {"$10063", kIdYes, true, {62248}, 0x10063 + 2},
      {"100", kIdYes, true, {}, 102},              // at the end: no gap, no question
  };
  for (const Case& c : cases) {
    CDraventDoc doc;
    OpenWith(doc, Bytes(100, 7));
    messages_.clear();
    answer_ = c.answer;
    EXPECT_EQ(CarryOutInsertBytes(doc, c.address, "2", "0xAA", true, 0), c.closes) << c.address;
    EXPECT_EQ(messages_, c.messages) << c.address;
    EXPECT_EQ(doc.GetSize(), c.size) << c.address;
  }
}

TEST_F(DialogInsert, SymbolTexts) {
  EXPECT_EQ(SymbolCodeText(0), "0x00    (0)");
  EXPECT_EQ(SymbolListItem(0x20), "[0x20]  SPC");
  EXPECT_EQ(SymbolListItem(0x1B), "[0x1B]  ESC");
  EXPECT_EQ(SymbolName(33), "");
  AppState().settings.cursorPosIndicator = 2;
  // The base of the indicator comes first and the other one stands in brackets, the reverse of the
  // hexadecimal case above.
  EXPECT_EQ(SymbolCodeText(255), "255    (0xFF)");
}

TEST_F(DialogInsert, SymbolGrid) {
  // cells of 10 x 20 pixels
  EXPECT_EQ(SymbolAtPoint(1, 1, 10, 20), 0);
  // The grid has 32 columns and 8 rows, so a code is row * 32 + column: here 7 * 32 + 31 = 255.
  // The point 25, 45 below falls in column 2, row 2, which gives 66.
  EXPECT_EQ(SymbolAtPoint(319, 159, 10, 20), 255);
  EXPECT_EQ(SymbolAtPoint(5000, 5000, 10, 20), 255);  // limited to the last column and row
  EXPECT_EQ(SymbolAtPoint(25, 45, 10, 20), 66);
}

TEST_F(DialogInsert, SymbolInsertion) {
  CDraventDoc doc;
  OpenWith(doc, {1, 2, 3});
  CaretPos next;
  // The caret stands on the low nibble, yet a whole byte goes in at offset 1 and the caret moves
  // on to the high nibble of the next byte.
  ASSERT_TRUE(InsertSymbol(doc, {1, kNibbleLow, kPaneHex}, 0xA9, true, next));
  EXPECT_EQ(next, (CaretPos{2, kNibbleHigh, kPaneHex}));
  EXPECT_EQ(Contents(doc), (Bytes{1, 0xA9, 2, 3}));
  ASSERT_TRUE(InsertSymbol(doc, {0, kNibbleByte, kPaneAscii}, 'x', false, next));
  EXPECT_EQ(next, (CaretPos{1, kNibbleByte, kPaneAscii}));
  EXPECT_EQ(Contents(doc), (Bytes{'x', 0xA9, 2, 3}));
  doc.m_selAnchor = 1, doc.m_selEnd = 3;
  // The selection decides the place, not the caret at 3: bytes 1 and 2 are replaced by the 7, and
  // the caret ends just after it, at 2.
  ASSERT_TRUE(InsertSymbol(doc, {3, kNibbleHigh, kPaneHex}, 7, true, next));
  EXPECT_EQ(Contents(doc), (Bytes{'x', 7, 3}));
  EXPECT_EQ(next.offset, 2);
  // A caret in the address pane names no data position, so the call fails and nothing is written.
  EXPECT_FALSE(InsertSymbol(doc, {0, 2, kPaneAddress}, 7, true, next));
  EXPECT_EQ(Contents(doc), (Bytes{'x', 7, 3}));
}

}  // namespace
}  // namespace dravent::dialogs
