// SavedBytes: bytes of the working file kept aside before a change
// overwrites them, so that a change that fails part-way can put them back.
// They are kept in memory up to a limit and beyond it in a hidden scratch
// file in the temporary folder (gone when closed). Appending never changes
// what was kept before; a failed append leaves the store as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dravent {

class SavedBytes {
 public:
  // How much is kept in memory before a scratch file takes over (4 MiB;
  // tests lower it).
  static size_t& MemoryLimit();

  SavedBytes() = default;
  ~SavedBytes();
  SavedBytes(const SavedBytes&) = delete;
  SavedBytes& operator=(const SavedBytes&) = delete;

  int64_t Size() const { return m_size; }
  // Appends bytes from memory; false with errno set.
  bool Append(const uint8_t* data, size_t count);
  // Appends count bytes of fd from offset; false with errno set (EIO when
  // the file ends before them).
  bool AppendFrom(int fd, off_t offset, int64_t count);
  // Reads count kept bytes from position at.
  bool Read(int64_t at, uint8_t* out, size_t count) const;
  // Writes count kept bytes from position at into fd at outOffset.
  bool CopyTo(int64_t at, int64_t count, int fd, off_t outOffset) const;

 private:
  bool MakeRoom(int64_t count);

  std::vector<uint8_t> m_memory;  // everything while no scratch file is open
  int m_scratch = -1;             // else everything is here
  int64_t m_size = 0;
};

}  // namespace dravent
