#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/testing/fault_injection.h"

namespace {

namespace fs = std::filesystem;
using suite::AtomicFile;
using suite::WriteFileAtomically;
using suite::testing::ReadWholeFile;
using suite::testing::WriteWholeFile;

int CountEntries(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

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
  const std::string path = dir / std::string(255, 'n');
  WriteWholeFile(path, "old");
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadWholeFile(path), "new");
  AtomicFile file;
  ASSERT_TRUE(file.Open(path));
  const std::string temp = fs::path(file.TemporaryPath()).filename().string();
  EXPECT_LE(temp.size(), 255u);
  EXPECT_TRUE(suite::IsTemporaryFor(path, temp));
  EXPECT_FALSE(suite::IsTemporaryFor(dir / "n", temp));
}

TEST(AtomicFile, NewFileTakesTheUmask) {
  suite::testing::ScratchFolder dir;
  const mode_t old = ::umask(022);
  ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "x"));
  ::umask(old);
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0644u);
}

TEST(AtomicFile, LinkStaysALinkAndItsTargetIsReplaced) {
  suite::testing::ScratchFolder dir;
  fs::create_directory(dir / "real");
  WriteWholeFile(dir / "real/data.bin", "old");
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
  EXPECT_FALSE(WriteFileAtomically("/dev/full", std::string(100000, 'x'), &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, FullDiskAndNoFreeInodesKeepTheOldFile) {
  suite::testing::TinyFileSystem small("size=64k,nr_inodes=16");
  if (!small.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string path = small / "game.bin";
  WriteWholeFile(path, std::string(16384, 'o'));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, std::string(200000, 'n'), &error));
  EXPECT_EQ(ReadWholeFile(path), std::string(16384, 'o'));
  EXPECT_EQ(CountEntries(small.path()), 1);

  suite::testing::TinyFileSystem starved("size=1m,nr_inodes=2");
  if (!starved.ok()) GTEST_SKIP();
  const std::string only = starved / "only.bin";
  WriteWholeFile(only, "old");
  AtomicFile starvedFile;
  EXPECT_FALSE(starvedFile.Open(only) && starvedFile.Write("new") && starvedFile.Commit());
  EXPECT_EQ(starvedFile.ErrorNumber(), ENOSPC) << starvedFile.Error();
  EXPECT_EQ(ReadWholeFile(only), "old");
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

TEST(AtomicFile, UnprivilegedUserCannotReplaceAFileInAFolderTheyMayNotWrite) {
  suite::testing::ScratchFolder dir;
  const std::string path = dir / "shared.bin";
  WriteWholeFile(path, "old");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(path.c_str(), 0666);
  const int status = suite::testing::RunInChild(
      [&] { return WriteFileAtomically(path, "new") ? 0 : 1; }, /*unprivileged=*/true);
  if (::geteuid() != 0 && status == 0) GTEST_SKIP() << "the folder is this user's own";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(AtomicFile, KilledWriterLeavesTheOldFileAndItsTemporaryGoesAtTheNextWrite) {
  suite::testing::ScratchFolder dir;
  const std::string path = dir / "big.bin";
  WriteWholeFile(path, "old");
  const std::string flag = dir / "half-written";
  const bool killed = suite::testing::KillChildWhen(
      [&] {
        AtomicFile file;
        if (!file.Open(path)) return;
        file.Write(std::string(1 << 20, 'n'));
        std::fflush(file.Stream());
        WriteWholeFile(flag, "");
        for (;;) ::pause();
      },
      [&] { return fs::exists(flag); });
  ASSERT_TRUE(killed);
  fs::remove(flag);
  EXPECT_EQ(ReadWholeFile(path), "old");
  int stale = 0;
  for (const auto& e : fs::directory_iterator(dir.path()))
    stale += suite::IsTemporaryFor(path, e.path().filename().string());
  EXPECT_EQ(stale, 1);

  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, ATemporaryInUseIsNotRemoved) {
  suite::testing::ScratchFolder dir;
  const std::string path = dir / "a.bin";
  AtomicFile first;
  ASSERT_TRUE(first.Open(path));
  first.Write("first");
  EXPECT_EQ(suite::RemoveStaleTemporaries(path), 0);
  ASSERT_TRUE(WriteFileAtomically(path, "second"));
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(ReadWholeFile(path), "first");
}

TEST(AtomicFile, AbandonedWriteLeavesNothing) {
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

}  // namespace
