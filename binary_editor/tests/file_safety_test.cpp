// Saving keeps the user's file whole whatever fails, and opening refuses what
// is no regular file without hanging: faults injected on tiny file systems,
// as an unprivileged user and by killing a saving child.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/tests/hold_progress.h"
#include "common/atomic_file.h"
#include "common/testing/fault_injection.h"

namespace dravent {
namespace {

namespace fs = std::filesystem;
using suite::testing::TinyFileSystem;

class DraventFileSafety : public DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    alarm(120);  // a hang fails the run instead of holding it
  }
  void TearDown() override {
    alarm(0);
    DocFixture::TearDown();
  }
  // A document opened from `from` (or new) holding `bytes`, modified.
  void Fill(CDraventDoc& doc, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(doc.OnNewDocument());
    std::vector<uint8_t> copy = bytes;
    int count = static_cast<int>(copy.size());
    ASSERT_EQ(doc.WriteBytes(0, copy.data(), count, 0, 0, -1), 0);
  }
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DraventFileSafety, RefusedSavesNameTheFileAndTouchNothing) {
  const std::vector<uint8_t> old(20000, 'o'), fresh(300000, 'n');
  struct Case {
    const char* what;
    std::string options;  // tmpfs options; "" = the scratch folder
    bool readOnly, writeProtected;
    int message;
  } cases[] = {
      {"full disk", "size=128k,nr_inodes=64", false, false, 62070},
      {"no free inodes", "size=4m,nr_inodes=2", false, false, 62070},
      {"read-only file system", "size=4m", true, false, 62245},
      {"write-protected file", "", false, true, 62244},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TinyFileSystem> tiny;
    std::string folder = dir_;
    if (!c.options.empty()) {
      tiny = std::make_unique<TinyFileSystem>(c.options);
      if (!tiny->ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
      folder = tiny->path() + "/";
    }
    const std::string path = folder + "game.bin";
    WriteFile(path, old);
    if (c.writeProtected) chmod(path.c_str(), 0444);
    if (c.readOnly) {
      ASSERT_TRUE(tiny->SetReadOnly(true));
    }
    const auto before = Names(folder);
    CDraventDoc doc;
    Fill(doc, fresh);
    messages_.clear();
    EXPECT_FALSE(doc.OnSaveDocument(path)) << c.what;
    EXPECT_EQ(messages_, std::vector<int>{c.message}) << c.what;
    EXPECT_EQ(ReadFile(path), old) << c.what;
    EXPECT_EQ(Names(folder), before) << c.what;
    EXPECT_TRUE(doc.IsModified()) << c.what;
    if (tiny) tiny->SetReadOnly(false);
    chmod(path.c_str(), 0644);
    unlink(path.c_str());
  }
}

TEST_F(DraventFileSafety, UserWhoMayNotWriteTheFolderSavesInPlaceAndOneWhoMayNotWriteTheFileIsRefused) {
  // Run as an unprivileged user: a writable file in a folder they may not
  // write is rewritten in place (its old contents kept meanwhile in the
  // working folder), a file they may not write is left alone.
  const std::string locked = Path("locked");
  mkdir(locked.c_str(), 0755);
  WriteFile(locked + "/open.bin", {1, 2, 3});
  chmod((locked + "/open.bin").c_str(), 0666);
  const std::string shared = Path("shared");
  mkdir(shared.c_str(), 0777);
  chmod(shared.c_str(), 0777);
  WriteFile(shared + "/theirs.bin", {4, 5, 6});
  chmod((shared + "/theirs.bin").c_str(), 0644);
  chmod(dir_.c_str(), 0755);
  const std::string work = Path("work");
  mkdir(work.c_str(), 0777);
  chmod(work.c_str(), 0777);
  struct Case {
    std::string path;
    int message;  // 0: saved
    std::vector<uint8_t> after;
  } cases[] = {{locked + "/open.bin", 0, {9, 2, 3}}, {shared + "/theirs.bin", 62244, {4, 5, 6}}};
  for (const Case& c : cases) {
    const int status = suite::testing::RunInChild(
        [&] {
          AppState().settings.temporaryFolder = work;
          CDraventDoc doc;
          int shown = 0;
          AppState().messageHandler = [&](const DraventMessage& m) { return shown = m.textId, kIdOk; };
          if (!doc.OnOpenDocument(c.path)) return 3;
          uint8_t byte = 9;
          int one = 1;
          doc.WriteBytes(0, &byte, one, 0, 1, -1);
          if (doc.OnSaveDocument(c.path)) return shown == 0 ? 0 : 4;
          return shown == c.message ? 1 : 2;
        },
        /*unprivileged=*/true);
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    EXPECT_EQ(status, c.message == 0 ? 0 : 1) << c.path;
    EXPECT_EQ(ReadFile(c.path), c.after) << c.path;
    EXPECT_EQ(Names(c.path.substr(0, c.path.rfind('/'))).size(), 1u) << c.path;
    EXPECT_TRUE(Names(work).empty()) << c.path;
  }
}

TEST_F(DraventFileSafety, LinkIsFollowedAndStaysALink) {
  fs::create_directory(Path("real"));
  const std::string target = Path("real/data.bin"), link = Path("link.bin");
  WriteFile(target, {1, 2, 3});
  chmod(target.c_str(), 0640);
  fs::create_symlink("real/data.bin", link);
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(link));
  uint8_t bytes[2] = {7, 8};
  int two = 2;
  ASSERT_EQ(doc.WriteBytes(3, bytes, two, 1, 1, -1), 0);
  ASSERT_TRUE(doc.OnSaveDocument(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{1, 2, 3, 7, 8}));
  struct stat st {};
  stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(Path("real")).size(), 1u);
  // A link to a write-protected file is refused like the file itself.
  chmod(target.c_str(), 0444);
  messages_.clear();
  EXPECT_FALSE(doc.OnSaveDocument(link));
  EXPECT_EQ(messages_, std::vector<int>{62244});
}

TEST_F(DraventFileSafety, KilledSaveLeavesTheOldFileAndNothingBesideIt) {
  const std::vector<uint8_t> old(48 << 20, 'o'), fresh((48 << 20) + 4096, 'n');
  const std::string path = Path("big.bin");
  const std::string flag = dir_.substr(0, dir_.size() - 1) + ".held";
  const std::function<bool(int64_t, int64_t)> points[] = {
      [](int64_t done, int64_t) { return done == 0; },                   // just made
      [](int64_t done, int64_t total) { return done >= total / 3; },     // part copied
      [](int64_t done, int64_t total) { return done == total; },         // copied, not yet synced
  };
  for (const auto& point : points) {
    WriteFile(path, old);
    const bool killed = suite::testing::KillChildWhen(
        [&] {
          CDraventDoc doc;
          if (!doc.OnOpenDocument(path)) return;
          std::vector<uint8_t> bytes = fresh;
          int count = static_cast<int>(bytes.size());
          doc.WriteBytes(0, bytes.data(), count, 0, 0, -1);
          HoldAt hold(flag, point);
          SetProgressDisplay(&hold);
          doc.OnSaveDocument(path);
        },
        [&] { return fs::exists(flag); });
    fs::remove(flag);
    EXPECT_TRUE(killed);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"big.bin"});
  }
}

TEST_F(DraventFileSafety, HostileInputsGiveAClearMessageAndNeverHang) {
  const std::string fifo = Path("pipe"), socketPath = Path("sock");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(Path("folder"));
  fs::create_symlink("pipe", Path("link-to-pipe"));
  struct Case {
    std::string path;
    int openMessage;  // 0: opens
  } cases[] = {
      {fifo, 62242},           {socketPath, 62242},          {"/dev/null", 62242},
      {"/dev/zero", 62242},    {Path("folder"), 62242},      {Path("link-to-pipe"), 62242},
      {Path("missing"), 61452},
      {Path("\xC3\xBC" "ber.bin"), 0},                        // non-ASCII
      {Path("bad\xFF\xFE name.bin"), 0},                      // not UTF-8
      {Path("\xE6\x97\xA5\xE6\x9C\xAC.bin"), 0},
  };
  AppState().settings.bookmarkFile = 1;
  for (const Case& c : cases) {
    if (c.openMessage == 0) WriteFile(c.path, {1, 2, 3});
    messages_.clear();
    CDraventDoc doc;
    EXPECT_EQ(doc.OnOpenDocument(c.path), c.openMessage == 0) << c.path;
    if (c.openMessage != 0) {
      EXPECT_EQ(messages_, std::vector<int>{c.openMessage}) << c.path;
      // Inserting it into a document is refused as well.
      CDraventDoc other;
      ASSERT_TRUE(other.OnNewDocument());
      EXPECT_EQ(other.InsertFile(c.path, 0), 1) << c.path;
      continue;
    }
    EXPECT_TRUE(messages_.empty()) << c.path;
    uint8_t byte = 0x44;
    int one = 1;
    ASSERT_EQ(doc.WriteBytes(3, &byte, one, 1, 1, -1), 0);
    ASSERT_TRUE(doc.OnSaveDocument(c.path)) << c.path;
    EXPECT_EQ(ReadFile(c.path), (std::vector<uint8_t>{1, 2, 3, 0x44})) << c.path;
  }
  // Saving into what is no file is refused at once.
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  for (const std::string& path : {fifo, std::string("/dev/null"), Path("folder")}) {
    messages_.clear();
    EXPECT_FALSE(doc.OnSaveDocument(path)) << path;
    EXPECT_EQ(messages_, std::vector<int>{62246}) << path;
  }
  close(sock);
}

TEST_F(DraventFileSafety, BookmarkFileThatIsNoPlainFileIsNeverReadOrWrittenThrough) {
  AppState().settings.bookmarkFile = 1;
  WriteFile(Path("doc.bin"), {1, 2, 3});
  // A FIFO where the bookmark file would be: the open does not wait on it.
  ASSERT_EQ(mkfifo(Path("docbin.bmf").c_str(), 0644), 0);
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(Path("doc.bin")));
  EXPECT_TRUE(messages_.empty());
  SetBookmark(doc, 0, "here", 1, 1);
  // Saving does not write into it, and refuses to save the document.
  EXPECT_FALSE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62247});
  unlink(Path("docbin.bmf").c_str());
  // Nor through a link into another file.
  WriteFile(Path("precious.txt"), {'k', 'e', 'e', 'p'});
  fs::create_symlink("precious.txt", Path("docbin.bmf"));
  messages_.clear();
  EXPECT_FALSE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62247});
  EXPECT_EQ(ReadFile(Path("precious.txt")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(ReadFile(Path("doc.bin")), (std::vector<uint8_t>{1, 2, 3}));
  // A plain bookmark file is replaced whole.
  unlink(Path("docbin.bmf").c_str());
  messages_.clear();
  ASSERT_TRUE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(ReadFile(Path("docbin.bmf")).size(), 1801u);
}

}  // namespace
}  // namespace dravent
