// CDraventDoc: working file, open and save, and the byte operations.
#include "binary_editor/dravent_doc.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <random>

#include "binary_editor/doc_io.h"
#include "binary_editor/doc_progress.h"
#include "binary_editor/dravent_app.h"
#include "common/atomic_file.h"

namespace dravent {

namespace {

constexpr int kMaxNameAttempts = 10000;
// Moves of a tail go through a buffer of this size (allocated for the move only).
constexpr size_t kMoveBuffer = 2 << 20;
// Moves this long show progress, as do copies of any size.
constexpr int kProgressMove = 8192;

void Put32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

std::string WorkingFileName(const std::string& folder) {
  static std::mt19937 generator{std::random_device{}()};
  std::string name = folder + ".~";
  for (int i = 0; i < 7; ++i) name += static_cast<char>('0' + (generator() & 7));
  return name + ".tmp";
}

}  // namespace

CDraventDoc::CDraventDoc() : m_io(kIoChunk) { RegisterDocument(this); }

CDraventDoc::~CDraventDoc() {
  UnregisterDocument(this);
  CloseWorkingFile();
}

void CDraventDoc::OnCloseDocument() {
  CloseWorkingFile();
  m_undoBuffer.clear();
  m_lastUndo = -1;
}

void CDraventDoc::CloseWorkingFile() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_size = 0;
}

bool CDraventDoc::HasSelection() const {
  return m_selAnchor >= 0 && m_selEnd >= 0 && m_selAnchor != m_selEnd;
}

int CDraventDoc::SelectionStart() const {
  return HasSelection() ? std::min(m_selAnchor, m_selEnd) : -1;
}

int CDraventDoc::SelectionLength() const {
  return HasSelection() ? std::abs(m_selEnd - m_selAnchor) : 0;
}

void CDraventDoc::ResetDocument() {
  CloseWorkingFile();
  for (auto& entry : m_bookmarks) entry = BookmarkEntry{};
  m_documentPath.clear();
  m_fileInfo = {};
}

bool CDraventDoc::CreateUndoBuffer() {
  m_undoCapacity = ClampUndoBufferSize(AppState().settings.undoBufferSize);
  m_undoBuffer.clear();
  bool ok = true;
  try {
    m_undoBuffer.assign(static_cast<size_t>(m_undoCapacity) + 2, 0);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) ClearUndoHistory();
  else m_lastUndo = -1;
  m_modified = false;
  ClearSelection();
  return ok;
}

int CDraventDoc::MakeWorkingFile(std::string& name, int& error) {
  const std::string folder = WithTrailingSlash(AppState().settings.temporaryFolder);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    name = WorkingFileName(folder);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = errno;
      return -1;
    }
    // Gone from the folder at once; the bytes live until the handle closes.
    unlink(name.c_str());
    return fd;
  }
  error = EEXIST;
  return -1;
}

bool CDraventDoc::CreateWorkingFile(int& error) {
  std::string name;
  const int fd = MakeWorkingFile(name, error);
  if (fd < 0) return false;
  m_fd = fd;
  m_workingPath = name;
  m_size = 0;
  return true;
}

bool CDraventDoc::OnNewDocument() {
  ResetDocument();
  m_readOnly = 0;
  if (!CreateUndoBuffer()) ShowMessage(62036, 0, kMbIconExclamation);
  int error = 0;
  if (!CreateWorkingFile(error)) {
    ShowMessage(error == ENOSPC || error == EDQUOT ? 61448 : 61449, 0, kMbIconStop);
    return false;
  }
  const uint8_t zero = 0;
  if (!WriteAt(m_fd, &zero, 1, 0)) {
    CloseWorkingFile();
    ShowMessage(61449, 0, kMbIconStop);
    return false;
  }
  m_size = 1;
  return true;
}

bool CDraventDoc::OnOpenDocument(const std::string& path) {
  ResetDocument();
  m_readOnly = AppState().readOnlyChoice ? 1 : 0;
  AppState().readOnlyChoice = 0;
  // What cannot be edited is refused before anything is made or opened; a
  // FIFO or device is never opened at all.
  int source = -1;
  struct stat info {};
  const OpenResult opened = OpenForReading(path, source, info);
  if (opened == OpenResult::kNotRegular) {
    ShowMessage(62242, 62067, kMbIconStop, path);
    return false;
  }
  if (opened != OpenResult::kOk) {
    ShowMessage(61452, 0, kMbIconStop, path);
    return false;
  }
  if (info.st_size > INT_MAX) {
    close(source);
    ShowMessage(62243, 62067, kMbIconStop, path);
    return false;
  }
  if (!CreateUndoBuffer()) ShowMessage(62036, 62063, kMbIconExclamation);
  int error = 0;
  if (!CreateWorkingFile(error)) {
    close(source);
    ShowMessage(error == ENOSPC || error == EDQUOT ? 61448 : 61449, 62067, kMbIconStop);
    return false;
  }
  bool copied;
  {
    ProgressScope progress(true, FormatMessageText(LoadDraventString(61451), path), info.st_size);
    copied = CopyRange(source, 0, m_fd, 0, info.st_size,
                       [&](int64_t done) { progress.Step(done); });
  }
  int size = 0;
  struct stat now {};
  // A source that changed size while it was copied is no faithful copy.
  if (!copied || !QuerySize(size) || size != info.st_size || fstat(source, &now) != 0 ||
      now.st_size != info.st_size) {
    close(source);
    CloseWorkingFile();
    ShowMessage(61455, 0, kMbIconStop, path);
    return false;
  }
  m_size = size;
  m_fileInfo = info;
  m_documentPath = path;
  close(source);
  if (AppState().settings.bookmarkFile) ReadBookmarkFile(path);
  // A save in place that was killed left the old contents in a copy: say where.
  std::string copies;
  for (const std::string& copy : suite::FindLeftoverCopies(path, AppState().settings.temporaryFolder))
    copies += (copies.empty() ? "" : "\n") + copy;
  if (!copies.empty()) ShowMessage(62272, 62063, kMbIconExclamation, path, copies);
  return true;
}

// Why a save could not start: the message names the file and, where another
// name would help, suggests Save As. Nothing has been written.
void CDraventDoc::ReportRefusedSave(const std::string& path, const std::string& target, int err) {
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (err == ENOSPC || err == EDQUOT) {
    ShowMessage(62070, 0, kMbIconStop);
  } else if (err == EROFS) {
    ShowMessage(62245, 62067, kMbIconStop, path);
  } else if (exists && (access(target.c_str(), W_OK) != 0 || (geteuid() == 0 && (st.st_mode & 0222) == 0))) {
    ShowMessage(62244, 62067, kMbIconStop, path);
  } else if (err == EACCES || err == EPERM || err == EROFS) {
    ShowMessage(62245, 62067, kMbIconStop, path);
  } else {
    ShowMessage(62072, 0, kMbIconStop, path);
  }
}

bool CDraventDoc::ChangedOnDisk(const struct stat& now) const {
  return now.st_dev != m_fileInfo.st_dev || now.st_ino != m_fileInfo.st_ino || now.st_size != m_fileInfo.st_size ||
         now.st_mtim.tv_sec != m_fileInfo.st_mtim.tv_sec || now.st_mtim.tv_nsec != m_fileInfo.st_mtim.tv_nsec;
}

bool CDraventDoc::OnSaveDocument(const std::string& path) {
  ClearSelection();
  m_saveAsWanted = false;
  if (m_fd < 0) return false;
  if (m_readOnly && path == m_documentPath) {
    ShowMessage(62069, 62063, kMbIconExclamation);
    return false;
  }
  // A folder, FIFO, socket or device is no file to save into (a FIFO would
  // also hold the save until something reads it).
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    ShowMessage(62246, 62067, kMbIconStop, path);
    return false;
  }
  // The file this document came from or was last saved to: when another
  // program has changed or replaced it since, the user decides.
  const bool ownFile = !m_documentPath.empty() && path == m_documentPath && m_fileInfo.st_ino != 0;
  if (ownFile && exists && ChangedOnDisk(existing)) {
    const int answer = ShowMessage(62270, 62064, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3, path);
    m_saveAsWanted = answer == kIdNo;
    if (answer != kIdYes) return false;
  }
  // The new contents go to an unnamed file beside the file (beside a link's
  // target) that takes its name only once it is whole and synced, with the
  // old file's owner, attributes and mode; where that cannot keep them, the
  // file is rewritten in place behind a synced copy of its old contents.
  suite::AtomicFile::Options options;
  options.spare_folder = AppState().settings.temporaryFolder;
  // Deleted since: it comes back with the mode it had.
  if (ownFile) options.new_file_mode = static_cast<int>(m_fileInfo.st_mode & 0777);
  suite::AtomicFile out;
  if (!out.Open(path, options)) {
    ReportRefusedSave(path, out.TargetPath().empty() ? path : out.TargetPath(), out.ErrorNumber());
    return false;
  }
  int size = 0;
  if (!QuerySize(size)) {
    out.Abandon();
    ShowMessage(62072, 0, kMbIconStop, path);
    return false;
  }
  // The progress shows until the file is in place and synced; a failure is
  // told once it is gone.
  DocMessage failure, bookmarkNotice;
  {
    ProgressScope progress(true, FormatMessageText(LoadDraventString(62138), path), size);
    // Each piece starts on its way to disk at once, and the copy goes on only
    // once the piece before it is there: the disk sets the pace, the gauge
    // follows it, and the closing sync has little left to wait for.
    const int fd = out.Descriptor();
    int64_t started = 0, settled = 0;
    bool copied = CopyRange(m_fd, 0, fd, 0, size, [&](int64_t done) {
      sync_file_range(fd, started, done - started, SYNC_FILE_RANGE_WRITE);
      if (started > settled) {
        sync_file_range(fd, settled, started - settled,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        settled = started;
      }
      started = done;
      progress.Step(done);
    });
    const int err = copied ? 0 : errno;
    struct stat written {};
    if (copied && (fstat(fd, &written) != 0 || written.st_size != size)) copied = false;
    if (!copied) {
      failure = err == ENOSPC || err == EDQUOT ? DocMessage{62070, 0, kMbIconStop, {}}
                                               : DocMessage{62072, 0, kMbIconStop, path};
    } else if (AppState().settings.bookmarkFile) {
      // The bookmark file goes first; when it cannot be written the document
      // is not, unless its name cannot exist at all: then only it is missing.
      failure = WriteBookmarkImage(path);
      if (failure.text == 62271) std::swap(failure, bookmarkNotice);
    }
    if (failure.text == 0 && !out.Commit()) {
      const int e = out.ErrorNumber();
      failure = e == ENOSPC || e == EDQUOT ? DocMessage{62070, 0, kMbIconStop, {}}
                                           : DocMessage{62072, 0, kMbIconStop, path};
    }
  }
  if (failure.text != 0) {
    out.Abandon();
    // A rewrite in place whose old contents could not be put back: where they are.
    if (!out.BackupPath().empty()) failure = DocMessage{62273, 62067, kMbIconStop, path};
    ShowMessage(failure.text, failure.caption, failure.flags, failure.arg, out.BackupPath());
    return false;
  }
  m_size = size;
  m_fileInfo = out.Written();
  m_modified = false;
  m_readOnly = 0;
  m_documentPath = path;
  if (bookmarkNotice.text != 0)
    ShowMessage(bookmarkNotice.text, bookmarkNotice.caption, bookmarkNotice.flags, bookmarkNotice.arg);
  return true;
}

bool CDraventDoc::QuerySize(int& size) const {
  struct stat info {};
  if (m_fd < 0 || fstat(m_fd, &info) != 0 || info.st_size > INT_MAX) return false;
  size = static_cast<int>(info.st_size);
  return true;
}

int CDraventDoc::ReadByte(int offset) {
  if (offset < 0 || m_fd < 0) return 300;
  uint8_t value = 0;
  size_t got = 0;
  if (!ReadAt(m_fd, &value, 1, offset, got)) return 300;
  return got == 1 ? value : 0;
}

int CDraventDoc::ReadBytes(int offset, uint8_t* out, int count, int& got) {
  got = 0;
  if (offset < 0 || count < 0 || m_fd < 0) return 1;
  size_t n = 0;
  if (!ReadAt(m_fd, out, static_cast<size_t>(count), offset, n)) return 1;
  got = static_cast<int>(n);
  return 0;
}

bool CDraventDoc::WriteZeros(int offset, int count) {
  std::fill(m_io.begin(), m_io.end(), 0);
  while (count > 0) {
    int chunk = std::min(count, kIoChunk);
    if (!WriteAt(m_fd, m_io.data(), static_cast<size_t>(chunk), offset)) return false;
    offset += chunk;
    count -= chunk;
  }
  return true;
}

// Moves count bytes from one offset to another: the last piece first for a
// move up, the first piece first for a move down, so no byte is overwritten
// before it has moved. progress, when given, is stepped with the bytes moved.
bool CDraventDoc::MoveBlock(int from, int to, int count, bool lastChunkFirst, ProgressScope* progress) {
  if (count <= 0 || from == to) return true;
  const size_t piece = std::min(static_cast<size_t>(count), kMoveBuffer);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[piece]);
  if (!buffer) return false;
  int done = 0;
  while (done < count) {
    const int chunk = std::min(count - done, static_cast<int>(piece));
    const int at = lastChunkFirst ? count - done - chunk : done;
    size_t got = 0;
    if (!ReadAt(m_fd, buffer.get(), static_cast<size_t>(chunk), static_cast<off_t>(from) + at, got) ||
        got != static_cast<size_t>(chunk))
      return false;
    if (!WriteAt(m_fd, buffer.get(), got, static_cast<off_t>(to) + at)) return false;
    done += chunk;
    if (progress) progress->Step(done);
  }
  return true;
}

bool CDraventDoc::UndoRecordFits(long long payloadLength) const {
  return payloadLength + 8 < m_undoCapacity;
}

int CDraventDoc::WriteBytes(int offset, uint8_t* data, int& count, int insert, int recordUndo,
                            int operation) {
  if (offset < 0 || count <= 0) return 0;
  if (m_fd < 0 || data == nullptr || count > INT_MAX - offset) return 1;
  int oldSize = 0;
  if (!QuerySize(oldSize)) return 1;
  if (insert && std::max(oldSize, offset) > INT_MAX - count) return 1;
  const uint8_t flag = oldSize < offset + count ? kUndoPastEnd : 0;

  // Work area for the record; a change too large to record is an overflow.
  long long payload = 0;
  if (insert) payload = count == 1 ? 5 : (flag ? 13 : 9);
  else payload = count == 1 ? (flag ? 10 : 6) : (flag ? 13LL : 9LL) + count;
  std::unique_ptr<uint8_t[]> work;
  if (recordUndo && !m_undoBuffer.empty()) {
    if (UndoRecordFits(payload))
      work.reset(new (std::nothrow) uint8_t[static_cast<size_t>(count) + 32]);
    if (!work) OnUndoOverflow();
  }

  if (offset > oldSize && !WriteZeros(oldSize, offset - oldSize)) {
    ClearUndoHistory();
    return 1;
  }

  const int offsetField = flag ? oldSize : offset;
  if (insert) {
    if (ExpandFile(offset, 0, count) != 0) {
      ClearUndoHistory();
      return 1;
    }
    MoveBookmarksForInsert(offset, count);
    if (work) {
      uint8_t* p = work.get();
      if (count == 1) {
        p[0] = kUndoInsert1 | flag;
        Put32(p + 1, offsetField);
        AddUndoRecord(p, 5);
      } else {
        p[0] = kUndoInsertN | flag;
        Put32(p + 1, offset);
        Put32(p + 5, count);
        if (flag) Put32(p + 9, oldSize);
        AddUndoRecord(p, flag ? 13 : 9);
      }
    }
  } else {
    const bool combine = operation >= kOpAnd && operation <= kOpNand;
    if (work || combine) {
      std::unique_ptr<uint8_t[]> old(new (std::nothrow) uint8_t[static_cast<size_t>(count)]);
      size_t got = 0;
      if (!old || !ReadAt(m_fd, old.get(), static_cast<size_t>(count), offset, got)) {
        ClearUndoHistory();
        return 1;
      }
      std::fill(old.get() + got, old.get() + count, 0);
      if (work) {
        uint8_t* p = work.get();
        if (count == 1) {
          p[0] = kUndoOverwrite1 | flag;
          Put32(p + 1, offsetField);
          p[5] = old[0];
          if (flag) Put32(p + 6, oldSize);
          AddUndoRecord(p, flag ? 10 : 6);
        } else {
          p[0] = kUndoOverwriteN | flag;
          Put32(p + 1, offset);
          Put32(p + 5, count);
          std::memcpy(p + 9, old.get(), static_cast<size_t>(count));
          if (flag) Put32(p + 9 + count, oldSize);
          AddUndoRecord(p, flag ? 13 + count : 9 + count);
        }
      }
      for (int i = 0; i < count && combine; ++i) {
        switch (operation) {
          case kOpAnd: data[i] = old[i] & data[i]; break;
          case kOpOr: data[i] = old[i] | data[i]; break;
          case kOpXor: data[i] = old[i] ^ data[i]; break;
          case kOpNot: data[i] = static_cast<uint8_t>(~old[i]); break;
          case kOpNand: data[i] = static_cast<uint8_t>(~(old[i] & data[i])); break;
        }
      }
    }
  }

  int size = 0;
  if (!WriteAt(m_fd, data, static_cast<size_t>(count), offset) || !QuerySize(size)) {
    ClearUndoHistory();
    return 1;
  }
  m_size = size;
  m_modified = true;
  return 0;
}

int CDraventDoc::ExpandFile(int offset, uint8_t fill, int count) {
  if (count <= 0) return 0;
  int size = 0;
  if (!QuerySize(size)) return 1;
  offset = std::clamp(offset, 0, size);
  if (size > INT_MAX - count) return 1;
  const int tail = size - offset;
  std::unique_ptr<ProgressScope> progress;
  if (tail > kProgressMove)
    progress = std::make_unique<ProgressScope>(false, LoadDraventString(61454), tail);
  if (ftruncate(m_fd, static_cast<off_t>(size) + count) != 0) {
    const int err = errno;
    progress.reset();
    if (err == ENOSPC || err == EDQUOT) ShowMessage(61448, 62067, kMbIconStop);
    return 1;
  }
  if (!MoveBlock(offset, offset + count, tail, true, progress.get())) return 1;
  std::fill(m_io.begin(), m_io.end(), fill);
  for (int left = count; left > 0;) {
    const int chunk = std::min(left, kIoChunk);
    left -= chunk;
    if (!WriteAt(m_fd, m_io.data(), static_cast<size_t>(chunk), static_cast<off_t>(offset) + left))
      return 1;
  }
  if (!QuerySize(size)) return 1;
  m_size = size;
  m_modified = true;
  return 0;
}

int CDraventDoc::DeleteBytes(int offset, int count, int recordUndo) {
  if (count <= 0 || offset < 0) return 0;
  int size = 0;
  if (!QuerySize(size)) return 1;
  offset = std::min(offset, size);
  count = std::min(count, size - offset);

  std::unique_ptr<uint8_t[]> work;
  if (recordUndo && !m_undoBuffer.empty()) {
    if (UndoRecordFits(count == 1 ? 6 : 9LL + count))
      work.reset(new (std::nothrow) uint8_t[static_cast<size_t>(count) + 16]);
    if (!work) OnUndoOverflow();
  }
  if (work) {
    size_t got = 0;
    uint8_t* bytes = work.get() + (count == 1 ? 5 : 9);
    if (!ReadAt(m_fd, bytes, static_cast<size_t>(count), offset, got) ||
        got != static_cast<size_t>(count)) {
      ClearUndoHistory();
      return 1;
    }
  }
  const int tail = size - offset - count;
  bool moved;
  {
    std::unique_ptr<ProgressScope> progress;
    if (size - offset > kProgressMove)
      progress = std::make_unique<ProgressScope>(false, LoadDraventString(62074), tail);
    moved = MoveBlock(offset + count, offset, tail, false, progress.get());
  }
  if (!moved || ftruncate(m_fd, static_cast<off_t>(size) - count) != 0 || !QuerySize(size)) {
    ClearUndoHistory();
    return 1;
  }
  MoveBookmarksForDelete(offset, count);
  if (onBookmarksChanged) onBookmarksChanged();
  m_size = size;
  m_modified = true;
  if (work) {
    uint8_t* p = work.get();
    Put32(p + 1, offset);
    if (count == 1) {
      p[0] = kUndoDelete1;
      AddUndoRecord(p, 6);
    } else {
      p[0] = kUndoDeleteN;
      Put32(p + 5, count);
      AddUndoRecord(p, 9 + count);
    }
  }
  return 0;
}

int CDraventDoc::TruncateFile(int offset) {
  int size = 0;
  if (m_fd < 0 || offset < 0 || ftruncate(m_fd, offset) != 0 || !QuerySize(size)) return 1;
  m_size = size;
  m_modified = true;
  return 0;
}

int CDraventDoc::InsertFile(const std::string& path, int offset) {
  int source = -1;
  struct stat info {};
  if (OpenForReading(path, source, info) != OpenResult::kOk) return 1;
  if (info.st_size > INT_MAX - m_size) {
    close(source);
    return 1;
  }
  const int fileSize = static_cast<int>(info.st_size);
  offset = std::clamp(offset, 0, m_size);
  if (fileSize == 0) {
    close(source);
    return 0;
  }
  ProgressScope progress(true, FormatMessageText(LoadDraventString(62079), path),
                         static_cast<int64_t>(m_size - offset) + fileSize);
  if (ExpandFile(offset, 0, fileSize) != 0) {
    close(source);
    ClearUndoHistory();
    return 1;
  }
  progress.Step(m_size - offset - fileSize);
  MoveBookmarksForInsert(offset, fileSize);
  uint8_t record[9];
  record[0] = kUndoInsertN;
  Put32(record + 1, offset);
  Put32(record + 5, fileSize);
  AddUndoRecord(record, 9);
  const int64_t moved = m_size - offset - fileSize;
  const bool copied = CopyRange(source, 0, m_fd, offset, fileSize,
                                [&](int64_t done) { progress.Step(moved + done); });
  close(source);
  if (!copied) {
    ClearUndoHistory();
    return 1;
  }
  return 0;
}

}  // namespace dravent
