// Jump to Address.
#include "binary_editor/ui/dialogs/logic/jump_logic.h"

#include <algorithm>
#include <cstdint>

#include "binary_editor/address_expr.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

namespace {

// Turns a typed address into a target offset, grows the file if the user agrees, and can select
// the stretch jumped over. EvaluateAddress gives a number and a kind; the kind decides whether the
// number counts from the start offset or from the beginning of the file. Only forward and absolute
// targets go through the size check, where this constant bounds the growth.
constexpr long long kMaxGrowth = 65535;

std::string Both(long long value) {
  return Format("%lli (0x%llX)", value, static_cast<unsigned long long>(value));
}

}  // namespace

std::string AddressFieldText(int offset) { return FormatByIndicator(offset, "0x%08X"); }

std::vector<int> ListedBookmarks(const CDraventDoc& doc) {
  std::vector<int> slots;
  for (int i = 0; i < kBookmarkCount; ++i)
    if (doc.m_bookmarks[i].Used()) slots.push_back(i);
  return slots;
}

// The selection goes first, so a refused jump leaves none; target is written only on the way to
// returning 0.
int JumpToAddress(CDraventDoc& doc, const std::string& text, int s0, bool select, int& target) {
  doc.ClearSelection();
  int kind = 0;
  long long value = std::max(0, EvaluateAddress(text.substr(0, 61), kind));
  const long long size = doc.GetSize();
  long long t = 0;
  switch (kind) {
    case kAddressNegative: ShowDialogMessage(62049, 62065, kMbIconExclamation); return -1;
    case kAddressManyOperators: ShowDialogMessage(62053, 62065, kMbIconExclamation); return -1;
    case kAddressBadOperator: ShowDialogMessage(62052, 62065, kMbIconExclamation); return -1;
    case kAddressBelowZero: t = 0; break;
    // A backward jump stops at the start of the file: s0 16 and value 32 give 0, not -16.
    case kAddressBackward: t = std::max(0LL, s0 - value); break;
    default: t = kind == kAddressForward ? s0 + value : value; break;
  }
  if (kind == kAddressForward || kind == kAddressAbsolute) {
    // With size 100, t = 100 is the end and needs no growth. t = 101 needs bytes 100 and 101, so
    // the question names 2 bytes and a new size of 102.
    if (t > size + kMaxGrowth) {
      ShowDialogMessage(62166, 0, kMbIconExclamation, Both(t - size + 1), Both(kMaxGrowth + 1));
      return -1;
    }
    if (t > size) {
      if (ShowDialogMessage(62051, 0, kMbYesNo | kMbIconExclamation, Both(t - size + 1),
                            Both(t + 1)) == kIdYes) {
        uint8_t zero = 0;
        int one = 1;
        // Fills the gap with zeros; when that fails the caret stays inside the file.
        if (doc.WriteBytes(static_cast<int>(t), &zero, one, 0, 1, -1) != 0) {
          ShowDialogMessage(62002, 62067, kMbIconStop);
          t = size;
        }
      } else {
        t = size;
      }
    }
  }
  target = static_cast<int>(t);
  if (select) {
    doc.m_selAnchor = s0;
    doc.m_selEnd = target;
    if (target == s0) doc.ClearSelection();
    // The size is read again because the write above may have grown the file.
    const int limit = doc.GetSize();
    if (doc.HasSelection()) {
      doc.m_selAnchor = std::min(doc.m_selAnchor, limit);
      doc.m_selEnd = std::min(doc.m_selEnd, limit);
    }
  }
  return 0;
}

}  // namespace dravent::dialogs
