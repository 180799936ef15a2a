// Hex view decisions on a real document: caret movement, selection, typing,
// Backspace/Delete, clipboard commands, status texts and DataTip texts.
#include <gtest/gtest.h>

#include <memory>

#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/view_model.h"

namespace dravent::view {
namespace {

class ViewModelTest : public DocFixture {
 protected:
  // A view 29 cells wide (4 bytes per row in Byte view with the ASCII pane)
  // and 6 rows high over the given bytes.
  HexViewModel& Open(const std::vector<uint8_t>& bytes, int mode = 0x80080, int cells = 29) {
    OpenWith(doc_, bytes);
    model_ = std::make_unique<HexViewModel>(doc_, mode);
    model_->beep = [this] { ++beeps_; };
    model_->openJump = [this] { ++jumps_; };
    model_->SetClientSize(cells * 8, 6 * 16, 8, 16);
    model_->initialised = true;
    model_->Relayout();
    model_->SetCaretOffset(0, kNibbleHigh, kPaneHex);
    return *model_;
  }
  void Keys(const std::string& hex) {
    for (char c : hex) {
      KeyInput key;
      key.character = c;
      if (c >= '0' && c <= '9') key.hexDigit = c - '0';
      if (c >= 'A' && c <= 'F') key.hexDigit = c - 'A' + 10;
      model_->OnKey(key);
    }
  }
  void Special(KeyInput::Special special, bool shift = false, bool ctrl = false) {
    KeyInput key;
    key.special = special;
    key.shift = shift;
    key.ctrl = ctrl;
    model_->OnKey(key);
  }
  CaretInfo Caret() { return model_->Caret(); }

  CDraventDoc doc_;
  std::unique_ptr<HexViewModel> model_;
  int jumps_ = 0;
};

TEST_F(ViewModelTest, TypingHexDigitsInOverwriteAndInsertMode) {
  HexViewModel& m = Open({0x00, 0x11, 0x22});
  AppState().insertMode = 0;
  Keys("41");
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0x41, 0x11, 0x22}));
  EXPECT_EQ(Caret().offset, 1);
  EXPECT_EQ(Caret().nibble, kNibbleHigh);

  AppState().insertMode = 1;
  Keys("41");
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0x41, 0x41, 0x11, 0x22}));
  EXPECT_EQ(Caret().offset, 2);
  // Undo takes back the typed digits and the inserted byte.
  for (int i = 0; i < 3; ++i) m.Undo();
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0x41, 0x11, 0x22}));

  // A low nibble takes only the low digit.
  m.SetCaretOffset(2, kNibbleLow, kPaneHex);
  Keys("7");
  EXPECT_EQ(Contents(doc_)[2], 0x27);
  EXPECT_EQ(beeps_, 0);
}

TEST_F(ViewModelTest, TypingPastTheEndZeroFills) {
  HexViewModel& m = Open({0xAA});
  AppState().insertMode = 0;
  m.SetCaretOffset(3, kNibbleHigh, kPaneHex);  // blank cell of the first row
  Keys("5");
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0xAA, 0, 0, 0x50}));
  // The ASCII pane writes the character.
  m.SetCaretOffset(0, kNibbleAscii, kPaneAscii);
  Keys("z");
  EXPECT_EQ(Contents(doc_)[0], 'z');
  // A non-hex key in the hex pane is ignored without a beep.
  m.SetCaretOffset(1, kNibbleHigh, kPaneHex);
  Keys("g");
  EXPECT_EQ(Contents(doc_)[1], 0);
  EXPECT_EQ(beeps_, 0);
}

TEST_F(ViewModelTest, BackspaceAndDelete) {
  HexViewModel& m = Open({0xAB, 0xAB, 0x01});
  m.SetCaretOffset(0, kNibbleLow, kPaneHex);
  Special(KeyInput::kBack);
  EXPECT_EQ(Contents(doc_)[0], 0xB0);
  EXPECT_EQ(Caret().nibble, kNibbleHigh);
  EXPECT_EQ(Caret().offset, 0);
  m.SetCaretOffset(1, kNibbleLow, kPaneHex);
  Special(KeyInput::kDelete);
  EXPECT_EQ(Contents(doc_)[1], 0xA0);
  m.SetCaretOffset(1, kNibbleHigh, kPaneHex);
  Special(KeyInput::kBack);  // removes byte 0
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0xA0, 0x01}));
  EXPECT_EQ(Caret().offset, 0);
  Special(KeyInput::kBack);  // offset 0, high nibble
  EXPECT_EQ(beeps_, 1);
  m.SetCaretOffset(2, kNibbleHigh, kPaneHex);
  Special(KeyInput::kDelete);  // at the size
  EXPECT_EQ(beeps_, 2);
  m.SetCaretOffset(0, kNibbleHigh, kPaneHex);
  Special(KeyInput::kDelete);
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0x01}));
}

TEST_F(ViewModelTest, AddressColumnOpensJump) {
  HexViewModel& m = Open({1, 2, 3});
  m.caretColumn = 3;
  Keys("x");
  Special(KeyInput::kBack);
  Special(KeyInput::kDelete);
  EXPECT_EQ(jumps_, 3);
  EXPECT_EQ(Contents(doc_).size(), 3u);
}

TEST_F(ViewModelTest, RightAtRowEndWithAndWithoutKeep) {
  HexViewModel& m = Open(std::vector<uint8_t>(20, 0));
  m.SetCaretOffset(3, kNibbleLow, kPaneHex);
  Special(KeyInput::kRight);  // over the gap into the ASCII pane of the same row
  EXPECT_EQ(m.caretRow, 0);
  EXPECT_EQ(m.caretColumn, 23);
  m.SetCaretOffset(4 + 3, kNibbleAscii, kPaneAscii);
  Special(KeyInput::kRight);
  EXPECT_EQ(m.caretRow, 2);
  EXPECT_EQ(m.caretColumn, 1);  // first address digit
  m.SetMode(static_cast<int>(0x80080u | kModeKeepCursor));
  m.SetCaretOffset(8 + 3, kNibbleLow, kPaneHex);
  Special(KeyInput::kRight);
  EXPECT_EQ(m.caretRow, 3);
  EXPECT_EQ(m.caretColumn, 11);
  // Left from the hex pane start with keep: previous row's last digit.
  Special(KeyInput::kLeft);
  EXPECT_EQ(Caret().offset, 11);
  EXPECT_EQ(Caret().nibble, kNibbleLow);
}

TEST_F(ViewModelTest, DownStopsAtTheRowThatStartsAtTheEnd) {
  HexViewModel& m = Open(std::vector<uint8_t>(8, 0));  // rows 0, 1 and the end row 2
  Special(KeyInput::kDown);
  Special(KeyInput::kDown);
  EXPECT_EQ(m.caretRow, 2);
  Special(KeyInput::kDown);
  EXPECT_EQ(m.caretRow, 2);
  EXPECT_EQ(beeps_, 1);
  Special(KeyInput::kUp);
  Special(KeyInput::kUp);
  Special(KeyInput::kUp);
  EXPECT_EQ(m.caretRow, 0);
  EXPECT_EQ(beeps_, 2);
}

TEST_F(ViewModelTest, DownScrollsAtTheBottomOfTheWindow) {
  HexViewModel& m = Open(std::vector<uint8_t>(400, 0));  // 6 rows shown
  for (int i = 0; i < 8; ++i) Special(KeyInput::kDown);
  EXPECT_EQ(m.caretRow, 8);
  EXPECT_EQ(m.TopRow(), 3);
  Special(KeyInput::kPageDown);
  EXPECT_GT(m.TopRow(), 3);
  for (int i = 0; i < 200; ++i) Special(KeyInput::kUp);
  EXPECT_EQ(m.top, 0u);
}

TEST_F(ViewModelTest, HomeEndAndShiftSelection) {
  HexViewModel& m = Open(std::vector<uint8_t>(10, 0));
  m.SetCaretOffset(5, kNibbleHigh, kPaneHex);
  Special(KeyInput::kEnd, false, true);
  EXPECT_EQ(Caret().offset, 10);
  Special(KeyInput::kHome, false, true);
  EXPECT_EQ(Caret().offset, 0);
  m.SetCaretOffset(5, kNibbleHigh, kPaneHex);
  Special(KeyInput::kHome, true);
  EXPECT_EQ(doc_.SelectionStart(), 4);
  EXPECT_EQ(doc_.SelectionLength(), 1);
  doc_.ClearSelection();
  m.SetCaretOffset(5, kNibbleHigh, kPaneHex);
  Special(KeyInput::kEnd, true);  // through the row's last byte (offset 7)
  EXPECT_EQ(doc_.SelectionStart(), 5);
  EXPECT_EQ(doc_.SelectionLength(), 3);
  // Shift+Right steps nibbles: the first press selects nothing.
  doc_.ClearSelection();
  m.SetCaretOffset(1, kNibbleHigh, kPaneHex);
  Special(KeyInput::kRight, true);
  EXPECT_FALSE(doc_.HasSelection());
  Special(KeyInput::kRight, true);
  EXPECT_EQ(doc_.SelectionStart(), 1);
  EXPECT_EQ(doc_.SelectionLength(), 1);
  Special(KeyInput::kRight);
  EXPECT_FALSE(doc_.HasSelection());
}

TEST_F(ViewModelTest, MouseClicksAndDrags) {
  HexViewModel& m = Open(std::vector<uint8_t>(16, 0), 0x80081, 40);  // Word units
  // Click on the blank after the first unit: the next unit's first digit.
  m.LButtonDown(15, 0, false);
  EXPECT_EQ(m.caretColumn, 16);
  EXPECT_EQ(Caret().offset, 2);
  m.LButtonUp(15, 0);
  EXPECT_FALSE(doc_.HasSelection());
  // Drag from byte 3 to byte 7 (Byte view).
  HexViewModel& b = Open(std::vector<uint8_t>(16, 0), 0x80080 | 0x20, 60);  // 8 bytes per row
  b.LButtonDown(11 + 3 * 3, 0, false);
  b.DragTo(11 + 5 * 3, 0);
  b.LButtonUp(11 + 7 * 3, 0);
  EXPECT_EQ(doc_.SelectionStart(), 3);
  EXPECT_EQ(doc_.SelectionLength(), 4);
  // Shift+click extends from the anchor.
  b.LButtonDown(11 + 1 * 3, 1, true);
  EXPECT_EQ(doc_.m_selEnd, 9);
  EXPECT_EQ(doc_.m_selAnchor, 3);
}

TEST_F(ViewModelTest, TabSwitchesPanes) {
  HexViewModel& m = Open({1, 2, 3, 4, 5});
  m.SetCaretOffset(2, kNibbleLow, kPaneHex);
  Special(KeyInput::kTab);
  EXPECT_EQ(Caret().pane, kPaneAscii);
  EXPECT_EQ(Caret().offset, 2);
  Special(KeyInput::kTab);
  EXPECT_EQ(Caret().pane, kPaneHex);
  EXPECT_EQ(Caret().nibble, kNibbleHigh);
  m.ChangeMode(0x80000);  // no ASCII pane
  Special(KeyInput::kTab);
  EXPECT_EQ(beeps_, 1);
}

TEST_F(ViewModelTest, CopyCutPasteDeleteTruncate) {
  HexViewModel& m = Open({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Backward selection of bytes 2..4, copied, pasted over bytes 6..7 (overwrite).
  doc_.m_selAnchor = 5;
  doc_.m_selEnd = 2;
  ASSERT_EQ(m.CopySelectionToBuffer(), 0);
  EXPECT_EQ(InternalClipboard(), (std::vector<uint8_t>{2, 3, 4}));
  doc_.m_selAnchor = 8;
  doc_.m_selEnd = 6;
  ASSERT_EQ(m.PasteBytes(InternalClipboard().data(), 3), 0);
  EXPECT_EQ(Contents(doc_), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 2, 3, 4, 8, 9}));
  EXPECT_EQ(Caret().offset, 9);
  // Overwrite paste near the end extends the file.
  AppState().insertMode = 0;
  doc_.ClearSelection();
  m.SetCaretOffset(9, kNibbleHigh, kPaneHex);
  ASSERT_EQ(m.PasteBytes(InternalClipboard().data(), 3), 0);
  EXPECT_EQ(doc_.GetSize(), 12);
  // Cut of the last bytes leaves the caret on the new last byte.
  doc_.m_selAnchor = 10;
  doc_.m_selEnd = 12;
  m.Cut();
  EXPECT_EQ(doc_.GetSize(), 10);
  EXPECT_EQ(Caret().offset, 9);
  EXPECT_EQ(InternalClipboard(), (std::vector<uint8_t>{3, 4}));
  // Insert-mode paste and undo.
  AppState().insertMode = 1;
  m.SetCaretOffset(0, kNibbleHigh, kPaneHex);
  ASSERT_EQ(m.PasteBytes(InternalClipboard().data(), 2), 0);
  EXPECT_EQ(Contents(doc_)[0], 3);
  EXPECT_EQ(doc_.GetSize(), 12);
  m.Undo();
  EXPECT_EQ(doc_.GetSize(), 10);
  // Select All then Delete, Truncate.
  m.SelectAll();
  EXPECT_EQ(doc_.SelectionLength(), 10);
  EXPECT_EQ(Caret().offset, 10);
  m.SetCaretOffset(4, kNibbleHigh, kPaneHex);
  m.Truncate();
  EXPECT_EQ(doc_.GetSize(), 4);
  m.SetCaretOffset(0, kNibbleHigh, kPaneHex);
  m.Truncate();
  EXPECT_EQ(doc_.GetSize(), 0);
  EXPECT_TRUE(doc_.CanUndo());
  EXPECT_TRUE(messages_.empty());
}

TEST(ViewTexts, StatusAndDataTip) {
  EXPECT_EQ(CaretStatusText(0, 77, 14, 3), "Ln 3,  Col 14");
  EXPECT_EQ(CaretStatusText(1, 0x1234, 0, 0), "Addr: 0x00001234");
  EXPECT_EQ(CaretStatusText(2, 4660, 0, 0), "Addr: 4660");
  EXPECT_EQ(InsertStatusText(false), "OVR");
  EXPECT_EQ(InsertStatusText(true), "");

  const uint8_t a[8] = {0x41, 0x42};
  // Byte view, hex pane: address and character, no value.
  EXPECT_EQ(BuildDataTipText(74, a, 16, kNibbleHigh, kPaneHex, 1, true),
            "  Address: 0x00000010   Asc: A");
  // Word view over 41 42.
  EXPECT_EQ(BuildDataTipText(74, a, 16, kNibbleHigh, kPaneHex, 2, false),
            "  Address: 0x00000010   Value: 0x4142   Asc: AB");
  EXPECT_EQ(BuildDataTipText(16, a, 0, kNibbleHigh, kPaneHex, 2, false), "  Value: 16706   ");
  const uint8_t ctl[8] = {0x0A};
  EXPECT_EQ(BuildDataTipText(64, ctl, 0, kNibbleAscii, kPaneAscii, 1, false), "  Asc: LF");
  EXPECT_EQ(BuildDataTipText(64, a, 0, kNibbleAscii, kPaneAscii, 1, false), "");
  EXPECT_EQ(BuildDataTipText(4, a, 0x12345, 0, kPaneAddress, 1, false),
            "  Address: %00000000000000010010001101000101   ");
  EXPECT_EQ(BuildDataTipText(74, a, 0, kNibbleNone, kPaneHex, 1, true), "");
  EXPECT_EQ(BuildDataTipText(0, a, 0, kNibbleHigh, kPaneHex, 1, true), "");
  EXPECT_EQ(FormatBinary(a, 12), "010000010100");
  EXPECT_EQ(FormatBinary(a, 65), "");
}

}  // namespace
}  // namespace dravent::view

namespace dravent::view {
namespace {

TEST_F(ViewModelTest, PasteOverSelectionThenUndo) {
  std::vector<uint8_t> bytes(32);
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i);
  HexViewModel& m = Open(bytes);
  for (int i = 0; i < 4; ++i) Special(KeyInput::kRight, true);
  ASSERT_EQ(m.CopySelectionToBuffer(), 0);
  Special(KeyInput::kEnd, false, true);
  EXPECT_TRUE(doc_.HasSelection());  // Ctrl+End keeps the selection
  ASSERT_EQ(m.PasteBytes(InternalClipboard().data(), 2), 0);
  EXPECT_EQ(Contents(doc_), bytes);
  EXPECT_EQ(Caret().offset, 2);
  m.Undo();
  EXPECT_EQ(doc_.GetSize(), 30) << doc_.GetUndoCount();
  m.Undo();
  EXPECT_EQ(Contents(doc_), bytes);
}

}  // namespace
}  // namespace dravent::view
