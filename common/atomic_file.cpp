// Temporary-and-rename writer; see atomic_file.h. A temporary holds an flock while it is being
// written, so a cleaner removes only those whose writer has gone.
#include "common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace suite {
namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.~" of the temporaries for `target`, NAME cut so that the whole
// temporary's name ("~XXXXXX.tmp" follows) still fits a file name's limit.
std::string TemporaryPrefix(const std::string& target) {
  constexpr std::size_t kNameMax = 255, kAround = 1 + 2 + 6 + 4;  // "." ".~" XXXXXX ".tmp"
  std::string name = NameOf(target);
  if (name.size() > kNameMax - kAround) name.resize(kNameMax - kAround);
  return "." + name + ".~";
}

// Follows a chain of links to the file they name (which need not exist yet).
bool ResolveLinks(const std::string& path, std::string& target, int& err) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
    if (n < 0) {
      err = errno;
      return false;
    }
    const std::string link(buf, static_cast<std::size_t>(n));
    target = (!link.empty() && link[0] == '/') ? link : FolderOf(target) + "/" + link;
  }
  err = ELOOP;
  return false;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Fail(const std::string& what, int err) {
  failed_ = true;
  if (error_.empty()) {
    error_ = what + (err != 0 ? std::string(": ") + std::strerror(err) : "");
    error_number_ = err;
  }
  return false;
}

bool AtomicFile::Open(const std::string& path) {
  Abandon();
  error_.clear();
  error_number_ = 0;
  failed_ = false;
  direct_ = false;
  int err = 0;
  if (path.empty()) return Fail("no file name given", 0);
  if (!ResolveLinks(path, target_, err)) return Fail("cannot follow the link " + path, err);

  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail("cannot write " + path, errno);
  if (exists && S_ISDIR(st.st_mode)) return Fail(path + " is a folder", 0);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or FIFO has no contents to keep: write straight through.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Fail("cannot write " + path, errno);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      ::close(fd);
      return Fail("cannot write " + path, errno);
    }
    direct_ = true;
    temp_ = target_;
    return true;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    const int e = errno;
    Fail(path + " is write-protected", e == EACCES ? 0 : e);
    error_number_ = e;
    return false;
  }
  if (exists && ::geteuid() == 0 && (st.st_mode & 0222) == 0) {
    Fail(path + " is write-protected", 0);
    error_number_ = EACCES;
    return false;
  }

  RemoveStaleTemporaries(target_);
  const std::string folder = FolderOf(target_);
  std::random_device rd;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string tag;
    for (int i = 0; i < 6; ++i) tag += kDigits[rd() % 36];
    temp_ = folder + "/" + TemporaryPrefix(target_) + tag + ".tmp";
    // 0666 less the umask for a new file; an existing file's mode is copied below.
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      const int e = errno;
      temp_.clear();
      return Fail("cannot create a file beside " + path, e);
    }
  }
  if (fd < 0) {
    temp_.clear();
    return Fail("cannot create a file beside " + path, EEXIST);
  }
  ::flock(fd, LOCK_EX | LOCK_NB);
  if (exists) {
    // The group where the user may set it, then the mode (chown may clear set-id bits).
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd, st.st_mode & 07777);
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return Fail("cannot write " + path, e);
  }
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (stream_ == nullptr) return Fail("file not open", 0);
  if (failed_) return false;
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) return Fail("cannot write " + target_, errno);
  return true;
}

bool AtomicFile::Commit() {
  if (stream_ == nullptr) return Fail("file not open", 0);
  bool ok = !failed_ && !std::ferror(stream_);
  int err = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok && std::fflush(stream_) != 0) ok = false, err = errno;
  if (ok && !direct_ && ::fsync(::fileno(stream_)) != 0) ok = false, err = errno;
  if (std::fclose(stream_) != 0 && ok) ok = false, err = errno;
  stream_ = nullptr;
  if (ok && !direct_) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      ok = false;
      err = errno;
    } else {
      SyncFolder(FolderOf(target_));
    }
  }
  if (!ok) {
    if (!direct_ && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    return Fail("cannot write " + target_, err);
  }
  temp_.clear();
  return true;
}

void AtomicFile::Abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!direct_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error) {
  AtomicFile file;
  const bool ok = file.Open(path) && file.Write(data, size) && file.Commit();
  if (!ok && error != nullptr) *error = file.Error();
  return ok;
}

bool IsTemporaryFor(const std::string& target, const std::string& file_name) {
  const std::string prefix = TemporaryPrefix(target);
  return file_name.size() == prefix.size() + 6 + 4 && file_name.compare(0, prefix.size(), prefix) == 0 &&
         file_name.compare(file_name.size() - 4, 4, ".tmp") == 0;
}

int RemoveStaleTemporaries(const std::string& path) {
  std::string target;
  int err = 0;
  if (!ResolveLinks(path, target, err)) return 0;
  const std::string folder = FolderOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryFor(target, name)) continue;
    const std::string full = folder + "/" + name;
    const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Only a regular file whose writer has gone (no lock held) is removed.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(full.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace suite
