// The clipboard as raw bytes: every format the program looks for is asked
// for by its own X target, and its bytes are taken exactly as the owner
// offers them (no conversion of text, no terminator added or dropped).
// Paste and the Clipboard Content Wizard read the clipboard only here.
// A format the owner offers but gives no bytes for (none at all, or the
// transfer failed) is "unreadable": listed, never pasted.
#pragma once

#include <cstdint>
#include <vector>

namespace dravent::ui {

struct ClipboardBlock {
  int number;  // the format number it is listed under
  std::vector<uint8_t> bytes;
  bool readable = true;  // false: offered, but no bytes came
};

enum class ClipboardRead { kNone, kUnreadable, kRead };

// Every looked-for format the clipboard offers, in the list's order, at most
// 32, the unreadable ones too. False when the clipboard cannot be opened.
bool ReadClipboardBlocks(std::vector<ClipboardBlock>& blocks);

// The clipboard's text in the first text form offered: UTF8_STRING,
// text/plain;charset=utf-8, STRING, text/plain, TEXT, then COMPOUND_TEXT.
// kNone when no text form is offered, kUnreadable when that form gives no bytes.
ClipboardRead ReadClipboardText(std::vector<uint8_t>& bytes);

// The first looked-for format the clipboard offers, whole.
ClipboardRead ReadFirstClipboardBlock(std::vector<uint8_t>& bytes);

}  // namespace dravent::ui
