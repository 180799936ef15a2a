// CDraventDoc: one open binary file. Its bytes are never held in memory: the
// document keeps a hidden working file (created exclusively, unlinked at once
// so it disappears when closed) and every read, write, insertion and deletion
// goes straight to it; Save copies it over the user's file. The document also
// owns the byte-budget undo history, the 64-entry bookmark table and the
// selection. Byte operations return 0 on success and 1 on failure; after every
// successful one the size field equals the working file's length.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace dravent {

class ProgressScope;

constexpr int kBookmarkCount = 64;
constexpr int kBookmarkNameSize = 20;
constexpr int kBookmarkFileSize = 1801;

struct BookmarkEntry {
  char name[kBookmarkNameSize] = {};  // empty = free entry
  int64_t offset = 0;  // wide, so that moving it never overflows
  int moveable = 0;    // non-zero: moves with inserted and deleted bytes
  bool Used() const { return name[0] != 0; }
};

// Undo record types; kPastEnd is added when a change reached past the old end.
enum UndoType : uint8_t {
  kUndoDeleteN = 1,
  kUndoDelete1 = 2,
  kUndoOverwriteN = 3,
  kUndoOverwrite1 = 4,
  kUndoInsertN = 5,
  kUndoInsert1 = 6,
  kUndoPastEnd = 0x80,
};

// Byte combinations of an overwrite.
enum WriteOperation { kOpCopy = 0, kOpAnd = 1, kOpOr = 2, kOpXor = 3, kOpNot = 4, kOpNand = 5 };

// A message to show later: text, caption and flags as ShowMessage takes them,
// and what stands for %1. text 0 = none.
struct DocMessage {
  int text = 0;
  int caption = 0;
  unsigned flags = 0;
  std::string arg;
};

class CDraventDoc {
  friend class ReplaceAllPass;

 public:
  CDraventDoc();
  ~CDraventDoc();
  CDraventDoc(const CDraventDoc&) = delete;
  CDraventDoc& operator=(const CDraventDoc&) = delete;

  bool OnNewDocument();
  bool OnOpenDocument(const std::string& path);
  bool OnSaveDocument(const std::string& path);
  void OnCloseDocument();
  // The last save was declined because the file had changed on disk, and the
  // user chose to save under another name instead.
  bool SaveAsWanted() const { return m_saveAsWanted; }

  // A working file is there (from a successful new or open until the close).
  bool IsOpen() const { return m_fd >= 0; }
  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) { m_modified = modified; }
  int IsReadOnly() const { return m_readOnly; }
  void SetReadOnly(int readOnly) { m_readOnly = readOnly; }
  const std::string& GetPathName() const { return m_documentPath; }
  const std::string& GetWorkingFilePath() const { return m_workingPath; }
  int GetSize() const { return m_size; }
  const struct stat& GetFileInformation() const { return m_fileInfo; }

  // Selection: bytes from the lower to (excluding) the higher end; -1 = none.
  int m_selAnchor = -1;
  int m_selEnd = -1;
  bool HasSelection() const;
  int SelectionStart() const;
  int SelectionLength() const;
  void ClearSelection() { m_selAnchor = m_selEnd = -1; }

  // Byte operations.
  int ReadByte(int offset);
  // Reads up to count bytes at offset; got receives how many (fewer at the end).
  int ReadBytes(int offset, uint8_t* out, int count, int& got);
  int WriteBytes(int offset, uint8_t* data, int& count, int insert, int recordUndo, int operation);
  int ExpandFile(int offset, uint8_t fill, int count);
  int DeleteBytes(int offset, int count, int recordUndo);
  int TruncateFile(int offset);
  int InsertFile(const std::string& path, int offset);

  // Undo history.
  int AddUndoRecord(const uint8_t* payload, int length);
  // Appends records in order as AddUndoRecord would, making room for all of
  // them at once (they must fit the history together).
  void AddUndoRecords(const std::deque<std::vector<uint8_t>>& records);
  // The records the byte operations keep for deleting count bytes at offset
  // and for inserting count bytes at offset into a file of oldSize bytes.
  static std::vector<uint8_t> DeleteRecord(int offset, const uint8_t* bytes, int count);
  static std::vector<uint8_t> InsertRecord(int offset, int count, int oldSize);
  // caretOffset, when given, receives where the caret lands (-1: unchanged).
  int UndoLastRecord(int* caretOffset = nullptr);
  void ClearUndoHistory();
  void OnUndoOverflow();
  int GetUndoCount() const;
  std::string GetUndoText() const;
  bool CanUndo() const { return !m_undoBuffer.empty() && m_lastUndo >= 0; }
  int GetUndoCapacity() const { return m_undoCapacity; }

  // Bookmarks.
  BookmarkEntry m_bookmarks[kBookmarkCount];
  static std::string GetBookmarkFileName(const std::string& path);
  bool WriteBookmarkFile(const std::string& documentPath);
  void ReadBookmarkFile(const std::string& documentPath);
  bool HasFreeBookmark() const;
  // Called after deletions so the bookmark list on screen can be refilled.
  std::function<void()> onBookmarksChanged;

 private:
  void ResetDocument();
  bool CreateUndoBuffer();
  bool CreateWorkingFile(int& error);
  // A new hidden working file in the temporary folder (already unlinked); -1 with error set.
  static int MakeWorkingFile(std::string& name, int& error);
  // Writes the bookmark file of the document at documentPath; the message
  // that tells why it failed, else none.
  DocMessage WriteBookmarkImage(const std::string& documentPath);
  void ReportRefusedSave(const std::string& path, const std::string& target, int err);
  // The file on disk is no longer the one opened or last saved (inode, size, time).
  bool ChangedOnDisk(const struct stat& now) const;
  void CloseWorkingFile();
  bool QuerySize(int& size) const;
  bool WriteZeros(int offset, int count);
  bool MoveBlock(int from, int to, int count, bool lastChunkFirst, ProgressScope* progress = nullptr);
  void MoveBookmarksForInsert(int64_t offset, int64_t count);
  void MoveBookmarksForDelete(int64_t offset, int64_t count);
  bool UndoRecordFits(long long payloadLength) const;

  std::string m_workingPath;
  int m_fd = -1;
  int m_readOnly = 0;
  std::string m_documentPath;
  int m_size = 0;
  bool m_modified = false;
  bool m_saveAsWanted = false;
  std::vector<uint8_t> m_undoBuffer;  // capacity + 2 bytes; empty = no history kept
  int m_lastUndo = -1;
  int m_undoCapacity = 0;
  struct stat m_fileInfo {};
  std::vector<uint8_t> m_io;  // the chunk buffer of copies and moves
};

}  // namespace dravent
