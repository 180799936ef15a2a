/*
 * Checks that a save through AtomicFile, or through the one-call WriteFileAtomically, either puts
 * the complete new contents under a name or leaves the old ones there, with nothing extra in the
 * folder. Apart from the device test, each test builds its own scratch folder or small tmpfs,
 * saves or tries to, and then reads back contents, mode or number of entries. Several tests run
 * once with unnamed and once with named temporaries, since the two leave different traces when a
 * writer dies or a disk is full. Tests that need a mount skip where mounting is not possible.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/testing/fault_injection.h"
#include "common/testing/other_user.h"

namespace {

namespace fs = std::filesystem;
using suite::AtomicFile;
using suite::WriteFileAtomically;
using suite::testing::NamedTemporaries;
using suite::testing::ReadWholeFile;
using suite::testing::WriteWholeFile;

// Counts dot files too but does not descend into subfolders, so a folder counts as one entry.
int CountEntries(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

// The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
// type. A missing file gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(AtomicFile, ReplacesContentsKeepsModeAndLeavesNoTemporary) {
  suite::testing::ScratchFolder dir;
  const std::string path = dir / "rom.bin";
  WriteWholeFile(path, "old contents");
  ::chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, NameAtTheLengthLimitIsWrittenAndItsTemporaryKnown) {
  suite::testing::ScratchFolder dir;
  // 255 bytes is the usual limit for one name on Linux, so a temporary cannot be named by adding a
  // suffix to the full name.
  const std::string path = dir / std::string(255, 'n');
  WriteWholeFile(path, "old");
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadWholeFile(path), "new");
  {
    AtomicFile unnamed;
    ASSERT_TRUE(unnamed.Open(path));
    EXPECT_EQ(unnamed.TemporaryPath(), "");
  }
  NamedTemporaries named;
  AtomicFile file;
  ASSERT_TRUE(file.Open(path));
  const std::string temp = fs::path(file.TemporaryPath()).filename().string();
  EXPECT_LE(temp.size(), 255u);
  EXPECT_TRUE(suite::IsTemporaryFor(path, temp));
  // The name "n" is a prefix of the long one, yet the temporary of the long one must not be taken
  // for its own.
  EXPECT_FALSE(suite::IsTemporaryFor(dir / "n", temp));
  // Ends this writer before the next one opens the same path, and removes its temporary, which the
  // count at the end would include.
  file.Abandon();
  // The copy of a rewrite in place fits too.
  fs::create_hard_link(path, dir / "link");
  AtomicFile in_place;
  ASSERT_TRUE(in_place.Open(path)) << in_place.Error();
  EXPECT_EQ(in_place.way(), AtomicFile::Way::kInPlace);
  EXPECT_EQ(fs::path(in_place.BackupPath()).parent_path(), fs::path(dir.path()));
  ASSERT_TRUE(in_place.Write("newer") && in_place.Commit()) << in_place.Error();
  EXPECT_EQ(ReadWholeFile(dir / "link"), "newer");
  EXPECT_EQ(CountEntries(dir.path()), 2);
}

TEST(AtomicFile, NewFileTakesTheUmask) {
  suite::testing::ScratchFolder dir;
  // With umask 022 a new file gets 0666 & ~022 = 0644. The mask belongs to the whole process, so
  // it is put back before the checks.
  const mode_t old = ::umask(022);
  ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "x"));
  ::umask(old);
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0644u);
  // A file deleted since it was read comes back with the mode it had, whatever the umask.
  AtomicFile::Options options;
  // Under the umask 077 set below, 0640 would be cut to 0600, so a result of 0640 shows that the
  // requested mode was applied in full.
  options.new_file_mode = 0640;
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    fs::remove(dir / "again.txt");
    const mode_t before = ::umask(077);
    AtomicFile file;
    // The outcome is kept in ok so that the umask is restored before a failing assertion can leave
    // the test.
    const bool ok = file.Open(dir / "again.txt", options) && file.Write("x") && file.Commit();
    ::umask(before);
    ASSERT_TRUE(ok) << file.Error();
    EXPECT_EQ(ModeOf(dir / "again.txt"), 0640u) << named;
  }
}

TEST(AtomicFile, LinkStaysALinkAndItsTargetIsReplaced) {
  suite::testing::ScratchFolder dir;
  fs::create_directory(dir / "real");
  WriteWholeFile(dir / "real/data.bin", "old");
  // The link text is relative to the folder of the link, not to the working directory, and has to
  // be resolved that way.
  fs::create_symlink("real/data.bin", dir / "link.bin");
  ASSERT_TRUE(WriteFileAtomically(dir / "link.bin", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
  EXPECT_EQ(ReadWholeFile(dir / "real/data.bin"), "new");
  EXPECT_EQ(CountEntries(dir.path()), 2);
  EXPECT_EQ(CountEntries(dir / "real"), 1);
}

TEST(AtomicFile, RefusesWhatItMustNotReplace) {
  suite::testing::ScratchFolder dir;
  const std::string locked = dir / "locked.bin";
  WriteWholeFile(locked, "keep");
  ::chmod(locked.c_str(), 0444);
  std::string error;
  // The kernel lets root write a 0444 file, so when run as root this refusal must come from the
  // writer's own look at the mode.
  EXPECT_FALSE(WriteFileAtomically(locked, "new", &error));
  EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(locked), "keep");
  AtomicFile refused;
  EXPECT_FALSE(refused.Open(locked));
  EXPECT_EQ(refused.ErrorNumber(), EACCES);
  EXPECT_EQ(refused.Descriptor(), -1);

  fs::create_directory(dir / "folder");
  EXPECT_FALSE(WriteFileAtomically(dir / "folder", "new", &error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  EXPECT_FALSE(WriteFileAtomically(dir / "missing/x.bin", "new", &error));
  EXPECT_FALSE(WriteFileAtomically("", "new", &error));
}

TEST(AtomicFile, DeviceIsWrittenStraightAndAFullOneReportsTheFailure) {
  EXPECT_TRUE(WriteFileAtomically("/dev/null", "bytes"));
  std::string error;
  // /dev/full fails writes with ENOSPC, and buffered output may notice that late, so the failure
  // has to reach the final result.
  EXPECT_FALSE(WriteFileAtomically("/dev/full", std::string(100000, 'x'), &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, FullDiskAndNoFreeInodesKeepTheOldFile) {
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    suite::testing::TinyFileSystem small("size=64k,nr_inodes=16");
    if (!small.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = small / "game.bin";
    WriteWholeFile(path, std::string(16384, 'o'));
    std::string error;
    // The file system holds 65536 bytes and the old file takes 16384, so 200000 new ones cannot
    // fit beside it or in its place.
    EXPECT_FALSE(WriteFileAtomically(path, std::string(200000, 'n'), &error));
    EXPECT_EQ(ReadWholeFile(path), std::string(16384, 'o'));
    EXPECT_EQ(CountEntries(small.path()), 1);

    // The root folder uses one of the two inodes and only.bin the other, which leaves none for a
    // temporary although there is room for data.
    suite::testing::TinyFileSystem starved("size=1m,nr_inodes=2");
    if (!starved.ok()) GTEST_SKIP();
    const std::string only = starved / "only.bin";
    WriteWholeFile(only, "old");
    AtomicFile starvedFile;
    EXPECT_FALSE(starvedFile.Open(only) && starvedFile.Write("new") && starvedFile.Commit());
    EXPECT_EQ(starvedFile.ErrorNumber(), ENOSPC) << starvedFile.Error();
    EXPECT_EQ(ReadWholeFile(only), "old");
  }
}

TEST(AtomicFile, ReadOnlyFolderRefusesAndKeepsTheFile) {
  suite::testing::TinyFileSystem fsys("size=1m");
  if (!fsys.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string path = fsys / "cfg.txt";
  WriteWholeFile(path, "old");
  ASSERT_TRUE(fsys.SetReadOnly(true));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadWholeFile(path), "old");
  fsys.SetReadOnly(false);
}

TEST(AtomicFile, KilledWriterLeavesTheOldFileAndNothingThatStays) {
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    suite::testing::ScratchFolder dir;
    const std::string path = dir / "big.bin";
    WriteWholeFile(path, "old");
    // The flag lies beside the scratch folder, not in it, so it does not disturb the listing and
    // the count.
    const std::string flag = dir.path() + ".half-written";
    const bool killed = suite::testing::KillChildWhen(
        [&] {
          AtomicFile file;
          if (!file.Open(path)) return;
          file.Write(std::string(1 << 20, 'n'));
          // Moves the buffered bytes out to the file before the flag appears, so the kill strikes
          // when data has really been written.
          std::fflush(file.Stream());
          WriteWholeFile(flag, "");
          // Keeps the writer alive until it is killed; returning would run the destructor, which
          // cleans up.
          for (;;) ::pause();
        },
        [&] { return fs::exists(flag); });
    ASSERT_TRUE(killed);
    fs::remove(flag);
    EXPECT_EQ(ReadWholeFile(path), "old");
    int stale = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      stale += suite::IsTemporaryFor(path, e.path().filename().string());
    // An unnamed temporary goes with its writer; a named one at the next write.
    EXPECT_EQ(stale, named ? 1 : 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(CountEntries(dir.path()), 1);
  }
}

TEST(AtomicFile, ATemporaryInUseIsNotRemoved) {
  NamedTemporaries named;
  suite::testing::ScratchFolder dir;
  const std::string path = dir / "a.bin";
  AtomicFile first;
  ASSERT_TRUE(first.Open(path));
  first.Write("first");
  // The path does not exist yet, but its temporary belongs to a live writer. Neither this call nor
  // the cleanup within the next save may take it, or the commit below would fail.
  EXPECT_EQ(suite::RemoveStaleTemporaries(path), 0);
  ASSERT_TRUE(WriteFileAtomically(path, "second"));
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(ReadWholeFile(path), "first");
}

TEST(AtomicFile, AbandonedWriteLeavesNothing) {
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    suite::testing::ScratchFolder dir;
    const std::string path = dir / "a.bin";
    WriteWholeFile(path, "old");
    {
      AtomicFile file;
      ASSERT_TRUE(file.Open(path));
      file.Write("partial");
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1);
  }
}

}  // namespace
