// Reads, writes and copies of the document's files.
#include "binary_editor/doc_io.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>

namespace dravent {

namespace {

constexpr int64_t kKernelPiece = 16 << 20;  // one in-kernel copy call, one progress step
constexpr size_t kBufferPiece = 1 << 20;    // the buffer of the copy by hand

// Where a kernel copy is not offered for this pair of files, a slower way is tried.
bool NotOffered(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP ||
         err == EBADF || err == EPERM;
}

}  // namespace

bool ReadAt(int fd, uint8_t* out, size_t count, off_t offset, size_t& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, out + got, count - got, offset + static_cast<off_t>(got));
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
    const ssize_t n = pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done));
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

bool CopyRange(int in, off_t inOffset, int out, off_t outOffset, int64_t count,
               const std::function<void(int64_t)>& step) {
  if (count <= 0) return true;
  int64_t done = 0;
  // A whole-file clone shares the blocks (copy-on-write file systems).
  if (inOffset == 0 && outOffset == 0) {
    struct stat source {};
    if (fstat(in, &source) == 0 && source.st_size == count && ioctl(out, FICLONE, in) == 0) {
      if (step) step(count);
      return true;
    }
  }
  bool kernel = true, sendfileToo = true;
  while (done < count) {
    const size_t want = static_cast<size_t>(std::min(count - done, kKernelPiece));
    ssize_t n = -1;
    if (kernel) {
      loff_t from = inOffset + done, to = outOffset + done;
      n = copy_file_range(in, &from, out, &to, want, 0);
      if (n < 0 && errno != EINTR && NotOffered(errno) && done == 0) kernel = false;
      else if (n < 0 && errno != EINTR) return false;
      if (n < 0) continue;
    } else if (sendfileToo) {
      off_t from = inOffset + done;
      if (lseek(out, outOffset + done, SEEK_SET) < 0) return false;
      n = sendfile(out, in, &from, want);
      if (n < 0 && errno != EINTR && NotOffered(errno) && done == 0) sendfileToo = false;
      else if (n < 0 && errno != EINTR) return false;
      if (n < 0) continue;
    } else {
      static thread_local std::unique_ptr<uint8_t[]> buffer;
      if (!buffer) buffer.reset(new (std::nothrow) uint8_t[kBufferPiece]);
      if (!buffer) {
        errno = ENOMEM;
        return false;
      }
      size_t got = 0;
      const size_t piece = std::min(want, kBufferPiece);
      if (!ReadAt(in, buffer.get(), piece, inOffset + done, got)) return false;
      if (got > 0 && !WriteAt(out, buffer.get(), got, outOffset + done)) return false;
      n = static_cast<ssize_t>(got);
    }
    if (n == 0) {
      errno = EIO;  // the source ended early
      return false;
    }
    done += n;
    if (step) step(done);
  }
  return true;
}

OpenResult OpenForReading(const std::string& path, int& fd, struct stat& info) {
  fd = -1;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? OpenResult::kMissing
                                                                                 : OpenResult::kError;
  if (!S_ISREG(info.st_mode)) return OpenResult::kNotRegular;
  // O_NONBLOCK: should a FIFO take the file's place in between, the open still returns.
  fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? OpenResult::kMissing : OpenResult::kError;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool regular = S_ISREG(info.st_mode);
    close(fd);
    fd = -1;
    return regular ? OpenResult::kError : OpenResult::kNotRegular;
  }
  return OpenResult::kOk;
}

}  // namespace dravent
