// File helpers of the document: whole reads and writes at an offset, copies
// done by the kernel where it can, space reserved before a file grows, a read
// to the end of files that show no true size, and an open that never blocks on
// a FIFO. Every call that writes, allocates, resizes, creates or waits for the
// disk (and, when asked, every read) passes the test hook IoFaults, which can
// make it fail.
#pragma once

#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace dravent {

// Reads up to count bytes at offset (fewer at the end); false on an error (errno set).
bool ReadAt(int fd, uint8_t* out, size_t count, off_t offset, size_t& got);
// Writes all count bytes at offset; false on an error (errno set, ENOSPC for a short write).
bool WriteAt(int fd, const uint8_t* data, size_t count, off_t offset);

// Copies count bytes from in at inOffset to out at outOffset: a clone or an in-kernel
// copy where the file systems allow it, else through a buffer. step, when given, gets
// the bytes copied so far after each piece. False with errno set on a failure; a source
// that ends early fails with EIO.
bool CopyRange(int in, off_t inOffset, int out, off_t outOffset, int64_t count,
               const std::function<void(int64_t)>& step = {});

// Copies as CopyRange does into a file that is synced once the copy is done:
// each piece starts on its way to disk as soon as it is copied, and the copy
// waits for the disk only once it is more than WriteBehind() bytes ahead (then
// until it is half that ahead). So at most that much of the file waits
// unwritten in memory when step is called (a piece more while one is copied),
// the closing sync has little left, and step follows the disk. An error the
// disk reports meanwhile fails the copy (errno set): the closing sync would
// no longer tell of it.
bool CopyToDisk(int in, off_t inOffset, int out, off_t outOffset, int64_t count,
                const std::function<void(int64_t)>& step = {});
// How far the copy may run ahead of the disk (64 MiB; tests lower it).
int64_t& WriteBehind();

// Grows the file from size to size + count with its blocks allocated, so that
// writing there later needs no more space (where the file system cannot
// reserve, the new bytes are written as zeros). On failure the file has its
// old size again; false with errno set (ENOSPC when the disk is full).
bool ReserveSpace(int fd, off_t size, off_t count);
// Sets the file's size; false with errno set.
bool ResizeFile(int fd, off_t size);
// Creates a new file for reading and writing (mode 0600); -1 with errno set,
// EEXIST when the name is taken.
int CreateNewFile(const std::string& path);

// Whether the open file lives on a file system whose files do not show their
// true size (/proc, /sys and their kin): such a file is read to its end.
bool IsPseudoFile(int fd);
// Copies `in` from its start until a read gives nothing more into `out` at 0.
// total receives the bytes copied; a file longer than limit fails with EFBIG.
// step, when given, gets the bytes copied so far. False with errno set.
bool CopyToEnd(int in, int out, int64_t limit, int64_t& total,
               const std::function<void(int64_t)>& step = {});

// Test hook: makes the calls above fail as a full disk or a failing drive
// would. Counted are the calls that write, allocate, resize or create, and
// reads too when reads is set; counted call number failAt and the failCount
// after it fail with error. failAt 0 turns the hook off.
struct IoFaultPlan {
  int failAt = 0;
  int failCount = 1;
  int error = ENOSPC;
  bool reads = false;
  int calls = 0;   // counted calls so far
  int failed = 0;  // calls made to fail so far
};
IoFaultPlan& IoFaults();

// What OpenForReading found at a path.
enum class OpenResult { kOk, kMissing, kNotRegular, kError };
// Opens an existing regular file for reading without blocking (a FIFO, socket,
// device or folder is refused before any open that could hang). On kOk, fd and
// info hold the open file; errno is set for kMissing and kError.
OpenResult OpenForReading(const std::string& path, int& fd, struct stat& info);

}  // namespace dravent
