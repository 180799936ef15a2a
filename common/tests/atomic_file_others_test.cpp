// The writer among others: another writer that changes the file while it is saved (a plain one,
// and a second writer of this kind that waits for the first), a file that is a mount point, an
// append-only folder, copies planted by another user, and the calls whose failure must not pass
// unseen. Other users are played by forked children (root only; skipped otherwise).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/testing/fault_injection.h"
#include "common/testing/other_user.h"
#include "common/testing/other_writer.h"

namespace {

namespace fs = std::filesystem;
using suite::AtomicFile;
using suite::WriterCall;
using suite::testing::Beside;
using suite::testing::NamedTemporaries;
using suite::testing::ReadWholeFile;
using suite::testing::ScratchFolder;
using suite::testing::Signal;
using suite::testing::WriteWholeFile;
using suite::testing::WriterFault;

// Directory order is unspecified, so the names are sorted to compare equal to a literal list. Dot
// files are included, so a temporary or a kept copy that stays behind fails the comparison.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The result of stat is dropped: for a missing path the caller gets a zeroed struct, not garbage.
// Symbolic links are followed.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// The three ways a save can go. The tests steer the writer from outside: NamedTemporaries picks
// between the first two, and a second hard link brings about the third.
enum class Kind { kUnnamed, kNamed, kInPlace };
const char* KindName(Kind kind) {
  return kind == Kind::kUnnamed ? "unnamed temporary" : kind == Kind::kNamed ? "named temporary" : "in place";
}

// Runs 3 ways x 3 changes x 2 answers = 18 saves. The confirm callback plays the other program by
// changing the file from inside the first look, so the timing is exact without a second process.
TEST(AtomicFileOthers, AChangeAfterTheFirstLookIsAskedAboutBeforeTheFileIsReplaced) {
  // Another program writes the file after the writer first looked at it (while it copies the
  // old contents aside, or while the new ones are written): the last look before the file is
  // replaced sees it, whichever way the file goes, even when only the change time tells.
  struct Change {
    const char* what;
    std::function<void(const std::string&)> make;
  } changes[] = {
      {"same size, old time put back", [](const std::string& p) {
         // Old and new contents are both 4000 bytes, so the size cannot give the change away. A
         // failing ASSERT_TRUE leaves just this lambda, not the test.
         ASSERT_TRUE(suite::testing::RewriteKeepingTime(p, std::string(4000, 't')));
       }},
      {"grown", [](const std::string& p) { WriteWholeFile(p, std::string(5000, 't')); }},
      {"replaced", [](const std::string& p) {
         // The size stays the same, but the rename puts a different inode under the name. It also
         // uses up the .new name, so the listing at the end does not see it.
         WriteWholeFile(p + ".new", std::string(4000, 't'));
         fs::rename(p + ".new", p);
       }},
  };
  for (const Kind kind : {Kind::kUnnamed, Kind::kNamed, Kind::kInPlace}) {
    NamedTemporaries way(kind == Kind::kNamed);
    for (const Change& change : changes) {
      for (const bool overwrite : {false, true}) {
        ScratchFolder dir;
        const std::string path = dir / "game.bin";
        WriteWholeFile(path, std::string(4000, 'o'));
        // A rename over the path would part it from link.bin, so a file with two links is
        // rewritten in place.
        if (kind == Kind::kInPlace) fs::create_hard_link(path, dir / "link.bin");
        int looks = 0;
        struct stat first {};
        AtomicFile::Options options;
        // Called at each look with the state of the file: true lets the save go on, false ends it
        // with ECANCELED.
        options.confirm = [&](const struct stat* now) {
          // The first look comes before anything is copied or made; the other program
          // writes right after it.
          if (++looks == 1) {
            first = *now;
            change.make(path);
            return true;
          }
          EXPECT_FALSE(suite::SameFileState(*now, first));
          return overwrite;
        };
        AtomicFile file;
        const std::string what = std::string(KindName(kind)) + ", " + change.what + (overwrite ? ", yes" : ", no");
        const bool opened = file.Open(path, options);
        // Read after Open, hence after the other program's write, so this is what a refused save
        // must leave in place. For "grown" that is 5000 't', not the 4000 'o' of the start.
        const std::string changed = ReadWholeFile(path);
        // The chain turns a refusal at Open, Write or Commit into the same false, so the test does
        // not depend on where the second look falls.
        const bool saved = opened && file.Write("new") && file.Commit();
        EXPECT_EQ(looks, 2) << what;
        EXPECT_EQ(saved, overwrite) << what;
        if (!overwrite) {
          EXPECT_EQ(file.ErrorNumber(), ECANCELED) << what;
        }
        EXPECT_EQ(ReadWholeFile(path), overwrite ? "new" : changed) << what;
        std::vector<std::string> left = {"game.bin"};
        if (kind == Kind::kInPlace) left.push_back("link.bin");
        // The std::string on one side makes this compare characters; two const char pointers would
        // compare addresses.
        if (kind == Kind::kInPlace && change.what == std::string("replaced")) {
          // The other program's rename split the link: the link keeps the old file.
          EXPECT_EQ(ReadWholeFile(dir / "link.bin"), std::string(4000, 'o')) << what;
        } else if (kind == Kind::kInPlace) {
          EXPECT_EQ(ReadWholeFile(dir / "link.bin"), ReadWholeFile(path)) << what;
        }
        EXPECT_EQ(Names(dir.path()), left) << what;
      }
    }
  }
}

TEST(AtomicFileOthers, ASecondWriterWaitsForTheFirstAndThenFindsItsChange) {
  ScratchFolder dir;
  const std::string path = dir / "shared.bin";
  WriteWholeFile(path, "old");
  for (const bool in_place : {false, true}) {
    if (in_place) fs::create_hard_link(path, dir / "link.bin");
    // Taken afresh in each round, because the first round's save and the new hard link both change
    // the state of the file.
    const struct stat seen = StatOf(path);
    Signal go, waiting;
    ASSERT_TRUE(go.ok() && waiting.ok());
    // The second writer: it looked at the file before the first one saved.
    Beside second([&] {
      // The value returned here comes back through Finish: 10 for a wrong start signal, 11 if Open
      // succeeded, 12 if it failed without a wait, with a number of questions other than one, or
      // with another error.
      if (go.Wait() != 'g') return 10;
      AtomicFile::Options options;
      bool told = false;
      options.waiting = [&] {
        // The callback may run several times during one wait, while the test reads a single
        // letter, so told limits it to one 'w'.
        if (!told) waiting.Send('w');
        told = true;
      };
      int asked = 0;
      options.confirm = [&](const struct stat* now) {
        ++asked;
        // By the time the wait ends the first writer has saved, so the state no longer equals
        // seen, the answer is no and Open fails.
        return now != nullptr && suite::SameFileState(*now, seen);
      };
      AtomicFile file;
      const bool opened = file.Open(path, options);
      // Without a wait no 'w' was sent. The 'x' keeps the test from blocking on the signal and
      // makes its assertion fail with a message.
      if (!told) waiting.Send('x');
      if (opened) return 11;
      return told && asked == 1 && file.ErrorNumber() == ECANCELED ? 0 : 12;
    });
    AtomicFile first;
    // The order matters: the first writer has the file open before 'g' goes out and commits only
    // after 'w' has come back. Otherwise the second could get in first or find nothing to wait
    // for.
    ASSERT_TRUE(first.Open(path));
    go.Send('g');
    ASSERT_EQ(waiting.Wait(), 'w') << "the second writer did not wait";
    ASSERT_TRUE(first.Write(in_place ? "first, in place" : "first") && first.Commit()) << first.Error();
    EXPECT_EQ(second.Finish(), 0) << in_place;
    EXPECT_EQ(ReadWholeFile(path), in_place ? "first, in place" : "first");
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"link.bin", "shared.bin"}));
}

TEST(AtomicFileOthers, ALockHeldTooLongIsReportedAndTheFileLeftAlone) {
  ScratchFolder dir;
  const std::string path = dir / "busy.bin";
  WriteWholeFile(path, "old");
  // A flock lock belongs to the open file description, so this separate open conflicts with the
  // writer's even inside one process.
  const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  AtomicFile::Options options;
  // The holder keeps its lock until after Open returns, so it is this limit of 100 ms that ends
  // the wait.
  options.lock_wait_ms = 100;
  int waits = 0;
  options.waiting = [&] { ++waits; };
  AtomicFile file;
  EXPECT_FALSE(file.Open(path, options));
  EXPECT_EQ(file.ErrorNumber(), EWOULDBLOCK);
  EXPECT_NE(file.Error().find(path), std::string::npos) << file.Error();
  EXPECT_GT(waits, 0);
  ::close(holder);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"busy.bin"});
}

TEST(AtomicFileOthers, AFileThatCannotBeRenamedOverIsRewrittenInPlace) {
  // A bind-mounted file refuses a rename with EBUSY; another mount gives EXDEV.
  for (const int err : {EBUSY, EXDEV}) {
    for (const bool named : {false, true}) {
      NamedTemporaries way(named);
      ScratchFolder dir;
      const std::string path = dir / "hosts";
      WriteWholeFile(path, "old");
      ::chmod(path.c_str(), 0640);
      WriterFault fault(WriterCall::kRename, err);
      AtomicFile file;
      ASSERT_TRUE(file.Open(path));
      // The injected failure strikes only when Commit tries the rename, so after Open the way is
      // still kReplace; the change to a rewrite in place happens inside Commit.
      EXPECT_EQ(file.way(), AtomicFile::Way::kReplace);
      ASSERT_TRUE(file.Write("new") && file.Commit()) << file.Error();
      EXPECT_EQ(ReadWholeFile(path), "new");
      EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"hosts"}) << err << named;
    }
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to bind-mount a file";
  ScratchFolder dir;
  const std::string source = dir / "source", path = dir / "hosts";
  WriteWholeFile(source, "old");
  // A file can only be bind-mounted onto an existing file. Being empty, this one cannot be
  // mistaken for the source when read.
  WriteWholeFile(path, "");
  if (::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "cannot bind-mount";
  AtomicFile file;
  const bool saved = file.Open(path) && file.Write("new contents") && file.Commit();
  // Read before the unmount, since afterwards the path shows the empty file underneath again. An
  // early return between mount and unmount would leave the mount behind, so the checks wait until
  // it is gone.
  const std::string through_mount = ReadWholeFile(path);
  ::umount2(path.c_str(), MNT_DETACH);
  EXPECT_TRUE(saved) << file.Error();
  EXPECT_EQ(through_mount, "new contents");
  // Both names reach the same inode while mounted, so the new bytes must have gone into the source
  // itself.
  EXPECT_EQ(ReadWholeFile(source), "new contents");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"hosts", "source"}));
}

// Sets or clears the append-only flag of a folder; false where the file system has none.
bool SetAppendOnly(const std::string& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // FS_IOC_SETFLAGS sets the whole set of flags, so the current ones are read first and a single
  // bit is changed. If that read failed, ok keeps the set call from running.
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST(AtomicFileOthers, AnAppendOnlyFolderGetsNoNameItCannotLose) {
  // Names in such a folder can be made but never removed: a save there leaves nothing behind,
  // whether it succeeds or fails.
  ScratchFolder dir, spare;
  const std::string path = dir / "log.bin";
  WriteWholeFile(path, "old");
  if (!SetAppendOnly(dir.path(), true)) GTEST_SKIP() << "no append-only folders here";
  // Declared after dir and so destroyed before it: the flag is cleared, even on an early return,
  // before the scratch folder goes. Entries of an append-only folder cannot be removed.
  struct Clear {
    std::string folder;
    ~Clear() { SetAppendOnly(folder, false); }
  } clear{dir.path()};
  AtomicFile::Options options;
  options.spare_folder = spare.path();
  struct Case {
    const char* what;
    std::string file;
    // commit chooses between Commit and Abandon, saved is the expected outcome. The last row
    // expects a failure: a named temporary would have to be renamed or removed, and this folder
    // refuses both.
    bool named, commit, saved;
  } cases[] = {
      {"old file saved", "log.bin", false, true, true},
      {"old file, save given up", "log.bin", false, false, false},
      {"old file saved, named temporaries", "log.bin", true, true, true},
      {"new file saved", "new.bin", false, true, true},
      {"new file, named temporaries", "fresh.bin", true, true, false},
  };
  std::vector<std::string> expected = Names(dir.path());
  for (const Case& c : cases) {
    NamedTemporaries way(c.named);
    const std::string target = dir / c.file;
    const std::string before = fs::exists(target) ? ReadWholeFile(target) : "";
    AtomicFile file;
    bool saved = file.Open(target, options) && file.Write("new");
    if (saved && c.commit) saved = file.Commit();
    else file.Abandon();
    // In the row that gives up, Open and Write succeed, so saved is still true after Abandon; the
    // expected false comes from commit here.
    saved = saved && c.commit;
    EXPECT_EQ(saved, c.saved) << c.what << ": " << file.Error();
    if (c.saved && !fs::exists(dir / c.file)) ADD_FAILURE() << c.what;
    // Appending keeps the list sorted, as "new.bin" comes after "log.bin".
    if (c.saved && c.file == "new.bin") expected.push_back("new.bin");
    EXPECT_EQ(ReadWholeFile(target), c.saved ? "new" : before) << c.what;
    EXPECT_EQ(Names(dir.path()), expected) << c.what;
    EXPECT_TRUE(Names(spare.path()).empty()) << c.what;
    // Rewrites the file itself, which the flag on the folder permits, so the next row starts from
    // "old" again.
    if (c.saved && c.file == "log.bin") WriteWholeFile(path, "old");
  }
}

TEST(AtomicFileOthers, OnlyThisUsersOwnCopiesAreNamedAsLeftovers) {
  ScratchFolder dir;
  ::chmod(dir.path().c_str(), 01777);
  const std::string path = dir / "game.bin", copy = dir / ".game.bin.before-save";
  WriteWholeFile(path, "now");
  WriteWholeFile(dir / "mine.txt", "another file of mine");
  // named tells whether the search should report the plant. The second name of mine.txt is a
  // regular file of this user, so type and owner alone do not rule it out; a FIFO can block a
  // reader that simply opens it.
  struct Plant {
    const char* what;
    std::function<void()> make;
    bool named;
  } plants[] = {
      {"this user's copy", [&] { WriteWholeFile(copy, "before"); }, true},
      {"a link to another file", [&] { fs::create_symlink("mine.txt", copy); }, false},
      {"a second name of another file", [&] { fs::create_hard_link(dir / "mine.txt", copy); }, false},
      {"a FIFO", [&] { ::mkfifo(copy.c_str(), 0600); }, false},
      {"another user's file", [&] {
         WriteWholeFile(copy, "planted");
         // Where the owner cannot be changed the plant is taken back, and the loop below passes
         // over this case.
         if (::chown(copy.c_str(), suite::testing::kOther, suite::testing::kOtherGroup) != 0) fs::remove(copy);
       }, false},
  };
  for (const Plant& plant : plants) {
    plant.make();
    // symlink_status looks at the name itself, so a planted link counts as present whatever it
    // points to.
    if (!fs::exists(fs::symlink_status(copy))) {
      EXPECT_FALSE(suite::testing::CanActAsOthers()) << plant.what;
      continue;
    }
    const std::vector<std::string> found = suite::FindLeftoverCopies(path);
    EXPECT_EQ(found, plant.named ? std::vector<std::string>{copy} : std::vector<std::string>{}) << plant.what;
    fs::remove(copy);
  }
}

TEST(AtomicFileOthers, CallsThatFailAfterTheFileIsWholeAreReported) {
  for (const bool in_place : {false, true}) {
    ScratchFolder dir;
    const std::string path = dir / "game.bin";
    WriteWholeFile(path, "old");
    if (in_place) fs::create_hard_link(path, dir / "link.bin");
    // The written file cannot be looked at: nothing that could match a later look.
    {
      WriterFault fault(WriterCall::kStatWritten, EIO);
      AtomicFile file;
      ASSERT_TRUE(file.Open(path) && file.Write("new") && file.Commit()) << file.Error();
      // Inode 0 stands for "not known". The save itself still counts as done, but a later
      // comparison must come out as different rather than match by chance.
      EXPECT_EQ(file.Written().st_ino, 0u);
      EXPECT_FALSE(suite::SameFileState(file.Written(), StatOf(path)));
    }
    // The copy of the old contents cannot be removed: saved, and the copy named.
    {
      WriterFault fault(WriterCall::kUnlink, EPERM);
      AtomicFile file;
      ASSERT_TRUE(file.Open(path) && file.Write("newer") && file.Commit()) << file.Error();
      EXPECT_EQ(ReadWholeFile(path), "newer");
      // Only a rewrite in place puts the old contents aside, so only there can a copy stay behind.
      // It holds "new", which the block above saved.
      if (in_place) {
        EXPECT_EQ(file.StrayCopy(), dir / ".game.bin.before-save");
        EXPECT_EQ(ReadWholeFile(file.StrayCopy()), "new");
        fs::remove(file.StrayCopy());
      } else {
        EXPECT_EQ(file.StrayCopy(), "");
      }
      EXPECT_TRUE(suite::SameFileState(file.Written(), StatOf(path)));
    }
    EXPECT_EQ(Names(dir.path()).size(), in_place ? 2u : 1u);
  }
}

}  // namespace
