// Writing a file so that none of its contents is ever lost, and so that the file keeps what it
// had besides its bytes. What holds at every moment: when the file is replaced (the usual way),
// its path holds either the old contents or the new, whole; when it is rewritten in place, its
// path holds a part-written file until the rewrite ends, with the whole old contents in a synced
// copy beside it (or in the spare folder).
//
// The usual way: the bytes go to an unnamed temporary in the target's folder (O_TMPFILE), which
// is given the old file's owner, group, extended attributes (its ACL among them) and mode, then
// flushed, synced, given a name and renamed over the target. A killed writer leaves nothing
// behind. Where the file system has no unnamed files, the temporary is named
// ".NAME.~XXXXXXXXXX.tmp" (a tag with a check, so that a cleaner removes only its own).
//
// Where a rename cannot keep what the file has (more than one hard link, an owner or group the
// user cannot give, an extended attribute that cannot be copied, a folder the user cannot write
// or whose names cannot be removed, such as an append-only one), or where the rename itself is
// refused (a file that is a mount point: EBUSY, EXDEV), the file is rewritten in place instead:
// first a synced copy of the old contents is made beside it as ".NAME.before-save" (in the spare
// folder where the file's own folder cannot take it), then the file is cut and rewritten and
// synced, then the copy is removed. A failure writes the old contents back from the copy; a
// killed writer leaves the copy, which FindLeftoverCopies names. No name is given in a folder
// where it could not be removed again.
//
// Another writer: from Open to the replacement the writer holds an flock on the file, so that a
// second writer of this kind waits for the first and then finds the file changed. The file is
// looked at (device, inode, size, modification and change time) when Open takes the lock, and
// again just before it is replaced (before the rename, or before the first byte of a rewrite in
// place is written); Options::confirm decides whether a changed file is overwritten. A rewrite
// that keeps the size and puts the old modification time back still changes the change time.
//
// A symbolic link is followed to its target (the link stays a link). A write-protected file or
// a folder is refused. A device or FIFO (/dev/null, /dev/full, /dev/stdout) is written straight
// through, since there is no old file to keep.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace suite {

class AtomicFile {
 public:
  struct Options {
    // Mode of the file when none exists yet (a file deleted since it was read gets back the
    // mode it had); -1: 0666 less the umask, as any new file.
    int new_file_mode = -1;
    // Where the copy of the old contents goes when the file's folder cannot be written;
    // "" = TMPDIR, else /tmp.
    std::string spare_folder;
    // How long Open waits for another writer's lock on the file before it gives up (EWOULDBLOCK).
    int lock_wait_ms = 5000;
    // Called about every 20 ms while Open waits for that lock, from the start of the wait.
    std::function<void()> waiting;
    // Called under the lock with the file as it then is (null when there is none): once when
    // Open first looks at it, and again whenever a later look, just before the file is
    // replaced, finds it changed since. False stops the write: the file is left as it is, and
    // Open or Commit fails with ECANCELED. None: every file is overwritten.
    std::function<bool(const struct stat* now)> confirm;
  };
  // How the new contents reach the file.
  enum class Way { kNone, kReplace, kInPlace, kDirect };

  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Prepares the write of `path`; false (with Error()) when it cannot be written.
  bool Open(const std::string& path) { return Open(path, Options{}); }
  bool Open(const std::string& path, const Options& options);
  // The stream to write to; null before a successful Open.
  std::FILE* Stream() const { return stream_; }
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Flushes and syncs the new contents and puts them in place. False (with Error()) when any
  // step failed, a write before it included; the old file is then as it was.
  bool Commit();
  // Drops what was written; the target stays as it was.
  void Abandon();

  const std::string& Error() const { return error_; }
  // The system's error number behind Error() (EACCES for a write-protected file, 0 where none).
  int ErrorNumber() const { return error_number_; }
  // The descriptor of the new contents, an empty file at the start, for writers that copy with
  // the kernel's help; -1 before Open. Write through it or through Stream(), not both.
  int Descriptor() const { return fd_; }
  Way way() const { return way_; }
  // The name of the temporary: "" while it has none; the target itself when the bytes go
  // straight into it (a device, or a rewrite in place).
  const std::string& TemporaryPath() const { return temp_; }
  // The file that Commit replaces (a link's target).
  const std::string& TargetPath() const { return target_; }
  // The copy of the old contents of a rewrite in place ("" otherwise). After a failed write
  // whose old contents could not be put back, it names where they are kept.
  const std::string& BackupPath() const { return backup_; }
  // After a successful Commit: the written file as it then stood (size, times, inode); all
  // zero when it could not be looked at, which matches no file.
  const struct stat& Written() const { return written_; }
  // A copy of the old contents that stays although the file is whole (its removal failed):
  // after a successful Commit, or after a failure whose old contents were written back.
  const std::string& StrayCopy() const { return stray_; }

 private:
  bool Fail(const std::string& what, int err);
  // Takes the lock on the target and looks at it (exists_, old_); false with err.
  bool LockTarget(int& err);
  // The rest of Open, with the lock held.
  bool OpenLocked(const std::string& path);
  // Looks at the file again before it is replaced: true when it is as old_ says or the caller
  // accepts it as it now is (old_ then says so); false with err.
  bool LookAgain(int& err);
  // Removes a named temporary by its name.
  void RemoveTemporary(const std::string& name);
  // Removes the temporary of a replace and closes it; the lock stays.
  void DropTemporary();
  // Opens the target for rewriting (fd_) and makes the synced copy of its old contents, the
  // file then being as old_ says; false after Fail.
  bool BeginInPlace();
  bool MakeBackup(int& err);
  // Removes the copy of the old contents; where it cannot be, it is named as stray.
  void DropBackup();
  bool OpenInPlace();
  bool CommitReplace();
  // The rename was refused: the whole new contents in the temporary go into the file in place.
  bool ReplaceInPlace();
  bool CommitInPlace();
  void RecordWritten();
  // Puts the old contents back from the copy; false when the copy has to stay.
  bool RestoreFromBackup();
  // Closes the stream and the descriptors; drops nothing else.
  void CloseAll();

  std::FILE* stream_ = nullptr;  // on a copy of fd_, so that its buffer can be dropped first
  int fd_ = -1;
  int backup_fd_ = -1;
  int lock_fd_ = -1;  // holds the flock on the target
  std::string target_;
  std::string temp_;
  std::string backup_;
  std::string error_;
  std::string stray_;
  Options options_;
  struct stat old_ {};  // the file as it was last looked at (and accepted)
  struct stat written_ {};
  std::vector<std::pair<std::string, std::string>> attributes_;  // its extended attributes
  int new_file_mode_ = -1;
  bool exists_ = false;
  int error_number_ = 0;
  Way way_ = Way::kNone;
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

// Whether `file_name` (a name in the target's folder) is a named temporary that AtomicFile
// makes for `target`: ".NAME.~" and a tag whose check holds, NAME cut short where the whole
// would pass the file-name limit.
bool IsTemporaryFor(const std::string& target, const std::string& file_name);
// Removes the named temporaries for `target` that killed writers of this user left: only files
// of this user, with a tag whose check holds, that no writer holds. Returns how many.
int RemoveStaleTemporaries(const std::string& target);

// Copies of old contents that a rewrite in place of `target` left when it was killed: beside
// the target and in the spare folder ("" as in Options). Only this user's own regular files are
// named, as the cleaner of temporaries takes only those; copies in use are not named.
std::vector<std::string> FindLeftoverCopies(const std::string& target,
                                            const std::string& spare_folder = {});

// Whether two looks at a file found it the same: device, inode, size, modification and change
// time.
bool SameFileState(const struct stat& a, const struct stat& b);

// Makes every temporary a named one, as where the file system has no unnamed files (tests).
void UseNamedTemporaries(bool named);
// Makes the writer's calls of one kind fail with `err` (0: as they are), for tests: the renames
// that put a file in place (as for a file that is a mount point), the looks at a written file,
// the removals of temporaries and copies.
enum class WriterCall { kRename, kStatWritten, kUnlink };
void FailWriterCalls(WriterCall call, int err);

}  // namespace suite
