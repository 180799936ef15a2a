// Bytes kept aside for putting a failed change back.
#include "binary_editor/doc_journal.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "binary_editor/doc_io.h"
#include "binary_editor/dravent_doc.h"

namespace dravent {

// Keeps one growing run of bytes, first in a vector and, once that would pass the limit or cannot
// be allocated, in a scratch file. An append has MakeRoom settle the storage first and raises
// m_size last, so m_size bounds what Read and CopyTo hand out. The move to the file is one-way.
size_t& SavedBytes::MemoryLimit() {
  static size_t limit = 4 << 20;
  return limit;
}

SavedBytes::~SavedBytes() {
  if (m_scratch >= 0) close(m_scratch);
}

bool SavedBytes::MakeRoom(int64_t count) {
  if (m_scratch >= 0) return true;
  // The limit is for the total: with 4 MiB allowed, 3 kept and 2 more coming, the 3 move to the
  // file too.
  if (m_memory.size() + static_cast<uint64_t>(count) <= MemoryLimit()) {
    try {
      // Reserved here, so the insert or resize that follows needs no new allocation.
      m_memory.reserve(m_memory.size() + static_cast<size_t>(count));
      return true;
    } catch (const std::bad_alloc&) {
      // The scratch file takes them instead.
    }
  }
  int error = 0;
  const int fd = CDraventDoc::MakeScratchFile(error);
  if (fd < 0) {
    errno = error;
    return false;
  }
  // The members change only after this copy succeeds; until then the vector remains the store.
  if (!WriteAt(fd, m_memory.data(), m_memory.size(), 0)) {
    const int err = errno;
    close(fd);
    errno = err;
    return false;
  }
  m_scratch = fd;
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<uint8_t>().swap(m_memory);
  return true;
}

bool SavedBytes::Append(const uint8_t* data, size_t count) {
  if (count == 0) return true;
  if (!MakeRoom(static_cast<int64_t>(count))) return false;
  if (m_scratch >= 0) {
    // A failed write may leave bytes past m_size; the next append starts at the same place and
    // overwrites them.
    if (!WriteAt(m_scratch, data, count, m_size)) return false;
  } else {
    m_memory.insert(m_memory.end(), data, data + count);
  }
  m_size += static_cast<int64_t>(count);
  return true;
}

bool SavedBytes::AppendFrom(int fd, off_t offset, int64_t count) {
  if (count <= 0) return true;
  if (!MakeRoom(count)) return false;
  if (m_scratch >= 0) {
    if (!CopyRange(fd, offset, m_scratch, m_size, count)) return false;
  } else {
    const size_t at = m_memory.size();
    m_memory.resize(at + static_cast<size_t>(count));
    size_t got = 0;
    const bool read = ReadAt(fd, m_memory.data() + at, static_cast<size_t>(count), offset, got);
    if (!read || got != static_cast<size_t>(count)) {
      // ReadAt takes an early end of file as success and sets no errno, so EIO is supplied here.
      const int err = read ? EIO : errno;
      m_memory.resize(at);
      errno = err;
      return false;
    }
  }
  m_size += count;
  return true;
}

bool SavedBytes::Read(int64_t at, uint8_t* out, size_t count) const {
  if (at < 0 || at + static_cast<int64_t>(count) > m_size) {
    errno = EINVAL;
    return false;
  }
  if (m_scratch < 0) {
    std::memcpy(out, m_memory.data() + at, count);
    return true;
  }
  size_t got = 0;
  if (!ReadAt(m_scratch, out, count, at, got)) return false;
  if (got != count) {
    errno = EIO;
    return false;
  }
  return true;
}

bool SavedBytes::CopyTo(int64_t at, int64_t count, int fd, off_t outOffset) const {
  // Checked first, because the memory path would otherwise read past the vector.
  if (at < 0 || count < 0 || at + count > m_size) {
    errno = EINVAL;
    return false;
  }
  if (m_scratch < 0) return WriteAt(fd, m_memory.data() + at, static_cast<size_t>(count), outOffset);
  return CopyRange(m_scratch, at, fd, outOffset, count);
}

}  // namespace dravent
