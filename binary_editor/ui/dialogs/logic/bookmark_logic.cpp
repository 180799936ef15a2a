// Bookmark dialogs and combo.
#include "binary_editor/ui/dialogs/logic/bookmark_logic.h"

#include <algorithm>
#include <cstdio>

#include "binary_editor/address_expr.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

namespace {

// Keeps the document's fixed table of bookmarks and applies a chosen one to caret and selection.
// Adding takes the first free entry and modifying takes a given slot, and both write through one
// helper that replaces the entry whole. Choosing a bookmark changes the document's selection
// directly but only returns the caret, so the caller must put it in place.
void Store(CDraventDoc& doc, BookmarkEntry& entry, const std::string& name, int offset, bool fixed) {
  // Bookmarks count as a document change only while the bookmark file setting is on;
  // RemoveBookmark follows the same rule.
  if (AppState().settings.bookmarkFile) doc.SetModifiedFlag();
  entry = BookmarkEntry{};
  std::snprintf(entry.name, 16, "%s", name.c_str());  // at most 15 characters
  entry.offset = offset;
  entry.moveable = fixed ? 0 : 1;
}

// The pointer leads into the document's own table, so filling the entry through it is what claims
// the slot. Null means the table is full.
BookmarkEntry* FreeEntry(CDraventDoc& doc) {
  for (auto& entry : doc.m_bookmarks)
    if (!entry.Used()) return &entry;
  return nullptr;
}

}  // namespace

AddBookmarkResult AddBookmarkAtCaret(CDraventDoc& doc, const std::string& name, bool fixed,
                                     const CaretPos& caret) {
  // The caret is checked before the name, so an empty name off the data gives kNotOnData without a
  // beep.
  if (!OnData(caret)) return AddBookmarkResult::kNotOnData;
  if (name.empty()) {
    MessageBeep();
    return AddBookmarkResult::kEmptyName;
  }
  BookmarkEntry* entry = FreeEntry(doc);
  if (!entry) {
    ShowDialogMessage(62060, 0, kMbOk);
    return AddBookmarkResult::kFull;
  }
  Store(doc, *entry, name, caret.offset, fixed);
  return AddBookmarkResult::kAdded;
}

int AddBookmark(CDraventDoc& doc, const std::string& name, const std::string& address, bool fixed) {
  BookmarkEntry* entry = FreeEntry(doc);
  if (!entry) {
    ShowDialogMessage(62060, 62063, kMbIconExclamation);
    return -1;
  }
  // Only the first 15 characters of the address are parsed; an empty text is passed on as it is.
  Store(doc, *entry, name, ParseNumber(address.substr(0, 15)), fixed);
  return 0;
}

void ModifyBookmark(CDraventDoc& doc, int slot, const std::string& name, const std::string& address,
                    bool fixed) {
  if (slot < 0 || slot >= kBookmarkCount) return;
  Store(doc, doc.m_bookmarks[slot], name, ParseNumber(address.substr(0, 15)), fixed);
}

void RemoveBookmark(CDraventDoc& doc, int slot) {
  if (slot < 0 || slot >= kBookmarkCount) return;
  if (AppState().settings.bookmarkFile) doc.SetModifiedFlag();
  doc.m_bookmarks[slot] = BookmarkEntry{};
}

std::string BookmarkStatusText(int offset, int moveable) {
  const std::string address = AppState().settings.cursorPosIndicator == 2
                                  ? Format("%u", static_cast<unsigned>(offset))
                                  : Format("0x%08x", static_cast<unsigned>(offset));
  return FormatMessageText(DialogString(62206), address, DialogString(moveable ? 62208 : 62207));
}

CaretPos ChooseBookmark(CDraventDoc& doc, CaretPos caret, bool asciiView, int bookmarkOffset,
                        bool shift) {
  doc.ClearSelection();
  caret = DialogCaret(caret, asciiView);
  const int from = caret.offset;
  const int size = doc.GetSize();
  // A bookmark may lie beyond the current end. With 80 bytes, a caret at 16 and a bookmark at 200,
  // the caret goes to 80, and with shift the selection runs from 16 to 80.
  caret.offset = std::clamp(bookmarkOffset, 0, size);
  if (shift) {
    doc.m_selAnchor = std::min(from, size);
    doc.m_selEnd = caret.offset;
    // The anchor may lie above the end when selecting backwards. A pair that HasSelection doesn't
    // count as a selection is reset rather than left behind.
    if (!doc.HasSelection()) doc.ClearSelection();
  }
  return caret;
}

}  // namespace dravent::dialogs
