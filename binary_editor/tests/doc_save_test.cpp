// Saving a document among others and on files with more to them than bytes:
// one document per file whatever name opens it, a file changed on disk since
// it was opened is overwritten only when the user says so, a file deleted
// while open comes back with its mode, a bookmark file whose name cannot
// exist costs only the bookmarks, and a save in place keeps hard links and
// leaves the old contents in a copy that the next open names.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/tests/hold_progress.h"
#include "common/testing/fault_injection.h"

namespace dravent {
namespace {

namespace fs = std::filesystem;

class DraventSave : public DocFixture {
 protected:
  // Overwrites byte 0 of the document.
  static void Edit(CDraventDoc& doc, uint8_t value) {
    int one = 1;
    ASSERT_EQ(doc.WriteBytes(0, &value, one, 0, 1, -1), 0);
  }
  static struct stat StatOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
  }
};

TEST_F(DraventSave, AnOpenFileIsFoundUnderEveryNameItHas) {
  WriteFile(Path("a.bin"), {1, 2, 3});
  WriteFile(Path("other.bin"), {4});
  fs::create_symlink("a.bin", Path("link.bin"));
  fs::create_hard_link(Path("a.bin"), Path("hard.bin"));
  EXPECT_EQ(FindOpenDocument(Path("a.bin")), nullptr);
  {
    CDraventDoc fresh;
    ASSERT_TRUE(fresh.OnNewDocument());
    auto doc = std::make_unique<CDraventDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(Path("a.bin")));
    for (const std::string& name : {Path("a.bin"), dir_ + "./a.bin", dir_ + "/sub/../a.bin", Path("link.bin"),
                                    Path("hard.bin")})
      EXPECT_EQ(FindOpenDocument(name), doc.get()) << name;
    EXPECT_EQ(FindOpenDocument(Path("other.bin")), nullptr);
    EXPECT_EQ(FindOpenDocument(Path("missing.bin")), nullptr);
    // Deleted while open, its name still leads to it.
    unlink(Path("hard.bin").c_str());
    unlink(Path("a.bin").c_str());
    EXPECT_EQ(FindOpenDocument(Path("a.bin")), doc.get());
    doc->OnCloseDocument();
    EXPECT_EQ(FindOpenDocument(Path("a.bin")), nullptr);
    ASSERT_TRUE(doc->OnOpenDocument(Path("other.bin")));
    EXPECT_EQ(FindOpenDocument(Path("other.bin")), doc.get());
    doc.reset();
    EXPECT_EQ(FindOpenDocument(Path("other.bin")), nullptr);
  }
}

TEST_F(DraventSave, AFileChangedOnDiskIsOverwrittenOnlyWhenTheUserSaysSo) {
  const std::string path = Path("game.bin");
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"rewritten, same size", [&] {
         WriteFile(path, {7, 7, 7});
         struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
         utimensat(AT_FDCWD, path.c_str(), times, 0);
       }},
      {"grown", [&] { std::ofstream(path, std::ios::app) << 'x'; }},
      {"replaced", [&] {
         WriteFile(Path("new.bin"), {7, 7, 7});
         rename(Path("new.bin").c_str(), path.c_str());
       }},
      {"saved by another document", [&] {
         CDraventDoc other;
         ASSERT_TRUE(other.OnOpenDocument(path));
         Edit(other, 7);
         ASSERT_TRUE(other.OnSaveDocument(path));
       }},
  };
  for (const Change& change : changes) {
    for (const int answer : {kIdCancel, kIdNo, kIdYes}) {
      WriteFile(path, {1, 2, 3});
      CDraventDoc doc;
      ASSERT_TRUE(doc.OnOpenDocument(path));
      Edit(doc, 9);
      change.make();
      const std::vector<uint8_t> changed = ReadFile(path);
      messages_.clear();
      answer_ = answer;
      EXPECT_EQ(doc.OnSaveDocument(path), answer == kIdYes) << change.what;
      EXPECT_EQ(messages_, std::vector<int>{62280}) << change.what;
      EXPECT_EQ(doc.SaveAsWanted(), answer == kIdNo) << change.what;
      const std::vector<uint8_t> saved{9, 2, 3};
      EXPECT_EQ(ReadFile(path), answer == kIdYes ? saved : changed) << change.what;
      EXPECT_EQ(doc.IsModified(), answer != kIdYes) << change.what;
      // Once saved over, the file is the document's again: no more questions.
      if (answer != kIdYes) continue;
      Edit(doc, 8);
      messages_.clear();
      EXPECT_TRUE(doc.OnSaveDocument(path)) << change.what;
      EXPECT_TRUE(messages_.empty()) << change.what;
    }
  }
  // A file that nobody touched is saved without a question, and Save As to
  // another file asks nothing either.
  WriteFile(path, {1, 2, 3});
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  Edit(doc, 5);
  messages_.clear();
  EXPECT_TRUE(doc.OnSaveDocument(path));
  WriteFile(Path("elsewhere.bin"), {0});
  EXPECT_TRUE(doc.OnSaveDocument(Path("elsewhere.bin")));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DraventSave, AFileDeletedWhileOpenComesBackWithItsMode) {
  const std::string path = Path("kept.bin");
  WriteFile(path, {1, 2, 3});
  chmod(path.c_str(), 0604);
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  unlink(path.c_str());
  const mode_t old = umask(077);
  const bool saved = doc.OnSaveDocument(path);
  umask(old);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0604u);
}

TEST_F(DraventSave, ABookmarkFileNameTooLongToExistCostsOnlyTheBookmarks) {
  AppState().settings.bookmarkFile = 1;
  const std::string path = Path(std::string(251, 'a') + ".bin");  // a name of 255 bytes
  WriteFile(path, {1, 2, 3});
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  SetBookmark(doc, 0, "start", 0, 1);
  Edit(doc, 9);
  EXPECT_TRUE(doc.OnSaveDocument(path));
  EXPECT_EQ(messages_, std::vector<int>{62281});
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{9, 2, 3}));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(DraventSave, ASaveInPlaceKeepsHardLinksAndAKilledOneLeavesACopyThatTheNextOpenNames) {
  const std::string path = Path("game.bin"), link = Path("link.bin");
  std::vector<uint8_t> old(24 << 20, 'o');
  old[4321] = 'x';
  WriteFile(path, old);
  fs::create_hard_link(path, link);
  const bool attributes = setxattr(path.c_str(), "user.origin", "mine", 4, 0) == 0;
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  Edit(doc, 'n');
  ASSERT_TRUE(doc.OnSaveDocument(path));
  old[0] = 'n';
  EXPECT_EQ(ReadFile(link), old);
  EXPECT_EQ(StatOf(path).st_nlink, 2u);
  char origin[8] = {};
  if (attributes) {
    EXPECT_EQ(getxattr(path.c_str(), "user.origin", origin, sizeof origin), 4);
  }
  EXPECT_EQ(FilesInFolder(), 2);

  const std::string flag = dir_.substr(0, dir_.size() - 1) + ".held";
  const bool killed = suite::testing::KillChildWhen(
      [&] {
        CDraventDoc saving;
        if (!saving.OnOpenDocument(path)) return;
        std::vector<uint8_t> fresh(1000, 'f');
        int count = static_cast<int>(fresh.size());
        saving.WriteBytes(0, fresh.data(), count, 1, 0, -1);
        HoldAt hold(flag, [](int64_t done, int64_t total) { return done > 0 && done < total; });
        SetProgressDisplay(&hold);
        saving.OnSaveDocument(path);
      },
      [&] { return fs::exists(flag); });
  fs::remove(flag);
  ASSERT_TRUE(killed);
  const std::string copy = Path(".game.bin.before-save");
  EXPECT_EQ(ReadFile(copy), old);
  CDraventDoc next;
  messages_.clear();
  ASSERT_TRUE(next.OnOpenDocument(path));
  EXPECT_EQ(messages_, std::vector<int>{62282});
}

}  // namespace
}  // namespace dravent
