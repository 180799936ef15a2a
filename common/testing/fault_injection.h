// Test support for writers: small or inode-starved file systems, a read-only folder, work run as
// an unprivileged user or killed part-way in a child process.
#pragma once

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace suite::testing {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A tmpfs of the given size in bytes and number of inodes (mount options as for mount(8)),
// mounted on a scratch folder; ok() is false where this process may not mount (tests skip).
class TinyFileSystem {
 public:
  explicit TinyFileSystem(const std::string& options) {
    if (folder_.path().empty()) return;
    mounted_ = ::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TinyFileSystem() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }
  // Makes the whole file system read-only (or writable again).
  bool SetReadOnly(bool read_only) {
    const unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
    return mounted_ && ::mount("tmpfs", folder_.path().c_str(), "tmpfs", flags, nullptr) == 0;
  }
  const std::string& path() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }

 private:
  ScratchFolder folder_;
  bool mounted_ = false;
};

// Runs `work` in a forked child (as the user `nobody` when unprivileged is set and this process
// is root) and returns its exit status, or 128 + the signal that ended it.
inline int RunInChild(const std::function<int()>& work, bool unprivileged = false) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    ::_exit(work());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `work` in a forked child and kills it with SIGKILL once `ready` holds (polled every
// millisecond, for at most ten seconds) or when the child ends by itself first.
// True when the child was killed rather than finishing.
inline bool KillChildWhen(const std::function<void()>& work, const std::function<bool()>& ready) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  bool killed = false;
  for (int i = 0; i < 10000; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    if (ready()) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    ::usleep(1000);
  }
  if (!killed) ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return killed;
}

}  // namespace suite::testing
