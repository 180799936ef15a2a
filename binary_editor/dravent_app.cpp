// Settings, string table and message routine of dravent.
#include "binary_editor/dravent_app.h"

#include <cstdio>
#include <cstdlib>

namespace dravent {

namespace {

struct StringEntry {
  int id;
  const char* text;
};

const StringEntry kStrings[] = {
    {61448, "Cannot create temporary workspace file.\nThe disk is full"},
    {61449, "Cannot create temporary workspace file.\nAn unexpected disk error has occurred"},
    {61450, "An unexpected disk error has occurred.\nThe file is no longer accessible..."},
    {61452, "Unable to open %1.\nCheck the network connection or the disk drive door.\nOr this file "
            "may be used by another user or application..."},
    {61455, "Unable to open %1.\nAn unexpected disk error has occurred, while attempted to copy "
            "this file to the temporary workspace file.\nThe disk may full, or the source file is "
            "no longer accessible"},
    {62036, "There is not enough memory to allocate buffer for 'Undo History'.\nYou can edit this "
            "document, but the Undo command will not be available. If you want to edit more "
            "documents simultaneously, you have to reduce the buffer size by choosing Options "
            "command on Tools menu."},
    {62037, "This operation makes bigger modification on this document than the program can "
            "register. The Undo History will be cleared.\nThe size of Undo History buffer can be "
            "modified by clicking Options command on Tools menu."},
    {62038, "Can't Undo"},
    {62039, "&Undo %1\tCtrl+Z"},
    {62040, "Delete %2 bytes from %1"},
    {62041, "Delete byte from %1"},
    {62042, "Overwrite %2 bytes from %1"},
    {62043, "Overwrite byte at %1"},
    {62044, "Insert %2 bytes to %1"},
    {62045, "Insert byte to %1"},
    {62049, "Invalid number entered.\nSee the Help for correct numbering syntax"},
    {62052, "Invalid operators in the expression.\nOnly relative operators (+ and -) are "
            "supported"},
    {62053, "More than one operators in the expression.\n\nYou can use only one operator at "
            "time. See Help for details about operators"},
    {62063, "Warning"},
    {62064, "Caution"},
    {62065, "Error"},
    {62066, "System Alert"},
    {62067, "Critical Error"},
    {62068, "Notification"},
    {62069, "This file was opened as 'Read-only' and it is protected from accidental "
            "overwrite.\nSave this file to another file by using Save As command on File menu"},
    {62070, "Cannot save file.\nThe disk is full"},
    {62071, "An unexpected error has occurred during the disk operation.\nCheck the network "
            "connections and the access rights"},
    {62072, "Unable to save %1.\nCheck the network connection and free space on disk.\nThis file "
            "may be read-only or may be used by another user or application..."},
    {62129, "The entered numeric value is too big, or you have forgotten to open the "
            "quotation.\nCheck the definition and try again"},
    {62130, "Finished searching the document. The next occurrence of searched data is not "
            "found.\nIf you are sure, that this document contains the data you searched, check "
            "the definition and try again"},
    {62131, "Find Result"},
    {62134, "The quotation is open.\nPut the ending quotation mark to perform the operation "
            "correctly"},
    {62135, "The definition must contain at least one defined value"},
    {62139, "Cannot replace data with undefined value"},
    {62140, "Finished replacing the data. %1 replacements were made."},
    {62141, "Finished replacing the data. No replacements were made."},
    {62142, "Finished replacing the data. One replacement was made."},
    {62143, "Replace"},
    {62146, "\nThe entire document has been searched."},
    {62147, "\nNot the entire document has been searched. Some data may be unreplaced."},
    {62149, "The size of defined binary array cannot exceed 127 bytes"},
    {62150, "Cannot save bookmarks, because the specified path is invalid.\nCheck the path on the "
            "Options dialog box."},
    {62151, "Cannot save bookmarks. An unexpected disk error has occurred.\nCheck the network "
            "connections or your access rights"},
    {62163, "Information"},
};

const char kAppTitle[] = "Dravent";

}  // namespace

void SearchHistory::Add(const std::string& text) {
  if (text.empty()) return;
  std::string t = text.substr(0, kMaxText);
  for (auto& slot : slots_) {
    if (slot.empty()) {
      slot = t;
      return;
    }
  }
  for (int i = 0; i + 1 < kSlots; ++i) slots_[i] = std::move(slots_[i + 1]);
  slots_[kSlots - 1] = t;
}

int SearchHistory::Count() const {
  int n = 0;
  for (const auto& slot : slots_) n += slot.empty() ? 0 : 1;
  return n;
}

const std::string& SearchHistory::Newest() const {
  static const std::string empty;
  for (int i = kSlots - 1; i >= 0; --i)
    if (!slots_[i].empty()) return slots_[i];
  return empty;
}

DraventState& AppState() {
  static DraventState state;
  return state;
}

void ResetAppState() { AppState() = DraventState{}; }

int ClampUndoBufferSize(int value) {
  if (value > kUndoBufferMax) return kUndoBufferMax;
  if (value < kUndoBufferMin) return kUndoBufferMin;
  return value;
}

std::string WithTrailingSlash(const std::string& folder) {
  if (folder.empty()) return "./";
  if (folder.back() == '/') return folder;
  return folder + "/";
}

std::string DefaultTemporaryFolder() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return WithTrailingSlash(std::string(value).substr(0, 253));
  }
  return "./";
}

const char* LoadDraventString(int id) {
  for (const auto& entry : kStrings)
    if (entry.id == id) return entry.text;
  return "";
}

std::string FormatMessageText(const std::string& text, const std::string& arg1,
                              const std::string& arg2) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      out += text[i + 1] == '1' ? arg1 : arg2;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int ShowMessageText(int textId, const std::string& text, int captionId, unsigned flags) {
  DraventMessage message;
  message.textId = textId;
  message.captionId = captionId;
  message.flags = flags;
  message.text = text;
  message.caption = captionId ? LoadDraventString(captionId) : kAppTitle;
  auto& handler = AppState().messageHandler;
  if (handler) return handler(message);
  std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
  return (flags & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
}

int ShowMessage(int textId, int captionId, unsigned flags, const std::string& arg1,
                const std::string& arg2) {
  return ShowMessageText(textId, FormatMessageText(LoadDraventString(textId), arg1, arg2),
                         captionId, flags);
}

void MessageBeep() {
  auto& handler = AppState().beepHandler;
  if (handler) handler();
}

}  // namespace dravent
