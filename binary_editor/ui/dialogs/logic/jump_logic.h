// Jump to Address: the address text shown at opening, the bookmark names the
// dialog lists, and the jump itself on a document (messages, growing the
// file on request, the selection of Select to).
#pragma once

#include <string>
#include <vector>

namespace dravent {
class CDraventDoc;
}

namespace dravent::dialogs {

// The Address field's text for an offset: "%i" (decimal indicator) or "0x%08X".
std::string AddressFieldText(int offset);
// Slots of the non-empty bookmarks in table order (the n-th listed name is slot [n]).
std::vector<int> ListedBookmarks(const CDraventDoc& doc);

// Jumps from start offset s0 to the address text. Returns 0 with the target
// offset, or -1 after the message shown (the selection is then removed).
// With select, the selection runs from s0 to the target (none when equal)
// and is limited to the size.
int JumpToAddress(CDraventDoc& doc, const std::string& text, int s0, bool select, int& target);

}  // namespace dravent::dialogs
