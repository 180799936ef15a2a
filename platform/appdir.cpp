/*
 * Finds the folder of the running executable and a per-user state folder from the kernel, the
 * environment and the password database, and probes whether a folder can be written. Nothing is
 * created or remembered, so each call looks again.
 */
#include "platform/appdir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string AppDir() {
  std::vector<char> buf(4096);
  // readlink adds no terminating zero, so the string is built from the count it returns.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return ".";
  std::string path(buf.data(), static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/prog" the slash is at 0 and substr would give an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool FolderWritable(const std::string& dir) {
  struct stat st {};
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // access() reports a read-only file system (EROFS) to root as well.
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

namespace {

std::string Join(std::string dir, const std::string& name) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Root is turned into "" so that "/" and "x" join as "/x", not "//x".
  return (dir == "/" ? "" : dir) + "/" + name;
}

}  // namespace

std::string UserStateDir(const std::string& program) {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return Join(state, program);
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
    home = h;
  } else {
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (home.empty()) return "";
  return Join(Join(Join(home, ".local"), "state"), program);
}

}  // namespace platform
