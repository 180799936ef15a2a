// Test support for a second writer of a file: a rewrite that hides itself the way copying tools
// do, a process that runs beside the test, and a pipe by which the two tell each other where
// they are.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace suite::testing {

// Rewrites the file in place with `bytes` and puts its old modification time back, as
// `cp --preserve=timestamps` or `rsync -t --inplace` onto it do; only its change time tells.
inline bool RewriteKeepingTime(const std::string& path, const std::string& bytes) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::futimens(fd, times) == 0;
  return ::close(fd) == 0 && ok;
}

// One byte at a time from one process to the other; Wait blocks until a byte comes (or the
// other end closes: then it gives 0).
class Signal {
 public:
  Signal() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Signal() {
    for (const int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  bool ok() const { return fds_[0] >= 0; }
  void Send(char what) {
    if (::write(fds_[1], &what, 1) != 1) std::perror("signal");
  }
  char Wait() {
    char what = 0;
    while (::read(fds_[0], &what, 1) < 0 && errno == EINTR) {
    }
    return what;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Work run in a forked child beside the test; Finish waits for it and gives its exit status (or
// 128 + the signal that ended it). A child still running when this goes is killed.
class Beside {
 public:
  explicit Beside(const std::function<int()>& work) {
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) ::_exit(work());
  }
  ~Beside() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  int Finish() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace suite::testing
