// Where the editor meets its limits: Replace All that would carry a document
// past the largest size is refused in both directions before anything
// changes, and files of /proc and /sys are read to their end or refused
// with a message that fits.
#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "binary_editor/pattern_search.h"
#include "binary_editor/tests/doc_fixture.h"

namespace dravent {
namespace {

using DraventLimits = DocFixture;

// The document's working file, opened anew through /proc (it has no name left).
int OpenWorkingFile(const CDraventDoc& doc) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(doc.GetWorkingFilePath(), 0) == 0) return open(entry.path().c_str(), O_RDWR);
  }
  return -1;
}

TEST_F(DraventLimits, ReplaceAllPastTheLargestSizeIsRefusedBothWays) {
  // 2,147,483,147 bytes, sparse but for 1000 two-byte matches near the end;
  // replacing each by three bytes would add 1000.
  constexpr int kSize = INT_MAX - 500;
  for (const bool up : {false, true}) {
    CDraventDoc doc;
    OpenWith(doc, {0});
    const int fd = OpenWorkingFile(doc);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    const uint8_t match[2] = {0xFF, 0x11};
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(pwrite(fd, match, 2, kSize - 50000 + 7 * i), 2);
    close(fd);
    ASSERT_EQ(doc.TruncateFile(kSize), 0);  // takes the size from the file
    ASSERT_EQ(doc.GetSize(), kSize);
    uint8_t byte = 0x42;
    int one = 1;
    ASSERT_EQ(doc.WriteBytes(kSize - 1, &byte, one, 0, 1, -1), 0);
    const int undoCount = doc.GetUndoCount();
    const std::string undoText = doc.GetUndoText();

    PatternSearch search(doc);
    search.Begin(up ? kSize : kSize - 60000);
    search.m_findText = "0xFF,0x11";
    search.m_replaceText = "0xFF,0x11,0x22";
    search.m_up = up;
    messages_.clear();
    int replacements = -1;
    EXPECT_EQ(search.ReplaceAll(&replacements), kTooLarge) << (up ? "up" : "down");
    EXPECT_EQ(replacements, 0);
    EXPECT_EQ(messages_, std::vector<int>{62272});
    EXPECT_EQ(doc.GetSize(), kSize);
    EXPECT_EQ(doc.GetUndoCount(), undoCount);
    EXPECT_EQ(doc.GetUndoText(), undoText);
    std::vector<uint8_t> tail(50000);
    int got = 0;
    ASSERT_EQ(doc.ReadBytes(kSize - 50000, tail.data(), 50000, got), 0);
    ASSERT_EQ(got, 50000);
    EXPECT_EQ(tail[7 * 999], 0xFF);
    EXPECT_EQ(tail[7 * 999 + 1], 0x11);
    EXPECT_EQ(tail[7 * 999 + 2], 0x00);
    EXPECT_EQ(tail.back(), 0x42);
    // One replacement still fits, by the Replace button.
    search.m_replaceText = "0xFF,0x11,0x22";
    int one_more = 0;
    ASSERT_EQ(search.FindNext(), kFound);
    search.ReplaceCurrent(one_more);
    EXPECT_EQ(one_more, 1);
    EXPECT_EQ(doc.GetSize(), kSize + 1);
  }
}

TEST_F(DraventLimits, FilesOfTheSystemAreReadToTheirEnd) {
  for (const char* path : {"/proc/filesystems", "/proc/version", "/sys/kernel/address_bits"}) {
    if (access(path, R_OK) != 0) continue;
    CDraventDoc doc;
    messages_.clear();
    ASSERT_TRUE(doc.OnOpenDocument(path)) << path;
    EXPECT_TRUE(messages_.empty()) << path;
    EXPECT_GT(doc.GetSize(), 0) << path;
    EXPECT_EQ(Contents(doc), ReadFile(path)) << path;
    // Inserted, it brings the same bytes.
    CDraventDoc other;
    OpenWith(other, {1, 2});
    ASSERT_EQ(other.InsertFile(path, 1), 0) << path;
    std::vector<uint8_t> expected = ReadFile(path);
    expected.insert(expected.begin(), 1);
    expected.push_back(2);
    EXPECT_EQ(Contents(other), expected) << path;
  }
  // A file the system will not give: a message that says so, no document.
  CDraventDoc doc;
  messages_.clear();
  EXPECT_FALSE(doc.OnOpenDocument("/proc/self/mem"));
  EXPECT_EQ(messages_, std::vector<int>{62270});
}

}  // namespace
}  // namespace dravent
