// Places where every write fails, for tables of writers: names that lead to /dev/full, a tmpfs
// filled to its last byte, one without a free inode, and a read-only one. A place is made around
// the files a test puts there first; after the writer has run, Changes() tells what is no longer
// as it was (a file cut or replaced, a temporary or a new file left behind).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "common/testing/fault_injection.h"

namespace suite::testing {

enum class WriteFault { kDevFull, kDiskFull, kNoInodes, kReadOnly };

inline constexpr WriteFault kWriteFaults[] = {WriteFault::kDevFull, WriteFault::kDiskFull,
                                              WriteFault::kNoInodes, WriteFault::kReadOnly};

inline const char* FaultName(WriteFault fault) {
  switch (fault) {
    case WriteFault::kDevFull: return "/dev/full";
    case WriteFault::kDiskFull: return "full disk";
    case WriteFault::kNoInodes: return "no free inode";
    case WriteFault::kReadOnly: return "read-only file system";
  }
  return "?";
}

// A name fit for a test: "DevFull", "DiskFull", "NoInodes", "ReadOnly".
inline std::string FaultId(WriteFault fault) {
  switch (fault) {
    case WriteFault::kDevFull: return "DevFull";
    case WriteFault::kDiskFull: return "DiskFull";
    case WriteFault::kNoInodes: return "NoInodes";
    case WriteFault::kReadOnly: return "ReadOnly";
  }
  return "Unknown";
}

class FaultyFolder {
 public:
  using Files = std::map<std::string, std::string>;  // name -> bytes

  // `targets` are the files the writer replaces: with kDevFull each is a link to /dev/full,
  // otherwise an old file with its bytes. `inputs` are plain files the writer may read.
  FaultyFolder(WriteFault fault, Files targets, Files inputs = {})
      : fault_(fault), targets_(std::move(targets)), inputs_(std::move(inputs)) {
    if (fault_ == WriteFault::kDevFull) {
      ok_ = !scratch_.path().empty() && ::access("/dev/full", W_OK) == 0;
      path_ = scratch_.path();
    } else {
      fs_ = std::make_unique<TinyFileSystem>(fault_ == WriteFault::kNoInodes
                                                 ? "size=1m,nr_inodes=" + std::to_string(targets_.size() + inputs_.size() + 8)
                                                 : std::string("size=256k"));
      ok_ = fs_->ok();
      path_ = fs_->path();
    }
    if (!ok_) return;
    for (const auto& [name, bytes] : inputs_) WriteWholeFile(*this / name, bytes);
    for (const auto& [name, bytes] : targets_) {
      if (fault_ == WriteFault::kDevFull)
        std::filesystem::create_symlink("/dev/full", *this / name);
      else
        WriteWholeFile(*this / name, bytes);
    }
    switch (fault_) {
      case WriteFault::kDiskFull: FillSpace(); break;
      case WriteFault::kNoInodes: FillInodes(); break;
      case WriteFault::kReadOnly: ok_ = fs_->SetReadOnly(true); break;
      case WriteFault::kDevFull: break;
    }
  }
  ~FaultyFolder() {
    if (fs_ && fault_ == WriteFault::kReadOnly) fs_->SetReadOnly(false);
  }

  // False where this process may not mount a tmpfs (the test skips).
  bool ok() const { return ok_; }
  WriteFault fault() const { return fault_; }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // "" when every file is as it was put there and nothing else is in the folder.
  std::string Changes() const {
    std::string changes;
    auto note = [&changes](const std::string& what) { changes += (changes.empty() ? "" : "; ") + what; };
    for (const auto& [name, bytes] : inputs_)
      if (ReadWholeFile(*this / name) != bytes) note(name + " changed");
    for (const auto& [name, bytes] : targets_) {
      std::error_code ec;
      if (fault_ == WriteFault::kDevFull) {
        if (!std::filesystem::is_symlink(*this / name, ec) || std::filesystem::read_symlink(*this / name, ec) != "/dev/full")
          note(name + " is no longer the link to /dev/full");
      } else if (!std::filesystem::is_regular_file(*this / name, ec)) {
        note(name + " is gone");
      } else {
        const std::string now = ReadWholeFile(*this / name);
        if (now != bytes)
          note(name + " holds " + std::to_string(now.size()) + " bytes, not its old " + std::to_string(bytes.size()));
      }
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kFiller, 0) != 0 && !targets_.count(name) && !inputs_.count(name)) note(name + " left behind");
    }
    return changes;
  }

 private:
  static constexpr const char* kFiller = ".fault-filler-";

  // One file grows until the file system has no byte left.
  void FillSpace() {
    const int fd = ::open((*this / (std::string(kFiller) + "0")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
  }

  // Empty files take every inode that is left.
  void FillInodes() {
    for (int k = 0; k < 1000; ++k) {
      const int fd = ::open((*this / (kFiller + std::to_string(k))).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return;
      ::close(fd);
    }
  }

  WriteFault fault_;
  Files targets_;
  Files inputs_;
  ScratchFolder scratch_;
  std::unique_ptr<TinyFileSystem> fs_;
  std::string path_;
  bool ok_ = false;
};

}  // namespace suite::testing
