// The clipboard as raw bytes: every format the program looks for is asked
// for by its own X target, and its bytes are taken exactly as the owner
// offers them (no conversion of text, no terminator added or dropped).
// Paste and the Clipboard Content Wizard read the clipboard only here.
#pragma once

#include <cstdint>
#include <vector>

namespace dravent::ui {

struct ClipboardBlock {
  int number;  // the format number it is listed under
  std::vector<uint8_t> bytes;
};

// Every looked-for format the clipboard offers, in the list's order, at most
// 32. False when the clipboard cannot be opened.
bool ReadClipboardBlocks(std::vector<ClipboardBlock>& blocks);

// The clipboard's text in the first form offered: UTF8_STRING,
// text/plain;charset=utf-8, then STRING. False when it holds no text or
// cannot be opened.
bool ReadClipboardText(std::vector<uint8_t>& bytes);

// The first looked-for format the clipboard offers, whole; false for none.
bool ReadFirstClipboardBlock(std::vector<uint8_t>& bytes);

}  // namespace dravent::ui
