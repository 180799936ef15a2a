// Saving a document among others and on files with more to them than bytes:
// one document per file whatever name opens it, a file changed on disk since
// it was opened, or while it is being saved, is overwritten only when the user
// says so, a second dravent saving the same file waits and then asks, a file
// deleted while open comes back with its mode, the bookmark file is replaced
// only once the document is saved (and a name that cannot exist costs only the
// bookmarks), and a save in place keeps hard links and leaves the old contents
// in a copy that the next open names.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "binary_editor/doc_io.h"
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/tests/hold_progress.h"
#include "common/atomic_file.h"
#include "common/testing/fault_injection.h"
#include "common/testing/other_user.h"
#include "common/testing/other_writer.h"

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

// Progress shown while a document is saved: the texts, and a hook called
// once the new contents are all written, before the file is replaced.
class WatchSave : public ProgressDisplay {
 public:
  std::vector<std::string> texts;
  std::function<void()> written;
  std::function<void(const std::string&)> shown;
  void ShowProgress(bool, const std::string& text) override {
    texts.push_back(text);
    current_ = text;
    if (shown) shown(text);
  }
  void StepProgress(int64_t done, int64_t total) override {
    if (current_.rfind("Writing to file", 0) == 0 && done == total && written) {
      auto once = std::move(written);
      written = nullptr;
      once();
    }
  }
  void HideProgress() override {}

 private:
  std::string current_;
};

TEST_F(DraventSave, AnOpenFileIsFoundUnderEveryNameItHas) {
  WriteFile(Path("a.bin"), {1, 2, 3});
  WriteFile(Path("other.bin"), {4});
  fs::create_symlink("a.bin", Path("link.bin"));
  fs::create_hard_link(Path("a.bin"), Path("hard.bin"));
  fs::create_directory(Path("sub"));
  // lnk/.. is the folder above far/deep, not this one: lnk/../a.bin is another file.
  fs::create_directories(Path("far/deep"));
  fs::create_symlink("far/deep", Path("lnk"));
  WriteFile(Path("far/a.bin"), {9});
  EXPECT_EQ(FindOpenDocument(Path("a.bin")), nullptr);
  {
    CDraventDoc fresh;
    ASSERT_TRUE(fresh.OnNewDocument());
    auto doc = std::make_unique<CDraventDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(Path("a.bin")));
    for (const std::string& name : {Path("a.bin"), dir_ + "./a.bin", dir_ + "/sub/../a.bin", Path("link.bin"),
                                    Path("hard.bin")})
      EXPECT_EQ(FindOpenDocument(name), doc.get()) << name;
    for (const std::string& name : {Path("other.bin"), Path("missing.bin"), Path("lnk/../a.bin"),
                                    Path("nowhere/../a.bin")})
      EXPECT_EQ(FindOpenDocument(name), nullptr) << name;
    CDraventDoc far;
    ASSERT_TRUE(far.OnOpenDocument(Path("lnk/../a.bin")));
    EXPECT_EQ(Contents(far), std::vector<uint8_t>{9});
    EXPECT_EQ(FindOpenDocument(Path("lnk/../a.bin")), &far);
    EXPECT_EQ(FindOpenDocument(Path("far/a.bin")), &far);
    EXPECT_EQ(FindOpenDocument(Path("a.bin")), doc.get());
    EXPECT_TRUE(SameFile(Path("far/deep/../a.bin"), Path("lnk/../a.bin")));
    EXPECT_FALSE(SameFile(Path("a.bin"), Path("lnk/../a.bin")));
    far.OnCloseDocument();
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
      {"rewritten, same size, old time put back", [&] {
         ASSERT_TRUE(suite::testing::RewriteKeepingTime(path, "\x07\x07\x07"));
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

TEST_F(DraventSave, AChangeWhileTheSaveRunsIsAskedAboutBeforeTheFileIsReplaced) {
  // Another program rewrites the file after the save has looked at it, while
  // the new contents are written: keeping size and time as copying tools do,
  // or growing it. The save asks before it replaces the file.
  const std::string path = Path("game.bin");
  const std::function<void()> changes[] = {
      [&] { ASSERT_TRUE(suite::testing::RewriteKeepingTime(path, std::string(3, 't'))); },
      [&] { WriteFile(path, {'t', 't', 't', 't'}); },
  };
  for (const auto& change : changes) {
    for (const int answer : {kIdCancel, kIdNo, kIdYes}) {
      WriteFile(path, {1, 2, 3});
      CDraventDoc doc;
      ASSERT_TRUE(doc.OnOpenDocument(path));
      Edit(doc, 9);
      std::vector<uint8_t> theirs;
      WatchSave watch;
      watch.written = [&] {
        change();
        theirs = ReadFile(path);
      };
      SetProgressDisplay(&watch);
      messages_.clear();
      answer_ = answer;
      const bool saved = doc.OnSaveDocument(path);
      SetProgressDisplay(nullptr);
      EXPECT_EQ(saved, answer == kIdYes);
      EXPECT_EQ(messages_, std::vector<int>{62280});
      EXPECT_EQ(doc.SaveAsWanted(), answer == kIdNo);
      EXPECT_EQ(ReadFile(path), answer == kIdYes ? std::vector<uint8_t>({9, 2, 3}) : theirs);
      EXPECT_EQ(doc.IsModified(), answer != kIdYes);
      EXPECT_EQ(FilesInFolder(), 1);
    }
  }
}

TEST_F(DraventSave, ASecondDraventSavingTheFileWaitsForTheFirstAndThenAsks) {
  const std::string path = Path("shared.bin");
  WriteFile(path, {1, 2, 3});
  suite::testing::Signal ready, go, waiting;
  // The second program opened the file before the first saved it.
  suite::testing::Beside second([&] {
    CDraventDoc doc;
    if (!doc.OnOpenDocument(path)) return 10;
    uint8_t byte = 0x22;
    int one = 1;
    if (doc.WriteBytes(1, &byte, one, 0, 1, -1) != 0) return 11;
    std::vector<int> shown;
    AppState().messageHandler = [&](const DraventMessage& m) { return shown.push_back(m.textId), kIdCancel; };
    WatchSave watch;
    bool told = false;
    watch.shown = [&](const std::string& text) {
      if (text.find("Waiting for another program") == std::string::npos || told) return;
      told = true;
      waiting.Send('w');
    };
    SetProgressDisplay(&watch);
    ready.Send('r');
    if (go.Wait() != 'g') return 12;
    const bool saved = doc.OnSaveDocument(path);
    if (!told) waiting.Send('x');
    return !saved && told && shown == std::vector<int>{62280} && doc.IsModified() ? 0 : 13;
  });
  ASSERT_EQ(ready.Wait(), 'r');
  CDraventDoc first;
  ASSERT_TRUE(first.OnOpenDocument(path));
  Edit(first, 0x11);
  WatchSave watch;
  char seen = 0;
  watch.written = [&] {
    go.Send('g');
    seen = waiting.Wait();
  };
  SetProgressDisplay(&watch);
  const bool saved = first.OnSaveDocument(path);
  SetProgressDisplay(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(seen, 'w') << "the second save did not wait";
  EXPECT_EQ(second.Finish(), 0);
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{0x11, 2, 3}));
  EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(DraventSave, AFileLockedTooLongByAnotherProgramIsNamedAndLeftAlone) {
  const std::string path = Path("busy.bin");
  WriteFile(path, {1, 2, 3});
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  Edit(doc, 9);
  const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const int wait = CDraventDoc::LockWait();
  CDraventDoc::LockWait() = 100;
  WatchSave watch;
  SetProgressDisplay(&watch);
  DraventMessage told;
  AppState().messageHandler = [&](const DraventMessage& m) { return told = m, kIdOk; };
  const bool saved = doc.OnSaveDocument(path);
  SetProgressDisplay(nullptr);
  CDraventDoc::LockWait() = wait;
  close(holder);
  EXPECT_FALSE(saved);
  EXPECT_EQ(told.textId, 62284);
  EXPECT_NE(told.text.find(path), std::string::npos) << told.text;
  EXPECT_EQ(watch.texts, std::vector<std::string>{"Waiting for another program to finish saving " + path + "..."});
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(DraventSave, TheBookmarkFileIsReplacedOnlyOnceTheDocumentIsSaved) {
  AppState().settings.bookmarkFile = 1;
  const std::string path = Path("doc.bin"), marks = Path("docbin.bmf");
  WriteFile(path, {1, 2, 3});
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  SetBookmark(doc, 0, "first", 1, 1);
  Edit(doc, 9);
  ASSERT_TRUE(doc.OnSaveDocument(path));
  const std::vector<uint8_t> saved = ReadFile(marks);
  ASSERT_EQ(saved.size(), 1801u);
  SetBookmark(doc, 0, "second", 2, 1);
  Edit(doc, 8);
  // The copy fails (a full disk), or the file changed meanwhile and the user
  // keeps it: neither file changes, and nothing is left beside them.
  const std::function<void()> failures[] = {
      [] { IoFaults() = IoFaultPlan{1, 1000, ENOSPC}; },
      [&] {
        answer_ = kIdCancel;
        ASSERT_TRUE(suite::testing::RewriteKeepingTime(path, "\x09\x02\x04"));
      },
  };
  for (const auto& fail : failures) {
    const std::vector<uint8_t> before = ReadFile(path);
    fail();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    IoFaults() = IoFaultPlan{};
    EXPECT_EQ(ReadFile(marks), saved);
    EXPECT_EQ(FilesInFolder(), 2);
    EXPECT_TRUE(doc.IsModified());
  }
  answer_ = kIdYes;
  ASSERT_TRUE(doc.OnSaveDocument(path));
  EXPECT_NE(ReadFile(marks), saved);
  CDraventDoc again;
  ASSERT_TRUE(again.OnOpenDocument(path));
  EXPECT_STREQ(again.m_bookmarks[0].name, "second");
}

TEST_F(DraventSave, WhatTheWriterCouldNotDoAfterTheFileWasWholeIsNotLost) {
  const std::string path = Path("game.bin");
  WriteFile(path, {1, 2, 3});
  fs::create_hard_link(path, Path("link.bin"));
  CDraventDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  // The saved file cannot be looked at: the next save cannot know it as its
  // own, so it asks rather than overwriting what it cannot vouch for.
  Edit(doc, 9);
  {
    suite::testing::WriterFault fault(suite::WriterCall::kStatWritten, EIO);
    ASSERT_TRUE(doc.OnSaveDocument(path));
  }
  ASSERT_TRUE(suite::testing::RewriteKeepingTime(path, "\x07\x07\x07"));
  Edit(doc, 8);
  messages_.clear();
  answer_ = kIdCancel;
  EXPECT_FALSE(doc.OnSaveDocument(path));
  EXPECT_EQ(messages_, std::vector<int>{62280});
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{7, 7, 7}));
  // The copy of the old contents kept during a save in place cannot be
  // removed: the file is saved, and the user is told where the copy is.
  answer_ = kIdYes;
  messages_.clear();
  {
    suite::testing::WriterFault fault(suite::WriterCall::kUnlink, EPERM);
    EXPECT_TRUE(doc.OnSaveDocument(path));
  }
  EXPECT_EQ(messages_, (std::vector<int>{62280, 62286}));
  EXPECT_EQ(ReadFile(Path("link.bin")), (std::vector<uint8_t>{8, 2, 3}));
  EXPECT_EQ(ReadFile(Path(".game.bin.before-save")), (std::vector<uint8_t>{7, 7, 7}));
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
