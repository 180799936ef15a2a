// Insert Bytes and Insert Symbol: field texts at opening, carrying out on a
// document, and the symbol grid's texts and geometry.
#pragma once

#include <string>

#include "binary_editor/ui/dialogs/logic/caret.h"

namespace dravent {
class CDraventDoc;
}

namespace dravent::dialogs {

constexpr int kInsertBytesMax = 32768;
// The most zero bytes an address past the end may add before the new ones.
constexpr int kInsertBytesMaxGap = 65535;

struct InsertBytesFields {
  std::string address;
  std::string count;
  std::string value;
};
// Address and count from the caret (-1: not on data) or the selection.
InsertBytesFields InsertBytesOpening(const CDraventDoc& doc, int caretOffset);
// The OK button's label for the Insert or Overwrite choice.
std::string InsertBytesOkLabel(bool insert);

// Carries out Insert Bytes: true when the dialog closes, false when it stays
// open (a refusal has shown its message, or the user would not have the file
// grown up to an address past its end). operation: 0 COPY .. 5 NAND, used
// when not inserting. A failed write is reported and leaves the document
// (its selection included) as it was.
bool CarryOutInsertBytes(CDraventDoc& doc, const std::string& address, const std::string& count,
                         const std::string& value, bool insert, int operation);

// Insert Symbol.
std::string SymbolName(int code);            // codes 0..32, else ""
std::string SymbolListItem(int code);        // "[0x%02X]  " and the name
std::string SymbolCodeText(int code);        // "0x%02X    (%i)" or "%i    (0x%02X)"
// The code under a point of the grid (cell size w x h; x, y from its corner).
int SymbolAtPoint(int x, int y, int w, int h);
// Inserts (or overwrites) one byte at the caret after deleting the
// selection. Returns false (after that deletion) when the caret is not on
// data; otherwise next is where the caret goes. A failed write is reported
// and leaves the document as it was (next is then the caret).
bool InsertSymbol(CDraventDoc& doc, CaretPos caret, int code, bool insert, CaretPos& next);

}  // namespace dravent::dialogs
