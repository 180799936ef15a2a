// Bookmark dialogs and the toolbar combo: naming the caret's offset, adding,
// modifying and removing entries with typed addresses, the combo's status
// text and what choosing a bookmark does to caret and selection.
#pragma once

#include <string>

#include "binary_editor/ui/dialogs/logic/caret.h"

namespace dravent {
class CDraventDoc;
}

namespace dravent::dialogs {

constexpr size_t kBookmarkNameField = 16;  // characters the name fields take

enum class AddBookmarkResult { kAdded, kNotOnData, kEmptyName, kFull };
// "Bookmark Current Address" OK: kEmptyName keeps the dialog open (after a
// beep); the others close it. kFull has shown its message.
AddBookmarkResult AddBookmarkAtCaret(CDraventDoc& doc, const std::string& name, bool fixed,
                                     const CaretPos& caret);

// Bookmarks dialog: Add (-1 after the full-table message), Modify and Remove
// of the entry in a slot. Addresses are number texts.
int AddBookmark(CDraventDoc& doc, const std::string& name, const std::string& address, bool fixed);
void ModifyBookmark(CDraventDoc& doc, int slot, const std::string& name, const std::string& address,
                    bool fixed);
void RemoveBookmark(CDraventDoc& doc, int slot);

// "%2 boookmark on address %1" for the status bar.
std::string BookmarkStatusText(int offset, int moveable);

// Choosing a bookmark in the combo: the selection and the caret afterwards.
CaretPos ChooseBookmark(CDraventDoc& doc, CaretPos caret, bool asciiView, int bookmarkOffset,
                        bool shift);

}  // namespace dravent::dialogs
