// Insert Bytes and Insert Symbol.
#include "binary_editor/ui/dialogs/logic/insert_logic.h"

#include <algorithm>
#include <new>
#include <vector>

#include "binary_editor/address_expr.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/pattern_search.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

namespace {

// Deletes the selection with undo and forgets it; false on a disk error.
bool DeleteSelection(CDraventDoc& doc) {
  if (!doc.HasSelection()) return true;
  // Start and length are read first because ClearSelection discards them. The selection stays
  // cleared even if the deletion then fails.
  const int lower = doc.SelectionStart(), length = doc.SelectionLength();
  doc.ClearSelection();
  return doc.DeleteBytes(lower, length, 1) == 0;
}

// A write that failed (the document, which has told of a full disk, is as
// it was): an insertion failed while making room, the rest on the disk.
void ReportWriteFailure(bool insert) { ShowDialogMessage(insert ? 62002 : 61450, 62067, kMbIconStop); }

}  // namespace

InsertBytesFields InsertBytesOpening(const CDraventDoc& doc, int caretOffset) {
  // Without a selection the dialog proposes one byte at the caret, with a negative offset raised
  // to 0.
  int address = std::max(caretOffset, 0), count = 1;
  if (doc.HasSelection()) {
    address = doc.SelectionStart();
    count = doc.SelectionLength();
  }
  if (AppState().settings.cursorPosIndicator == 2)
    return {Format("%i", address), Format("%i", count), "0"};
  return {Format("0x%08X", static_cast<unsigned>(address)),
          Format("0x%04X", static_cast<unsigned>(count)), "0x00"};
}

std::string InsertBytesOkLabel(bool insert) { return DialogString(insert ? 62172 : 62173); }

// Returns false when the input is refused or the user declines, always before the document is
// touched. Once writing is attempted it returns true, even after a reported failure.
bool CarryOutInsertBytes(CDraventDoc& doc, const std::string& addressText,
                         const std::string& countText, const std::string& valueText, bool insert,
                         int operation) {
  const int address = ParseNumber(addressText.substr(0, 62));
  const std::string value = valueText.substr(0, 509);
  if (value.empty()) return false;
  std::vector<uint8_t> values, mask;
  const int n = ParseDefinition(value, values, mask);
  if (n < 0) return false;
  const int count = ParseNumber(countText.substr(0, 62));
  // A zero in the mask marks an undefined value, which can be searched for but not written.
  if (std::find(mask.begin(), mask.end(), 0) != mask.end()) {
    ShowDialogMessage(62148, 62065, kMbIconExclamation);
    return false;
  }
  if (count > kInsertBytesMax) {
    ShowDialogMessage(62080, 62065, kMbIconExclamation);
    return false;
  }
  std::vector<uint8_t> buffer;
  try {
    // A zero or negative count gives an empty buffer, so the fill loop below doesn't run.
    buffer.resize(static_cast<size_t>(std::max(count, 0)));
  } catch (const std::bad_alloc&) {
    ShowDialogMessage(62081, 62066, kMbIconStop);
    return false;
  }
  // Repeats the pattern to fill the count: values 1, 2, 3 with a count of 7 give 1 2 3 1 2 3 1.
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = values[i % static_cast<size_t>(n)];
  // An address past the end first fills the gap with zeros: as Jump to
  // Address does, a small gap is asked about and a big one refused.
  const long long size = doc.GetSize() - (insert ? doc.SelectionLength() : 0);
  // Inserting measures against the size left once the selection is gone. With 100 bytes, 20 of
  // them selected, address 90 and count 4, size is 80, the gap 10 and the new size 94.
  if (count >= 1 && address > size) {
    // Computed in long long because address plus count can exceed the range of int.
    const long long gap = address - size, newSize = static_cast<long long>(address) + count;
    auto both = [](long long v) { return Format("%lli (0x%llX)", v, static_cast<unsigned long long>(v)); };
    if (gap > kInsertBytesMaxGap) {
      ShowDialogMessage(62166, 0, kMbIconExclamation, both(newSize - size), both(kInsertBytesMaxGap + 1));
      return false;
    }
    if (ShowDialogMessage(62248, 0, kMbYesNo | kMbIconExclamation, both(gap), both(newSize)) != kIdYes)
      return false;
  }
  // The deleted selection and the new bytes hold together, or neither does.
  CDraventDoc::Change change(doc, CDraventDoc::Change::kSeveralSteps);
  if (insert && !DeleteSelection(doc)) {
    ReportWriteFailure(false);
    return true;
  }
  // A count below 1 or a negative address skips the write, yet a selection deleted above is still
  // committed.
  if (count >= 1 && address >= 0) {
    int length = count;
    // Must come before the final write; then Abandon follows a failure and Commit a success.
    change.LastStep();
    // The chosen operation applies only to overwriting; an insertion passes -1.
    if (doc.WriteBytes(address, buffer.data(), length, insert ? 1 : 0, 1, insert ? -1 : operation) != 0) {
      change.Abandon();
      ReportWriteFailure(insert);
      return true;
    }
  }
  change.Commit();
  return true;
}

std::string SymbolName(int code) { return code >= 0 && code <= 32 ? DialogString(62096 + code) : ""; }

// Code 10 gives "[0x0A]  LF"; codes above 32 have no name, so only the bracketed number remains.
std::string SymbolListItem(int code) { return Format("[0x%02X]  ", code) + SymbolName(code); }

std::string SymbolCodeText(int code) {
  if (AppState().settings.cursorPosIndicator == 2) return Format("%i    (0x%02X)", code, code);
  return Format("0x%02X    (%i)", code, code);
}

// Maps a point to a grid of 8 rows by 32 codes. With 16 by 20 cells, the point 70, 25 is column 4,
// row 1, code 36. Points outside snap to the nearest cell.
int SymbolAtPoint(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  const int column = std::clamp(x / w, 0, 31);
  const int row = std::clamp(y / h, 0, 7);
  return row * 32 + column;
}

// Returns false only when the caret is not on data, and next is then left unset. After a failed
// write it returns true with next at the unadvanced caret.
bool InsertSymbol(CDraventDoc& doc, CaretPos caret, int code, bool insert, CaretPos& next) {
  CDraventDoc::Change change(doc, CDraventDoc::Change::kSeveralSteps);
  if (doc.HasSelection()) {
    const int lower = doc.SelectionStart();
    if (!DeleteSelection(doc)) {
      ReportWriteFailure(false);
      next = caret;
      return true;
    }
    // The symbol takes the place of the deleted range, in overwrite mode too.
    caret.offset = lower;
  }
  if (!OnData(caret)) {
    // Commits so that a selection deleted above stays deleted although no symbol is written.
    change.Commit();
    return false;
  }
  uint8_t byte = static_cast<uint8_t>(code);
  int one = 1;
  next = caret;
  change.LastStep();
  if (doc.WriteBytes(caret.offset, &byte, one, insert ? 1 : 0, 1, -1) != 0) {
    change.Abandon();
    ReportWriteFailure(insert);
    return true;
  }
  change.Commit();
  // The caret moves on one byte, and a low nibble becomes the high one so that it starts at the
  // front of that byte.
  next = {caret.offset + 1, caret.nibble == kNibbleLow ? kNibbleHigh : caret.nibble, caret.pane};
  return true;
}

}  // namespace dravent::dialogs
