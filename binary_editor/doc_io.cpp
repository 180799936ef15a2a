// Reads, writes and copies of the document's files.
#include "binary_editor/doc_io.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/vfs.h>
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

// The test hook's verdict on one call; a failing call has errno set.
bool Injected(bool read) {
  IoFaultPlan& plan = IoFaults();
  if (plan.failAt <= 0 || (read && !plan.reads)) return false;
  ++plan.calls;
  if (plan.calls < plan.failAt || plan.failed >= plan.failCount) return false;
  ++plan.failed;
  errno = plan.error;
  return true;
}

}  // namespace

IoFaultPlan& IoFaults() {
  static IoFaultPlan plan;
  return plan;
}

bool ReadAt(int fd, uint8_t* out, size_t count, off_t offset, size_t& got) {
  got = 0;
  if (Injected(true)) return false;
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
  if (Injected(false)) {
    // As a disk that fills up part-way: the first half is written.
    const int err = errno;
    if (count > 1 && pwrite(fd, data, count / 2, offset) < 0) {}
    errno = err;
    return false;
  }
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

namespace {

// CopyRange, whose step may stop the copy: false from it fails the copy with errno as it set it.
bool CopyUntil(int in, off_t inOffset, int out, off_t outOffset, int64_t count,
               const std::function<bool(int64_t)>& step) {
  if (count <= 0) return true;
  int64_t done = 0;
  // A whole-file clone shares the blocks (copy-on-write file systems).
  if (inOffset == 0 && outOffset == 0) {
    struct stat source {};
    if (fstat(in, &source) == 0 && source.st_size == count && ioctl(out, FICLONE, in) == 0)
      return step(count);
  }
  bool kernel = true, sendfileToo = true;
  while (done < count) {
    if (Injected(false)) return false;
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
    if (!step(done)) return false;
  }
  return true;
}

}  // namespace

bool CopyRange(int in, off_t inOffset, int out, off_t outOffset, int64_t count,
               const std::function<void(int64_t)>& step) {
  return CopyUntil(in, inOffset, out, outOffset, count, [&](int64_t done) {
    if (step) step(done);
    return true;
  });
}

int64_t& WriteBehind() {
  static int64_t bytes = int64_t{64} << 20;
  return bytes;
}

bool CopyToDisk(int in, off_t inOffset, int out, off_t outOffset, int64_t count,
                const std::function<void(int64_t)>& step) {
  // started: the bytes sent on their way to disk; settled: those known to be there.
  int64_t started = 0, settled = 0;
  bool pace = true;
  return CopyUntil(in, inOffset, out, outOffset, count, [&](int64_t done) {
    if (pace && sync_file_range(out, outOffset + started, done - started, SYNC_FILE_RANGE_WRITE) != 0)
      pace = false;  // a pipe or device that has no pages to write
    started = done;
    const int64_t behind = WriteBehind();
    if (pace && started - settled > behind) {
      // Waiting takes the disk's error from a later sync: it is checked here.
      const int64_t upto = started - behind / 2;
      if (Injected(false) ||
          sync_file_range(out, outOffset + settled, upto - settled,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        return false;
      settled = upto;
    }
    if (step) step(done);
    return true;
  });
}

bool ReserveSpace(int fd, off_t size, off_t count) {
  if (count <= 0) return true;
  if (Injected(false)) return false;
  if (fallocate(fd, 0, size, count) == 0) return true;
  int err = errno;
  if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL) {
    // No reservation here: the zeros themselves take the space.
    static const uint8_t zeros[1 << 16] = {};
    err = 0;
    for (off_t at = size; at < size + count && err == 0;) {
      const size_t piece = static_cast<size_t>(std::min<off_t>(sizeof zeros, size + count - at));
      if (!WriteAt(fd, zeros, piece, at)) err = errno;
      at += static_cast<off_t>(piece);
    }
    if (err == 0) return true;
  }
  // What part of the space was had goes back.
  if (ftruncate(fd, size) != 0) {}
  errno = err;
  return false;
}

bool ResizeFile(int fd, off_t size) {
  if (Injected(false)) return false;
  return ftruncate(fd, size) == 0;
}

int CreateNewFile(const std::string& path) {
  if (Injected(false)) return -1;
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

bool IsPseudoFile(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
      return true;
    default:
      return false;
  }
}

bool CopyToEnd(int in, int out, int64_t limit, int64_t& total,
               const std::function<void(int64_t)>& step) {
  total = 0;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBufferPiece]);
  if (!buffer) {
    errno = ENOMEM;
    return false;
  }
  // Such files are read from their start in one sweep, as a reader of them expects.
  if (lseek(in, 0, SEEK_SET) < 0) return false;
  for (;;) {
    if (Injected(true)) return false;
    const ssize_t n = read(in, buffer.get(), kBufferPiece);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (total + n > limit) {
      errno = EFBIG;
      return false;
    }
    if (!WriteAt(out, buffer.get(), static_cast<size_t>(n), total)) return false;
    total += n;
    if (step) step(total);
  }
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
