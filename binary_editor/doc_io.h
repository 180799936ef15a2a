// File helpers of the document: whole reads and writes at an offset, copies
// done by the kernel where it can, and an open that never blocks on a FIFO.
#pragma once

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

// What OpenForReading found at a path.
enum class OpenResult { kOk, kMissing, kNotRegular, kError };
// Opens an existing regular file for reading without blocking (a FIFO, socket,
// device or folder is refused before any open that could hang). On kOk, fd and
// info hold the open file; errno is set for kMissing and kError.
OpenResult OpenForReading(const std::string& path, int& fd, struct stat& info);

}  // namespace dravent
