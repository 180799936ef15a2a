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

#include "binary_editor/dravent_app.h"

namespace dravent {

namespace {

constexpr int kMaxNameAttempts = 10000;

bool ReadAt(int fd, uint8_t* out, size_t count, off_t offset, size_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = pread(fd, out + got, count - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAt(int fd, const uint8_t* data, size_t count, off_t offset) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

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

CDraventDoc::CDraventDoc() : m_io(kIoChunk) {}

CDraventDoc::~CDraventDoc() { CloseWorkingFile(); }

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

bool CDraventDoc::CreateWorkingFile(int& error) {
  const std::string folder = WithTrailingSlash(AppState().settings.temporaryFolder);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string name = WorkingFileName(folder);
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = errno;
      return false;
    }
    // Gone from the folder at once; the bytes live until the handle closes.
    unlink(name.c_str());
    m_fd = fd;
    m_workingPath = name;
    m_size = 0;
    return true;
  }
  error = EEXIST;
  return false;
}

bool CDraventDoc::OnNewDocument() {
  ResetDocument();
  m_readOnly = 0;
  if (!CreateUndoBuffer()) ShowMessage(62036, 0, kMbIconExclamation);
  int error = 0;
  if (!CreateWorkingFile(error)) {
    ShowMessage(error == ENOSPC ? 61448 : 61449, 0, kMbIconStop);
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
  if (!CreateUndoBuffer()) ShowMessage(62036, 62063, kMbIconExclamation);
  int error = 0;
  if (!CreateWorkingFile(error)) {
    ShowMessage(error == ENOSPC ? 61448 : 61449, 62067, kMbIconStop);
    return false;
  }
  int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (source >= 0 && (fstat(source, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(source);
    source = -1;
  }
  if (source < 0) {
    CloseWorkingFile();
    ShowMessage(61452, 0, kMbIconStop, path);
    return false;
  }
  // Copy in chunks while a read fills the whole chunk.
  bool ok = info.st_size <= INT_MAX;
  off_t position = 0;
  while (ok) {
    size_t got = 0;
    if (!ReadAt(source, m_io.data(), m_io.size(), position, got)) break;
    if (got > 0 && !WriteAt(m_fd, m_io.data(), got, position)) break;
    position += static_cast<off_t>(got);
    if (got != m_io.size() || position > INT_MAX) break;
  }
  int size = 0;
  if (!ok || !QuerySize(size) || size != info.st_size) {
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
  return true;
}

int CDraventDoc::CopyToTarget(const std::string& path, int& error) {
  // Written beside the target under a hidden name, then renamed over it, so a
  // failed save never leaves the user's file half written. Where no file can
  // be made beside it, or the target is a link, the target is written in place.
  struct stat old {};
  const bool exists = lstat(path.c_str(), &old) == 0;
  const bool inPlace = exists && !S_ISREG(old.st_mode);
  std::string folder, name = path;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  std::string temporary;
  int target = -1;
  if (!inPlace) {
    for (int attempt = 0; attempt < kMaxNameAttempts && target < 0; ++attempt) {
      temporary = WorkingFileName(folder + "." + name);
      target = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (target < 0 && errno != EEXIST) break;
    }
    if (target >= 0 && exists) fchmod(target, old.st_mode & 07777);
  }
  if (target < 0) {
    temporary.clear();
    target = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (target < 0) {
      error = errno;
      return 1;
    }
  }
  auto fail = [&](int err) {
    close(target);
    if (!temporary.empty()) unlink(temporary.c_str());
    error = err;
    return 1;
  };
  off_t position = 0;
  for (;;) {
    size_t got = 0;
    if (!ReadAt(m_fd, m_io.data(), m_io.size(), position, got)) return fail(errno);
    if (got > 0 && !WriteAt(target, m_io.data(), got, position)) return fail(errno);
    position += static_cast<off_t>(got);
    if (got != m_io.size()) break;
  }
  int size = 0;
  struct stat written {};
  if (!QuerySize(size) || fstat(target, &written) != 0 || written.st_size != size) {
    return fail(0);
  }
  if (fsync(target) != 0) return fail(errno);
  if (close(target) != 0) {
    target = -1;
    if (!temporary.empty()) unlink(temporary.c_str());
    error = errno;
    return 1;
  }
  if (!temporary.empty() && rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
    return 1;
  }
  m_size = size;
  stat(path.c_str(), &m_fileInfo);
  return 0;
}

bool CDraventDoc::OnSaveDocument(const std::string& path) {
  ClearSelection();
  if (m_fd < 0) return false;
  if (m_readOnly && path == m_documentPath) {
    ShowMessage(62069, 62063, kMbIconExclamation);
    return false;
  }
  if (AppState().settings.bookmarkFile && !WriteBookmarkFile(path)) return false;
  int error = 0;
  if (CopyToTarget(path, error) != 0) {
    if (error == ENOSPC) ShowMessage(62070, 0, kMbIconStop);
    else ShowMessage(62072, 0, kMbIconStop, path);
    return false;
  }
  m_modified = false;
  m_readOnly = 0;
  m_documentPath = path;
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

// Moves count bytes from one offset to another through the chunk buffer:
// the last chunk first for a move up, the first chunk first for a move down.
bool CDraventDoc::MoveBlock(int from, int to, int count, bool lastChunkFirst) {
  int done = 0;
  while (done < count) {
    int chunk = std::min(count - done, kIoChunk);
    int at = lastChunkFirst ? count - done - chunk : done;
    size_t got = 0;
    if (!ReadAt(m_fd, m_io.data(), static_cast<size_t>(chunk), static_cast<off_t>(from) + at, got) ||
        got != static_cast<size_t>(chunk))
      return false;
    if (!WriteAt(m_fd, m_io.data(), got, static_cast<off_t>(to) + at)) return false;
    done += chunk;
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
  if (ftruncate(m_fd, static_cast<off_t>(size) + count) != 0) {
    if (errno == ENOSPC) ShowMessage(61448, 62067, kMbIconStop);
    return 1;
  }
  if (!MoveBlock(offset, offset + count, size - offset, true)) return 1;
  std::fill(m_io.begin(), m_io.end(), fill);
  for (int left = count; left > 0;) {
    int chunk = std::min(left, kIoChunk);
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
  if (!MoveBlock(offset + count, offset, tail, false) ||
      ftruncate(m_fd, static_cast<off_t>(size) - count) != 0 || !QuerySize(size)) {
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
  int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return 1;
  struct stat info {};
  if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX - m_size) {
    close(source);
    return 1;
  }
  const int fileSize = static_cast<int>(info.st_size);
  offset = std::clamp(offset, 0, m_size);
  if (fileSize == 0) {
    close(source);
    return 0;
  }
  if (ExpandFile(offset, 0, fileSize) != 0) {
    close(source);
    ClearUndoHistory();
    return 1;
  }
  MoveBookmarksForInsert(offset, fileSize);
  uint8_t record[9];
  record[0] = kUndoInsertN;
  Put32(record + 1, offset);
  Put32(record + 5, fileSize);
  AddUndoRecord(record, 9);
  // The chunk buffer is shared with ExpandFile, so copy through a buffer of our own.
  std::vector<uint8_t> chunk(kIoChunk);
  for (int position = 0; position < fileSize;) {
    size_t want = static_cast<size_t>(std::min(fileSize - position, kIoChunk)), got = 0;
    if (!ReadAt(source, chunk.data(), want, position, got) || got != want ||
        !WriteAt(m_fd, chunk.data(), got, static_cast<off_t>(offset) + position)) {
      close(source);
      ClearUndoHistory();
      return 1;
    }
    position += static_cast<int>(got);
  }
  close(source);
  return 0;
}

}  // namespace dravent
