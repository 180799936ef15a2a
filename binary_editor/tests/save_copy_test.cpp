// The save's copy to disk: the bytes arrive whole, the copy never runs more
// than its allowance ahead of the disk (so the new file's pages do not pile
// up unwritten in memory), and a disk error met at any call of the copy, the
// waits for the disk included, fails the save and leaves the old file.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/syscall.h>
#include <sys/vfs.h>

#include <random>

#include "binary_editor/doc_io.h"
#include "binary_editor/tests/doc_fixture.h"

namespace dravent {
namespace {

// The pages of fd that wait to be written or are being written, in bytes;
// -1 where the system cannot tell (cachestat came with Linux 6.5).
int64_t Unwritten(int fd) {
  struct {
    uint64_t offset, length;
  } range{0, 0};
  struct {
    uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
  } stat{};
  if (syscall(451, fd, &range, &stat, 0) != 0) return -1;
  return static_cast<int64_t>(stat.dirty + stat.writeback) * 4096;
}

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

class DraventSaveCopy : public DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    behind_ = WriteBehind();
    WriteBehind() = 2 << 20;
  }
  void TearDown() override {
    WriteBehind() = behind_;
    IoFaults() = IoFaultPlan{};
    DocFixture::TearDown();
  }
  int64_t behind_ = 0;
};

TEST_F(DraventSaveCopy, TheCopyNeverRunsFarAheadOfTheDisk) {
  struct statfs fs {};
  ASSERT_EQ(statfs(dir_.c_str(), &fs), 0);
  if (fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the temporary folder is in memory: nothing goes to a disk";
  // Not a whole number of pieces, copied to an offset.
  const std::vector<uint8_t> bytes = RandomBytes((40 << 20) + 4321, 3);
  WriteFile(Path("source.bin"), bytes);
  const int in = open(Path("source.bin").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(Path("copy.bin").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  int64_t peak = 0;
  int steps = 0;
  bool told = true;
  ASSERT_TRUE(CopyToDisk(in, 0, out, 100, static_cast<int64_t>(bytes.size()), [&](int64_t) {
    const int64_t unwritten = Unwritten(out);
    told = told && unwritten >= 0;
    peak = std::max(peak, unwritten);
    ++steps;
  }));
  close(in);
  close(out);
  const std::vector<uint8_t> copy = ReadFile(Path("copy.bin"));
  ASSERT_EQ(copy.size(), bytes.size() + 100);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), copy.begin() + 100));
  if (!told) GTEST_SKIP() << "this system cannot tell how much of a file waits unwritten";
  EXPECT_GE(steps, 2);
  // At most the allowance, give or take a page at either end.
  EXPECT_LE(peak, WriteBehind() + 2 * 4096);
}

TEST_F(DraventSaveCopy, AFailureAtAnyCallOfTheCopyFailsTheSaveAndLeavesTheOldFile) {
  const std::vector<uint8_t> old = RandomBytes(3 << 20, 1), now = RandomBytes((36 << 20) + 99, 2);
  WriteFile(Path("doc.bin"), old);
  CDraventDoc doc;
  OpenWith(doc, now, "new.bin");
  const int files = FilesInFolder();
  // How many calls the copy makes that can fail: more than its pieces, since
  // the waits for the disk can fail too.
  IoFaults() = IoFaultPlan{1 << 30, 1, EIO, false};
  {
    const int in = open(Path("new.bin").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(Path("copy.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(CopyToDisk(in, 0, out, 0, static_cast<int64_t>(now.size())));
    close(in);
    close(out);
    unlink(Path("copy.bin").c_str());
  }
  const int calls = IoFaults().calls;
  EXPECT_GT(calls, 3) << "the disk's errors are not looked at while the copy runs";
  for (int failAt = 1; failAt <= calls + 1; ++failAt) {
    messages_.clear();
    IoFaults() = IoFaultPlan{failAt, 1, EIO, false};
    const bool saved = doc.OnSaveDocument(Path("doc.bin"));
    const bool hit = IoFaults().failed > 0;
    IoFaults() = IoFaultPlan{};
    const std::string at = "call " + std::to_string(failAt) + " failing";
    if (!hit) {
      EXPECT_EQ(failAt, calls + 1) << at;
      ASSERT_TRUE(saved) << at;
      EXPECT_TRUE(ReadFile(Path("doc.bin")) == now) << at;
      break;
    }
    EXPECT_FALSE(saved) << at;
    EXPECT_EQ(messages_, std::vector<int>{62072}) << at;
    EXPECT_TRUE(ReadFile(Path("doc.bin")) == old) << at << ": the old file changed";
    EXPECT_EQ(FilesInFolder(), files) << at << ": something left beside it";
  }
}

}  // namespace
}  // namespace dravent
