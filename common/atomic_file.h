// Writing a file so that its path holds either the old contents or the new, whole, at every
// moment: the bytes go to a temporary file beside the target, which is flushed, synced and
// renamed over it. A failed or abandoned write removes the temporary and leaves the old file.
//
// A symbolic link is followed to its target, which is replaced the same way (the link stays a
// link). An existing file keeps its mode, and its owner and group where the user may set them.
// A write-protected file or a folder is refused. A device or FIFO (/dev/null, /dev/full,
// /dev/stdout) is written straight through, since there is no old file to keep.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace suite {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Prepares the write of `path`; false (with Error()) when it cannot be written.
  bool Open(const std::string& path);
  // The stream to write to; null before a successful Open.
  std::FILE* Stream() const { return stream_; }
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Flushes, syncs and renames the temporary over the target. False (with Error()) when any
  // step failed, a write before it included; the old file is then untouched.
  bool Commit();
  // Drops the temporary; the target stays as it was.
  void Abandon();

  const std::string& Error() const { return error_; }
  // The system's error number behind Error() (EACCES for a write-protected file, 0 where none).
  int ErrorNumber() const { return error_number_; }
  // The temporary's descriptor, for writers that copy with the kernel's help; -1 before Open.
  // Write through it or through Stream(), not both.
  int Descriptor() const { return stream_ != nullptr ? ::fileno(stream_) : -1; }
  // Where the bytes go until Commit (the target itself for a device).
  const std::string& TemporaryPath() const { return temp_; }
  // The file that Commit replaces (a link's target).
  const std::string& TargetPath() const { return target_; }

 private:
  bool Fail(const std::string& what, int err);

  std::FILE* stream_ = nullptr;
  std::string target_;
  std::string temp_;
  std::string error_;
  int error_number_ = 0;
  bool direct_ = false;  // a device or FIFO: no temporary, no rename
  bool failed_ = false;
};

// Writes `size` bytes as the whole new contents of `path`. On failure `error` (when given)
// says why and the old file is untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error = nullptr);
inline bool WriteFileAtomically(const std::string& path, std::string_view text,
                                std::string* error = nullptr) {
  return WriteFileAtomically(path, text.data(), text.size(), error);
}

// The name of a temporary that AtomicFile makes for `target`: ".NAME.~XXXXXX.tmp" beside it
// (NAME cut short where the whole would pass the file-name limit).
// A temporary left by a killed process matches IsTemporaryFor(target, name).
bool IsTemporaryFor(const std::string& target, const std::string& file_name);
// Removes temporaries for `target` left by killed writers; returns how many were removed.
int RemoveStaleTemporaries(const std::string& target);

}  // namespace suite
