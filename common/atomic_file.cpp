// Temporary-and-rename writer with its rewrite in place; see atomic_file.h. A replaced file's
// path holds the old contents or the new, whole; during a rewrite in place it holds a
// part-written file until the rewrite ends, with the whole old contents in the copy beside it.
// Every temporary and every copy of old contents holds an flock while it is in use, so a cleaner
// passes it by; the file being replaced holds another from the first look to its replacement.
// Where the file system gives no locks at all, a cleaner cannot take one either and passes
// everything by. Every call that makes, locks, looks at, modes or removes a file has its result
// looked at; what cannot be undone is told (Error, StrayCopy, a Written that matches nothing).
#include "common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <thread>

namespace suite {
namespace {

bool g_named_temporaries = false;
int g_fail_rename = 0, g_fail_stat_written = 0, g_fail_unlink = 0;  // FailWriterCalls

constexpr std::size_t kNameMax = 255;
constexpr int kTagRandom = 6, kTagCheck = 4;
constexpr int kMaxCopies = 99;  // ".before-save", "-2" ... "-99"
const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char kCopyEnd[] = ".before-save";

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

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// NAME of `path`, cut so that `around` more bytes still fit a file name.
std::string NameCut(const std::string& path, std::size_t around) {
  std::string name = NameOf(path);
  if (name.size() > kNameMax - around) name.resize(kNameMax - around);
  return name;
}

uint32_t Fnv(std::string_view text, uint32_t hash = 2166136261u) {
  for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// ".NAME.~" of the named temporaries for `target`; RRRRRRCCCC.tmp follows.
std::string TemporaryPrefix(const std::string& target) {
  return "." + NameCut(target, 1 + 2 + kTagRandom + kTagCheck + 4) + ".~";
}

// The check of a tag: what tells a temporary of ours from a file that only looks like one.
std::string TagCheck(const std::string& prefix, std::string_view random) {
  uint32_t hash = Fnv(random, Fnv(prefix, Fnv("suite temporary")));
  std::string check;
  for (int i = 0; i < kTagCheck; ++i, hash /= 36) check += kDigits[hash % 36];
  return check;
}

std::string TemporaryName(const std::string& target) {
  static std::mt19937 generator{std::random_device{}()};
  const std::string prefix = TemporaryPrefix(target);
  std::string random;
  for (int i = 0; i < kTagRandom; ++i) random += kDigits[generator() % 36];
  return prefix + random + TagCheck(prefix, random) + ".tmp";
}

// The name of copy n (from 1) of the old contents of `target`: beside it, or in another
// folder, where the name also carries the target's folder.
std::string CopyName(const std::string& target, const std::string& target_folder, bool beside, int n) {
  const std::string number = n > 1 ? "-" + std::to_string(n) : "";
  if (beside) return "." + NameCut(target, 1 + sizeof kCopyEnd - 1 + 3) + kCopyEnd + number;
  char folder_tag[16];
  std::snprintf(folder_tag, sizeof folder_tag, ".%08x", Fnv(target_folder));
  return "." + NameCut(target, 1 + 9 + sizeof kCopyEnd - 1 + 3) + folder_tag + kCopyEnd + number;
}

// The target's folder as an absolute path without links: what a copy elsewhere is named by.
std::string RealFolder(const std::string& target) {
  char resolved[PATH_MAX];
  return ::realpath(FolderOf(target).c_str(), resolved) != nullptr ? std::string(resolved) : FolderOf(target);
}

std::string SpareFolder(const std::string& given) {
  if (!given.empty()) return given;
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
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

// A folder sync is the last step of a rename or removal that has happened already; where it
// fails, the change reaches the disk in the file system's own time, and either file is whole.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool Unsupported(int err) { return err == EISDIR || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS; }

int Rename(const std::string& from, const std::string& to) {
  if (g_fail_rename != 0) return errno = g_fail_rename, -1;
  return ::rename(from.c_str(), to.c_str());
}

int Unlink(const std::string& path) {
  if (g_fail_unlink != 0) return errno = g_fail_unlink, -1;
  return ::unlink(path.c_str());
}

// Whether a name given in `folder` could not be removed again (an append-only or immutable
// folder); false where the folder's flags cannot be read.
bool FolderKeepsNames(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Takes an exclusive flock without waiting: true when it is held, or when locks are not to be
// had here at all; false with errno EWOULDBLOCK when someone else holds one.
bool LockNow(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
}

// A new temporary in `folder`, locked: unnamed where the file system allows (name stays
// empty), else under a temporary name for `target`, unless `unnamed_only`. -1 with err set on
// failure.
int MakeTemporary(const std::string& folder, const std::string& target, mode_t mode, int access,
                  bool unnamed_only, std::string& name, int& err) {
  name.clear();
  // An unnamed file is named through /proc, or by the privileged without it.
  static const bool can_name = ::access("/proc/self/fd", F_OK) == 0 || ::geteuid() == 0;
  if (!g_named_temporaries && can_name) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | access | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (LockNow(fd)) return fd;
      err = errno;
      ::close(fd);
      return -1;
    }
    if (!Unsupported(errno)) {
      err = errno;
      return -1;
    }
  }
  if (unnamed_only) {
    err = EPERM;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = Join(folder, TemporaryName(target));
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | access | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      err = errno;
      name.clear();
      return -1;
    }
    if (LockNow(fd)) return fd;
    // A cleaner took it between its making and the lock, and removes it: another name.
    ::close(fd);
  }
  err = EEXIST;
  name.clear();
  return -1;
}

// Gives an unnamed temporary the name `name`; false with err (EEXIST when the name is taken).
bool LinkUnnamed(int fd, const std::string& name, int& err) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  err = errno;
  if (err == EEXIST) return false;
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) err = EEXIST;
  return false;
}

// Gives an unnamed temporary a temporary name beside `target`.
bool NameTemporary(int fd, const std::string& folder, const std::string& target, std::string& name, int& err) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = Join(folder, TemporaryName(target));
    if (LinkUnnamed(fd, name, err)) return true;
    if (err != EEXIST) break;
  }
  name.clear();
  return false;
}

// The whole of `in` from its start into `out` at its start; false with errno set.
bool CopyAll(int in, int out) {
  if (::ioctl(out, FICLONE, in) == 0) return true;
  loff_t from = 0, to = 0;
  bool kernel = true;
  for (;;) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, &from, out, &to, 16 << 20, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (from != 0 || !(Unsupported(errno) || errno == EXDEV || errno == EBADF || errno == EPERM)) return false;
      kernel = false;
    }
    static constexpr std::size_t kPiece = 1 << 20;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPiece]);
    if (!buffer) {
      errno = ENOMEM;
      return false;
    }
    for (;;) {
      const ssize_t got = ::pread(in, buffer.get(), kPiece, from);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) return true;
      for (ssize_t done = 0; done < got;) {
        const ssize_t n = ::pwrite(out, buffer.get() + done, static_cast<std::size_t>(got - done), to + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          if (n == 0) errno = ENOSPC;
          return false;
        }
        done += n;
      }
      from += got;
      to += got;
    }
  }
}

// Reads a list or a value of extended attributes into `out`; `call` takes a buffer and its size.
template <typename Call>
bool ReadSized(Call call, std::string& out, int& err) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) {
      err = errno;
      return false;
    }
    out.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) {
      err = errno;
      return false;
    }
  }
  err = ERANGE;
  return false;
}

std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// Every extended attribute of the file at `path` (none where the file system keeps none).
bool ReadAttributes(const std::string& path, std::vector<std::pair<std::string, std::string>>& attributes, int& err) {
  attributes.clear();
  std::string list;
  if (!ReadSized([&](char* b, std::size_t n) { return ::listxattr(path.c_str(), b, n); }, list, err))
    return err == ENOTSUP;
  for (const std::string& name : SplitNames(list)) {
    std::string value;
    if (!ReadSized([&](char* b, std::size_t n) { return ::getxattr(path.c_str(), name.c_str(), b, n); }, value, err)) {
      if (err == ENODATA) continue;  // removed meanwhile
      return false;
    }
    attributes.emplace_back(name, std::move(value));
  }
  return true;
}

// Gives the file behind `fd` the owner, group, extended attributes and mode of the old file,
// and no attribute the old file lacks (such as an ACL taken from the folder); false with err
// where one of them cannot be given.
bool GiveMetadata(int fd, const struct stat& old, const std::vector<std::pair<std::string, std::string>>& attributes,
                  int& err) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return err = errno, false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return err = errno, false;
  for (const auto& [name, value] : attributes)
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return err = errno, false;
  std::string list;
  if (ReadSized([&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); }, list, err)) {
    for (const std::string& name : SplitNames(list)) {
      const bool kept = std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; });
      if (!kept && ::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) return err = errno, false;
    }
  } else if (err != ENOTSUP) {
    return false;
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) return err = errno, false;
  if (::fstat(fd, &now) != 0) return err = errno, false;
  if ((now.st_mode & 07777) != (old.st_mode & 07777)) return err = EPERM, false;
  return true;
}

}  // namespace

void UseNamedTemporaries(bool named) { g_named_temporaries = named; }

void FailWriterCalls(WriterCall call, int err) {
  switch (call) {
    case WriterCall::kRename: g_fail_rename = err; break;
    case WriterCall::kStatWritten: g_fail_stat_written = err; break;
    case WriterCall::kUnlink: g_fail_unlink = err; break;
  }
}

bool SameFileState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Fail(const std::string& what, int err) {
  failed_ = true;
  if (error_.empty()) {
    error_ = what + (err != 0 ? std::string(": ") + std::strerror(err) : "");
    error_number_ = err;
  }
  return false;
}

void AtomicFile::CloseAll() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (backup_fd_ >= 0) ::close(backup_fd_);
  backup_fd_ = -1;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

bool AtomicFile::LockTarget(int& err) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, options_.lock_wait_ms));
  for (;;) {
    exists_ = ::stat(target_.c_str(), &old_) == 0;
    if (!exists_) {
      err = errno;
      old_ = {};
      return err == ENOENT;
    }
    if (!S_ISREG(old_.st_mode)) return true;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(target_.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == EACCES) fd = ::open(target_.c_str(), O_WRONLY | flags);
    if (fd < 0) {
      err = errno;
      if (err == ENOENT && Clock::now() < deadline) continue;  // gone meanwhile: look again
      return err == EACCES;  // a file the user may neither read nor write is refused later
    }
    bool held = LockNow(fd);
    while (!held && Clock::now() < deadline) {
      // Another writer is saving it: wait for it to finish.
      if (options_.waiting) options_.waiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      held = LockNow(fd);
    }
    struct stat locked {}, named {};
    if (!held || ::fstat(fd, &locked) != 0) {
      err = held ? errno : EWOULDBLOCK;
      ::close(fd);
      return false;
    }
    if (::stat(target_.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
      old_ = locked;
      lock_fd_ = fd;
      return true;
    }
    // Replaced while this writer waited: the file that is there now is the one to lock.
    ::close(fd);
    if (Clock::now() >= deadline) {
      err = EWOULDBLOCK;
      return false;
    }
  }
}

bool AtomicFile::LookAgain(int& err) {
  struct stat now {};
  const bool there = ::stat(target_.c_str(), &now) == 0;
  if (!there && errno != ENOENT) {
    err = errno;
    return false;
  }
  const bool present = exists_ && old_.st_ino != 0;
  if (there == present && (!there || SameFileState(now, old_))) return true;
  if (options_.confirm && !options_.confirm(there ? &now : nullptr)) {
    err = ECANCELED;
    return false;
  }
  if (!there) {
    old_ = {};
    return true;
  }
  // Another file in its place: what it has besides its bytes is what the new one keeps.
  if (exists_ && (now.st_dev != old_.st_dev || now.st_ino != old_.st_ino) && !ReadAttributes(target_, attributes_, err))
    return false;
  old_ = now;
  return true;
}

bool AtomicFile::Open(const std::string& path, const Options& options) {
  Abandon();
  error_.clear();
  error_number_ = 0;
  failed_ = false;
  backup_.clear();
  stray_.clear();
  attributes_.clear();
  written_ = {};
  options_ = options;
  new_file_mode_ = options.new_file_mode;
  int err = 0;
  if (path.empty()) return Fail("no file name given", 0);
  if (!ResolveLinks(path, target_, err)) return Fail("cannot follow the link " + path, err);
  if (!LockTarget(err)) {
    return Fail(err == EWOULDBLOCK ? "another program keeps " + path + " locked" : "cannot write " + path, err);
  }
  if (!OpenLocked(path)) {
    Abandon();
    return false;
  }
  return true;
}

bool AtomicFile::OpenLocked(const std::string& path) {
  int err = 0;
  if (exists_ && S_ISDIR(old_.st_mode)) return Fail(path + " is a folder", 0);
  if (exists_ && !S_ISREG(old_.st_mode)) {
    // A device or FIFO has no contents to keep: write straight through.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return Fail("cannot write " + path, errno);
    way_ = Way::kDirect;
    temp_ = target_;
  } else {
    if (exists_ && ::access(target_.c_str(), W_OK) != 0) {
      const int e = errno;
      Fail(path + " is write-protected", e == EACCES ? 0 : e);
      error_number_ = e;
      return false;
    }
    if (exists_ && ::geteuid() == 0 && (old_.st_mode & 0222) == 0) {
      Fail(path + " is write-protected", 0);
      error_number_ = EACCES;
      return false;
    }
    if (options_.confirm && !options_.confirm(exists_ ? &old_ : nullptr)) return Fail(path + " was left as it is", ECANCELED);
    RemoveStaleTemporaries(target_);
    const std::string folder = FolderOf(target_);
    // Where no name could be removed again, no temporary is named: a new file takes its name
    // straight from an unnamed one, an old one is rewritten in place.
    const bool keeps_names = FolderKeepsNames(folder);
    // A rename would split hard links; a file whose attributes cannot be read cannot keep them.
    bool in_place = exists_ && (keeps_names || old_.st_nlink > 1 || !ReadAttributes(target_, attributes_, err));
    if (!in_place) {
      std::string name;
      fd_ = MakeTemporary(folder, target_, exists_ ? 0600 : 0666, O_RDWR, keeps_names, name, err);
      // A folder the user may not write: the file itself may still be written.
      if (fd_ < 0 && !(exists_ && (err == EACCES || err == EPERM)))
        return Fail("cannot create a file beside " + path, err);
      in_place = fd_ < 0;
      temp_ = name;
      way_ = in_place ? Way::kNone : Way::kReplace;
    }
    if (!in_place && exists_ && !GiveMetadata(fd_, old_, attributes_, err)) {
      // An owner, group or attribute the user cannot give: rewrite in place.
      DropTemporary();
      in_place = true;
    }
    if (in_place && !OpenInPlace()) return false;
    if (!exists_ && new_file_mode_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(new_file_mode_) & 07777) != 0)
      return Fail("cannot write " + path, errno);
  }
  const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  stream_ = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
  if (stream_ == nullptr) {
    const int e = errno;
    if (copy >= 0) ::close(copy);
    return Fail("cannot write " + path, e);
  }
  return true;
}

void AtomicFile::RemoveTemporary(const std::string& name) {
  // One that cannot be removed stays for the cleaner, which knows it by its tag; a failure
  // being told says so.
  if (!name.empty() && Unlink(name) != 0 && errno != ENOENT && !error_.empty())
    error_ += "; the temporary " + name + " could not be removed";
}

void AtomicFile::DropTemporary() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  RemoveTemporary(temp_);
  temp_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  way_ = Way::kNone;
}

// The old contents are copied beside the file (or into the spare folder), synced and named,
// and the file is looked at again, before its first byte is written; the copy stays locked
// while the save runs.
bool AtomicFile::BeginInPlace() {
  struct stat now {};
  for (bool replaced = false;; replaced = true) {
    fd_ = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return Fail("cannot write " + target_, errno);
    if (::fstat(fd_, &now) != 0) return Fail("cannot write " + target_, errno);
    if (!S_ISREG(now.st_mode)) return Fail(target_ + " was replaced while it was being saved", EAGAIN);
    if (now.st_ino == old_.st_ino && now.st_dev == old_.st_dev) break;
    // Another file took its place since the last look: if it is to be overwritten, it is the
    // one to lock.
    ::close(fd_);
    fd_ = -1;
    if (replaced) return Fail(target_ + " was replaced while it was being saved", EAGAIN);
    if (options_.confirm && !options_.confirm(&now)) return Fail(target_ + " was left as it is", ECANCELED);
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
    int err = 0;
    if (!LockTarget(err) || !exists_) return Fail("cannot write " + target_, err != 0 ? err : EAGAIN);
    if (!SameFileState(now, old_)) return Fail(target_ + " was replaced while it was being saved", EAGAIN);
  }
  for (int attempt = 0;; ++attempt) {
    int err = 0;
    if (!MakeBackup(err)) return Fail("cannot keep a copy of " + target_ + " while it is rewritten", err);
    if (::fstat(fd_, &now) != 0) {
      err = errno;
      DropBackup();
      return Fail("cannot write " + target_, err);
    }
    if (SameFileState(now, old_)) return true;
    // Changed since it was last looked at, perhaps while it was copied: a new copy, if wanted.
    DropBackup();
    if (attempt == 3) return Fail(target_ + " keeps changing while it is being saved", EAGAIN);
    if (options_.confirm && !options_.confirm(&now)) return Fail(target_ + " was left as it is", ECANCELED);
    old_ = now;
  }
}

bool AtomicFile::MakeBackup(int& err) {
  const std::string own_folder = FolderOf(target_);
  const std::string real_folder = RealFolder(target_);
  err = EPERM;
  for (const bool beside : {true, false}) {
    const std::string folder = beside ? own_folder : SpareFolder(options_.spare_folder);
    // A copy whose name could not be removed again is not made there.
    if (FolderKeepsNames(folder)) continue;
    std::string temp;
    backup_fd_ = MakeTemporary(folder, target_, 0600, O_RDWR, false, temp, err);
    if (backup_fd_ < 0) {
      if (beside && (err == EACCES || err == EPERM || err == EROFS)) continue;
      return false;
    }
    bool ok = CopyAll(fd_, backup_fd_) && ::fsync(backup_fd_) == 0;
    if (!ok) err = errno;
    for (int n = 1; ok && n <= kMaxCopies; ++n) {
      backup_ = Join(folder, CopyName(target_, real_folder, beside, n));
      bool named;
      if (temp.empty()) {
        named = LinkUnnamed(backup_fd_, backup_, err);
      } else {
        named = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, backup_.c_str(), RENAME_NOREPLACE) == 0;
        err = errno;
        if (!named && Unsupported(err)) {
          named = ::link(temp.c_str(), backup_.c_str()) == 0;
          err = errno;
          // Where the temporary name cannot go, it is one more copy of the old contents.
          if (named && Unlink(temp) != 0) stray_ = temp;
        }
      }
      if (named) break;
      backup_.clear();
      if (err != EEXIST) ok = false;
    }
    if (ok && backup_.empty()) ok = false, err = EEXIST;
    if (!ok) {
      RemoveTemporary(temp);
      ::close(backup_fd_);
      backup_fd_ = -1;
      return false;
    }
    SyncFolder(folder);
    return true;
  }
  return false;
}

void AtomicFile::DropBackup() {
  // Removed while still locked, so that nobody takes it for a leftover meanwhile.
  if (!backup_.empty()) {
    if (Unlink(backup_) == 0) SyncFolder(FolderOf(backup_));
    else stray_ = backup_;
  }
  backup_.clear();
  if (backup_fd_ >= 0) ::close(backup_fd_);
  backup_fd_ = -1;
}

bool AtomicFile::OpenInPlace() {
  if (!BeginInPlace()) {
    DropBackup();
    return false;
  }
  if (::ftruncate(fd_, 0) != 0) {
    const int err = errno;
    DropBackup();
    return Fail("cannot write " + target_, err);
  }
  way_ = Way::kInPlace;
  temp_ = target_;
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
  // The stream is closed first, so that nothing it still holds reaches the file afterwards.
  if (std::fclose(stream_) != 0 && ok) ok = false, err = errno;
  stream_ = nullptr;
  if (!ok) {
    Fail("cannot write " + target_, err);
    Abandon();
    return false;
  }
  switch (way_) {
    case Way::kReplace: return CommitReplace();
    case Way::kInPlace: return CommitInPlace();
    case Way::kDirect: CloseAll(); way_ = Way::kNone; temp_.clear(); return true;
    case Way::kNone: break;
  }
  return Fail("file not open", 0);
}

void AtomicFile::RecordWritten() {
  if (g_fail_stat_written == 0 && ::fstat(fd_, &written_) == 0) return;
  // Its name then, as it stands under the lock; else nothing that could match a later look.
  if (g_fail_stat_written == 0 && ::stat(target_.c_str(), &written_) == 0) return;
  written_ = {};
}

bool AtomicFile::CommitReplace() {
  int err = 0;
  // The last look before the file is replaced.
  bool ok = LookAgain(err);
  const bool replaces = ok && old_.st_ino != 0;
  // A write may have cleared set-id bits or a capability: the metadata goes on last.
  if (ok && exists_ && replaces) ok = GiveMetadata(fd_, old_, attributes_, err);
  else if (ok && new_file_mode_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(new_file_mode_) & 07777) != 0) ok = false, err = errno;
  if (ok && ::fsync(fd_) != 0) ok = false, err = errno;
  const std::string folder = FolderOf(target_);
  bool placed = false, in_place = replaces && old_.st_nlink > 1;
  if (ok && !replaces && temp_.empty()) {
    // No file there: the unnamed temporary takes the name itself, never over one that came meanwhile.
    placed = LinkUnnamed(fd_, target_, err);
    if (!placed && err == EEXIST) ok = LookAgain(err) && !FolderKeepsNames(folder);
    else if (!placed) ok = false;
    if (!ok && err == 0) err = EPERM;
  }
  if (ok && !placed && !in_place) {
    if (temp_.empty() && !NameTemporary(fd_, folder, target_, temp_, err)) ok = false;
    else if (Rename(temp_, target_) != 0) {
      err = errno;
      // A file that is a mount point cannot be renamed over: it is rewritten in place.
      in_place = replaces && (err == EBUSY || err == EXDEV);
      ok = in_place;
    }
  }
  if (ok && in_place) return ReplaceInPlace();
  if (!ok) {
    Fail(err == ECANCELED ? target_ + " was left as it is" : "cannot write " + target_, err);
    Abandon();
    return false;
  }
  SyncFolder(folder);
  RecordWritten();
  temp_.clear();
  CloseAll();
  way_ = Way::kNone;
  return true;
}

bool AtomicFile::ReplaceInPlace() {
  // The temporary holds the whole new contents; its name is not needed any more.
  const int source = fd_;
  fd_ = -1;
  const std::string name = temp_;
  temp_.clear();
  way_ = Way::kNone;
  RemoveTemporary(name);
  bool ok = BeginInPlace();
  if (ok) {
    way_ = Way::kInPlace;
    temp_ = target_;
    ok = ::ftruncate(fd_, 0) == 0 && CopyAll(source, fd_);
    if (!ok) Fail("cannot write " + target_, errno);
  } else {
    DropBackup();
  }
  ::close(source);
  if (!ok) {
    Abandon();
    return false;
  }
  return CommitInPlace();
}

bool AtomicFile::CommitInPlace() {
  int err = 0;
  struct stat now {};
  bool ok = ::fstat(fd_, &now) == 0;
  if (!ok) err = errno;
  // A write clears set-id bits; they go back where the user may (the owner or root).
  if (ok && (now.st_mode & 07777) != (old_.st_mode & 07777) && ::fchmod(fd_, old_.st_mode & 07777) != 0 &&
      !(errno == EPERM && now.st_uid != ::geteuid()))
    ok = false, err = errno;
  if (ok && ::fsync(fd_) != 0) ok = false, err = errno;
  if (!ok) {
    Fail("cannot write " + target_, err);
    Abandon();
    return false;
  }
  RecordWritten();
  DropBackup();
  temp_.clear();
  CloseAll();
  way_ = Way::kNone;
  return true;
}

bool AtomicFile::RestoreFromBackup() {
  const bool ok = ::ftruncate(fd_, 0) == 0 && CopyAll(backup_fd_, fd_) && ::fsync(fd_) == 0;
  if (ok) DropBackup();
  return ok;
}

void AtomicFile::Abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  switch (way_) {
    case Way::kReplace:
      DropTemporary();
      break;
    case Way::kInPlace:
      if (!RestoreFromBackup()) {
        if (error_.empty()) Fail("cannot write " + target_, errno);
        error_ += "; its old contents are kept in " + backup_;
      }
      break;
    case Way::kDirect:
    case Way::kNone:
      break;
  }
  CloseAll();
  temp_.clear();
  way_ = Way::kNone;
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
  const std::size_t tag = kTagRandom + kTagCheck;
  if (file_name.size() != prefix.size() + tag + 4 || file_name.compare(0, prefix.size(), prefix) != 0 ||
      file_name.compare(file_name.size() - 4, 4, ".tmp") != 0)
    return false;
  const std::string random = file_name.substr(prefix.size(), kTagRandom);
  return file_name.compare(prefix.size() + kTagRandom, kTagCheck, TagCheck(prefix, random)) == 0;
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
    const std::string full = Join(folder, name);
    const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, named {};
    // Only this user's regular file whose writer has gone (no lock held), still under its name.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(full.c_str(), &named) == 0 && named.st_ino == st.st_ino &&
        named.st_dev == st.st_dev && ::unlink(full.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

std::vector<std::string> FindLeftoverCopies(const std::string& path, const std::string& spare_folder) {
  std::vector<std::string> copies;
  std::string target;
  int err = 0;
  if (!ResolveLinks(path, target, err)) target = path;
  const std::string real_folder = RealFolder(target);
  for (const bool beside : {true, false}) {
    const std::string folder = beside ? FolderOf(target) : SpareFolder(spare_folder);
    for (int n = 1; n <= kMaxCopies; ++n) {
      const std::string copy = Join(folder, CopyName(target, real_folder, beside, n));
      const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      // Only this user's own copy with no other name, and none whose save still runs (locked).
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
          ::flock(fd, LOCK_SH | LOCK_NB) == 0)
        copies.push_back(copy);
      ::close(fd);
    }
  }
  return copies;
}

}  // namespace suite
