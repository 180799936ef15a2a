// Settings, string table and message routine of dravent.
#include "binary_editor/dravent_app.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "binary_editor/dravent_doc.h"

namespace dravent {

namespace {

// Holds what the whole program shares: settings and remembered choices, the list of existing
// documents, and the texts it shows. A message goes from ShowMessage, which looks its id up in
// kStrings and puts the arguments in, to ShowMessageText, which hands it to the installed handler
// or prints it on stderr. Documents enter and leave the list through RegisterDocument and
// UnregisterDocument, and FindOpenDocument searches it by comparing files on disk, not path texts.
// The state and the list have no lock, so they are for use from one thread at a time.
struct StringEntry {
  int id;
  const char* text;
};

// LoadDraventString searches by id, so the order of the entries is free. The ids 62040 to 62045
// are reached by adding an undo record's type to 62039, so their numbers must not be changed
// alone. In 62039 the tab parts the menu text from its shortcut.
const StringEntry kStrings[] = {
    {61448, "Cannot create temporary workspace file.\nThe disk is full"},
    {61449, "Cannot create temporary workspace file.\nAn unexpected disk error has occurred"},
    {61450, "An unexpected disk error has occurred.\nThe file is no longer accessible..."},
    {61451, "Opening the file %1 "},
    {61452, "Unable to open %1.\nCheck the network connection or the disk drive door.\nOr this file "
            "may be used by another user or application..."},
    {61454, "Expanding file... Please wait..."},
    {61455, "Unable to open %1.\nAn unexpected disk error has occurred, while attempted to copy "
            "this file to the temporary workspace file.\nThe disk may full, or the source file is "
            "no longer accessible"},
    {62002, "An unexpected disk error has occurred, while expanding the temporary workspace "
            "file.\nThe disk may full or the file is no longer accessible"},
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
    {62074, "Shrinking file... Please wait"},
    {62079, "Inserting %1 into document"},
    {62129, "The entered numeric value is too big, or you have forgotten to open the "
            "quotation.\nCheck the definition and try again"},
    {62130, "Finished searching the document. The next occurrence of searched data is not "
            "found.\nIf you are sure, that this document contains the data you searched, check "
            "the definition and try again"},
    {62131, "Find Result"},
    {62134, "The quotation is open.\nPut the ending quotation mark to perform the operation "
            "correctly"},
    {62135, "The definition must contain at least one defined value"},
    {62138, "Writing to file %1"},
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
    {62240, "Searching the document... Please wait"},
    {62241, "Replacing the data... Please wait"},
    {62242, "Unable to open %1.\nIt is not a file but a folder, a device, a FIFO or a socket; only "
            "regular files can be edited."},
    {62243, "Unable to open %1.\nThe file is larger than 2 GB (2147483647 bytes), the most this "
            "program can edit."},
    {62244, "Unable to save %1.\nThe file is write-protected, so it has been left as it is.\nSave "
            "this file to another file by using Save As command on File menu"},
    {62245, "Unable to save %1.\nIts folder does not allow a safe save (no new file can be made "
            "beside it), so the file has been left as it is.\nSave this file to another folder by "
            "using Save As command on File menu"},
    {62246, "Unable to save %1.\nIt is not a file but a folder, a device, a FIFO or a socket.\nSave "
            "this file to another file by using Save As command on File menu"},
    {62247, "Cannot save bookmarks, because %1 is not a plain file (it is a link, a folder or a "
            "device).\nRemove it, or change the bookmark folder on the Options dialog box."},
    {62270, "Unable to open %1.\nThe system does not give the contents of this file to be read "
            "to its end, so it cannot be edited."},
    {62271, "Unable to save %1.\nA disk error left the temporary workspace file of this document in "
            "a state that could not be put right, so it may hold bytes that you did not write. The "
            "file has been left as it is."},
    {62272, "Cannot replace the data.\nThe document would grow past 2 GB (2147483647 bytes), the "
            "most this program can edit. Nothing has been replaced."},
    {62280, "%1 has been changed on disk by another program since it was opened or last "
            "saved.\nDo you want to overwrite it with this document?\nChoose No to save this "
            "document to another file by using Save As, or Cancel to leave the file as it is."},
    {62281, "The file has been saved, but its bookmarks have not: the name of its bookmark file "
            "would be longer than the system allows:\n%1\nGive the file a shorter name to keep "
            "its bookmarks."},
    {62282, "An earlier save of %1 did not finish. The contents the file had before that save "
            "are kept in:\n%2\nCheck the file; when it is whole, the copy can be removed."},
    {62283, "Unable to save %1, and its old contents could not be written back.\nThey are "
            "kept in:\n%2"},
    {62284, "Unable to save %1.\nAnother program is saving this file or keeps it locked, so it "
            "has been left as it is.\nTry again when that program has finished."},
    {62285, "Waiting for another program to finish saving %1..."},
    {62286, "A copy of the old contents of %1, kept while it was saved, could not be removed:\n%2"
            "\nThe file itself is whole; the copy can be removed."},
    {62287, "%1 is open in another window.\nDo you want to replace it with this document? The "
            "other window will be closed, and the changes not saved in it will be lost."},
};

const char kAppTitle[] = "Dravent";

}  // namespace

// An empty text is refused because an empty slot marks a free one. A text already stored is added
// again, as nothing compares them.
void SearchHistory::Add(const std::string& text) {
  if (text.empty()) return;
  std::string t = text.substr(0, kMaxText);
  for (auto& slot : slots_) {
    if (slot.empty()) {
      slot = t;
      return;
    }
  }
  // All 64 slots are taken: each text moves down one, the oldest in slot 0 is lost and the new one
  // goes into slot 63.
  for (int i = 0; i + 1 < kSlots; ++i) slots_[i] = std::move(slots_[i + 1]);
  slots_[kSlots - 1] = t;
}

int SearchHistory::Count() const {
  int n = 0;
  for (const auto& slot : slots_) n += slot.empty() ? 0 : 1;
  return n;
}

const std::string& SearchHistory::Newest() const {
  // A static string gives the returned reference something to refer to when no slot is filled. A
  // reference to a slot shows other text once Add shifts the slots.
  static const std::string empty;
  for (int i = kSlots - 1; i >= 0; --i)
    if (!slots_[i].empty()) return slots_[i];
  return empty;
}

DraventState& AppState() {
  static DraventState state;
  return state;
}

// Assigns defaults to the same object, so references to it stay valid, but the installed message
// and beep handlers go as well and must be set again.
void ResetAppState() { AppState() = DraventState{}; }

namespace {

// The pointers are not owned: a document has to be unregistered before it is destroyed, or
// FindOpenDocument would call into a dead object.
std::vector<CDraventDoc*>& Documents() {
  static std::vector<CDraventDoc*> documents;
  return documents;
}

}  // namespace

void RegisterDocument(CDraventDoc* doc) { Documents().push_back(doc); }

void UnregisterDocument(CDraventDoc* doc) {
  auto& documents = Documents();
  documents.erase(std::remove(documents.begin(), documents.end(), doc), documents.end());
}

namespace {

// What tells one file from another: its device and inode; for a name that
// leads to no file, its folder's device and inode and the name in it.
struct FileIdentity {
  // While this is false the identity equals nothing, not even itself, so two paths that lead
  // nowhere are never taken for one file.
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  // Empty for an existing file. Without it, a missing file would compare equal to its own folder,
  // whose device and inode it borrows.
  std::string name;
  bool operator==(const FileIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode && name == other.name;
  }
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (path.empty()) return id;
  // stat follows links, so a link and its target get the same device and inode, as do two hard
  // links. A link whose target is missing goes on to the lookup by folder and name.
  if (stat(path.c_str(), &st) == 0) {
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  const size_t slash = path.rfind('/');
  // For "new.bin" the folder is ".", for "a/new.bin" it is "a", and for "/new.bin" it is "/",
  // where cutting at the slash would leave an empty path.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  id.name = slash == std::string::npos ? path : path.substr(slash + 1);
  // An empty name (a path ending in a slash), a dot or two dots cannot name a new file, and
  // without its folder a name cannot be placed, so known stays false.
  if (id.name.empty() || id.name == "." || id.name == ".." || stat(folder.c_str(), &st) != 0) return id;
  id.known = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) { return IdentityOf(a) == IdentityOf(b); }

CDraventDoc* FindOpenDocument(const std::string& path) {
  const FileIdentity wanted = IdentityOf(path);
  if (!wanted.known) return nullptr;
  for (CDraventDoc* doc : Documents()) {
    if (!doc->IsOpen() || doc->GetPathName().empty()) continue;
    // Identities are worked out anew on every call, so a file renamed or replaced on disk since it
    // was opened is judged by what the document's path leads to now.
    if (IdentityOf(doc->GetPathName()) == wanted) return doc;
  }
  return nullptr;
}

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
    // A variable that is set but empty counts as not set. At most 253 bytes of the value are kept,
    // so with the slash the folder has no more than 254; whether it exists is not checked.
    if (value && *value) return WithTrailingSlash(std::string(value).substr(0, 253));
  }
  return "./";
}

// The first entry with the id wins. The pointer is to a constant text, so it stays valid and must
// not be freed; an unknown id also gives a text, never null.
const char* LoadDraventString(int id) {
  for (const auto& entry : kStrings)
    if (entry.id == id) return entry.text;
  return "";
}

// The text is read once and the arguments go straight to the result, so a file name that contains
// %2 is not filled in again. "Delete %2 bytes from %1" with "0x00000010" and "0x5" becomes "Delete
// 0x5 bytes from 0x00000010".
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

std::string DisplayText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    size_t len = 0;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
    // The first byte tells the length; len stays 0 for one that cannot start a character, such as
    // 0x80 to 0xC1. The narrower second-byte ranges keep out forms longer than needed (after 0xE0
    // and 0xF0), surrogates (after 0xED) and values above U+10FFFF (after 0xF4).
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    // A character cut off by the end of the text fails here, before the loop could read past it.
    bool valid = len > 0 && i + len <= n;
    for (size_t k = 1; valid && k < len; ++k) {
      const unsigned b = p[i + k];
      valid = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    }
    if (valid) {
      out.append(bytes, i, len);
      i += len;
    } else {
      // One bad byte is replaced and reading goes on at the next, so a good character behind it is
      // kept. A text ending in the bytes E2 82 gets two marks, one for each.
      out += "\xEF\xBF\xBD";
      ++i;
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
  // The low four bits hold the buttons: 0x03 | 0x30 | 0x200 is 0x233, and & 0x0F leaves 3. With
  // nobody to ask, a question with Cancel is answered Cancel, a yes-or-no one No, and a plain
  // message OK.
  if ((flags & 0x0F) == kMbYesNoCancel) return kIdCancel;
  return (flags & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
}

int ShowMessage(int textId, int captionId, unsigned flags, const std::string& arg1,
                const std::string& arg2) {
  return ShowMessageText(textId, FormatMessageText(LoadDraventString(textId), arg1, arg2),
                         captionId, flags);
}

// Unlike a message, a beep without a handler leaves no trace.
void MessageBeep() {
  auto& handler = AppState().beepHandler;
  if (handler) handler();
}

}  // namespace dravent
