// CDraventDoc: one open binary file. Its bytes are never held in memory: the
// document keeps a hidden working file (created exclusively, unlinked at once
// so it disappears when closed) and every read, write, insertion and deletion
// goes straight to it; Save copies it over the user's file. The document also
// owns the byte-budget undo history, the 64-entry bookmark table and the
// selection. Byte operations return 0 on success and 1 on failure; after every
// successful one the size field equals the working file's length, and a failed
// one leaves the document as it was (see Change).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace suite {
class AtomicFile;
}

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
 public:
  CDraventDoc();
  ~CDraventDoc();
  CDraventDoc(const CDraventDoc&) = delete;
  CDraventDoc& operator=(const CDraventDoc&) = delete;

  // One change of the document as a command makes it, of one or several byte
  // operations: unless it is committed, its end puts the working file, the
  // size, the undo history, the bookmarks, the selection and the modified flag
  // back as they were at its start. Each byte operation is a change of its
  // own; opened while another is open, it becomes a step of that one.
  class Change {
   public:
    enum Steps { kOneStep, kSeveralSteps };
    explicit Change(CDraventDoc& doc, Steps steps = kOneStep);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    // The next byte operation is the last step: the bytes it removes need not
    // be kept for putting the earlier steps back.
    void LastStep();
    void Commit();
    // Puts everything back now (what the end would do without Commit).
    void Abandon();

   private:
    CDraventDoc& m_doc;
    bool m_owner = false;
    bool m_done = false;
  };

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
  // True once a failed change could not be put back: the working file may then
  // hold bytes the user never wrote, and it is not saved.
  bool IsDamaged() const { return m_damaged; }
  // The system's error number behind the last failed byte operation.
  int LastError() const { return m_lastError; }
  // Shows the disk-full notice when a full disk is why the last byte operation failed,
  // unless the caller says it reports the failure itself.
  void ReportNoSpace() const;
  // While set, byte operations leave telling of a full disk to their caller
  // (Paste shows one message of its own).
  bool m_callerReportsNoSpace = false;
  // A new hidden scratch file in the temporary folder (already unlinked); -1 with error set.
  static int MakeScratchFile(int& error);
  // How many bytes a moving tail takes at a time (2 MiB; tests lower it).
  static size_t& MovePiece();
  // How long a save waits for another program that saves the same file, in
  // milliseconds (5000; tests lower it).
  static int& LockWait();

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
  // Work that makes its changes in one pass over the file (Replace All) puts
  // the new contents in a file of its own (from MakeScratchFile), which then
  // becomes the working file: the document owns fd from here, also when this
  // fails. The working file before it is kept until the change ends, so the
  // way back is to take it again.
  int TakeWorkingFile(int fd);
  // Copies count bytes of the working file from offset into fd at `at`; false with errno set.
  bool CopyBytesTo(int offset, int64_t count, int fd, int64_t at) const;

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
  // Whether undo records are kept at all (the buffer could be had).
  bool KeepsUndo() const { return !m_undoBuffer.empty(); }
  int GetUndoCapacity() const { return m_undoCapacity; }

  // Bookmarks.
  BookmarkEntry m_bookmarks[kBookmarkCount];
  static std::string GetBookmarkFileName(const std::string& path);
  bool WriteBookmarkFile(const std::string& documentPath);
  void ReadBookmarkFile(const std::string& documentPath);
  bool HasFreeBookmark() const;
  // What an insertion and a deletion of count bytes at offset do to the moveable bookmarks.
  void MoveBookmarksForInsert(int64_t offset, int64_t count);
  void MoveBookmarksForDelete(int64_t offset, int64_t count);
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
  // Makes the bookmark file of the document at documentPath ready in out,
  // whose Commit puts it in place; the message that tells why it cannot be
  // written, else none.
  DocMessage PrepareBookmarkFile(const std::string& documentPath, suite::AtomicFile& out);
  void ReportRefusedSave(const std::string& path, const std::string& target, int err);
  // Names a copy of the old contents that a save could not remove.
  void ReportStrayCopy(const std::string& path, const suite::AtomicFile& out) const;
  void CloseWorkingFile();
  bool QuerySize(int& size) const;
  // Writes the new bytes [at, at + count) of a splice; false with errno set.
  using Filler = std::function<bool(int64_t at, int64_t count)>;
  // Replaces removeCount bytes at offset by insertCount bytes from fill, as a
  // step of the open change: the bytes it overwrites are kept first, and when
  // it fails part-way the file is put back. removed, when given, holds the
  // bytes being removed. 0, or 1 with LastError set.
  int Splice(int offset, int removeCount, int insertCount, const Filler& fill,
             const uint8_t* removed = nullptr, ProgressScope* progress = nullptr);
  // The moves of a splice on a file of size bytes; putBack, when given,
  // restores the overwritten bytes after a failure. 0 or the error number;
  // m_putBackFailed tells that the file could not be put back.
  int Reshape(int64_t size, int64_t offset, int64_t removeCount, int64_t insertCount, const Filler& fill,
              ProgressScope* progress, const std::function<bool()>& putBack);
  bool MoveBlock(int64_t from, int64_t to, int64_t count, bool lastChunkFirst,
                 ProgressScope* progress = nullptr, int64_t* moved = nullptr);
  void Rollback();
  // Keeps the undo history for the open change before it is altered.
  void KeepUndoForChange();
  void NotifyUndoOverflow();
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
  struct ChangeLog;
  std::unique_ptr<ChangeLog> m_change;  // the open change, if any
  bool m_damaged = false;
  bool m_putBackFailed = false;
  int m_lastError = 0;
};

}  // namespace dravent
