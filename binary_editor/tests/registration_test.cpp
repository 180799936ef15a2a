// The document type's registration with the desktop: written once, then left
// alone; *.bin taken only where no other type holds it; files it did not
// write untouched; failures reported with the old files kept.
#include "binary_editor/ui/registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/testing/fault_injection.h"

namespace dravent::ui {
namespace {

namespace fs = std::filesystem;
using suite::testing::ReadWholeFile;
using suite::testing::ScratchFolder;
using suite::testing::WriteWholeFile;

// Each test gets its own scratch folder with a user data home and one shared data folder beneath
// it. The tests change places_ or put files there, call Register(), then look at the two files
// that Desktop() and Package() name and at the refreshes noted in refreshed_.
class Registration : public ::testing::Test {
 protected:
  // Only the shared mime folder is made here. The user's data home does not exist yet, so a first
  // registration has to make the folders it writes into.
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    places_.dataHome = scratch_ / "home";
    places_.dataDirs = {scratch_ / "shared"};
    places_.program = "/opt/dravent/bin/dravent";
    fs::create_directories(places_.dataDirs[0] + "/mime");
  }

  // Stands in for update-mime-database: lists the types of the user's packages.
  RegistrationResult Register() {
    return RegisterDocumentType(places_, [this](const std::string& mime, std::string&) {
      refreshed_.push_back(mime);
      WriteWholeFile(mime + "/types", std::string(kDocumentType) + "\n");
      return true;
    });
  }

  std::string Desktop() const { return places_.dataHome + "/applications/dravent.desktop"; }
  std::string Package() const { return places_.dataHome + "/mime/packages/dravent-document.xml"; }

  // A failed stat fails the test but still returns a zeroed struct, so the comparisons that follow
  // run on.
  static struct stat Stat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
  }

  ScratchFolder scratch_;
  RegistrationPlaces places_;
  // One entry for each refresh of the type cache, so its size tells how often a registration asked
  // for one.
  std::vector<std::string> refreshed_;
};

TEST_F(Registration, WritesOnceThenLeavesAllAsItIs) {
  const RegistrationResult first = Register();
  EXPECT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.wrote);
  EXPECT_TRUE(first.holdsGlob);
  const std::string entry = ReadWholeFile(Desktop());
  EXPECT_NE(entry.find("Exec=\"/opt/dravent/bin/dravent\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-dravent-document;\n"), std::string::npos) << entry;
  const std::string package = ReadWholeFile(Package());
  EXPECT_NE(package.find("<comment>Hex Document</comment>"), std::string::npos) << package;
  EXPECT_NE(package.find("<glob pattern=\"*.bin\""), std::string::npos) << package;
  // Two files were written, yet the cache is refreshed once, and for the user's mime folder only.
  EXPECT_EQ(refreshed_, std::vector<std::string>{places_.dataHome + "/mime"});

  // Equal contents would not show a needless rewrite, so the files' identity and times are kept
  // for comparison.
  const struct stat entryBefore = Stat(Desktop()), packageBefore = Stat(Package());
  const RegistrationResult second = Register();
  EXPECT_TRUE(second.ok) << second.error;
  EXPECT_FALSE(second.wrote);
  EXPECT_EQ(refreshed_.size(), 1u) << "the type cache was refreshed again";
  for (const auto& [path, before] : {std::pair{Desktop(), entryBefore}, std::pair{Package(), packageBefore}}) {
    const struct stat after = Stat(path);
    // A new inode would betray a file replaced by renaming another over it; a new modification
    // time would betray one rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << path;
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << path;
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << path;
  }
}

TEST_F(Registration, TakesBinOnlyWhereNoOtherTypeHoldsIt) {
  struct Case {
    const char* name;
    bool shared;  // in the shared database, else in the user's
    const char* file;
    const char* line;
    const char* holder;  // "" when *.bin stays free for dravent
  };
  // A globs2 line is weight:type:pattern with optional flags, a globs line just type:pattern.
  // "60:application/x-cd-image:*.BIN" holds *.bin because patterns ignore case, but with the flag
  // cs it matches upper case alone and *.bin stays free. The patterns *.bin2 and *bin are
  // different ones, and the line of bare colons must be passed over without harm.
  const Case cases[] = {
      {"shared globs2", true, "globs2", "50:application/x-rom-image:*.bin\n", "application/x-rom-image"},
      {"upper-case pattern", true, "globs2", "60:application/x-cd-image:*.BIN\n", "application/x-cd-image"},
      {"case-sensitive upper-case pattern", true, "globs2", "60:application/x-cd-image:*.BIN:cs\n", ""},
      {"old globs file", true, "globs", "application/x-old-thing:*.bin\n", "application/x-old-thing"},
      {"the user's own database", false, "globs2", "50:text/x-mine:*.bin\n", "text/x-mine"},
      {"dravent's own glob", false, "globs2", "10:application/x-dravent-document:*.bin\n", ""},
      {"other patterns only", true, "globs2", "# comment\n50:application/x-bin2:*.bin2\n50:a/b:*bin\n:::\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The package and database of the case before would otherwise decide this one. The shared
    // folder comes back only for the shared cases, so registration must also succeed when a listed
    // data folder is missing.
    fs::remove_all(scratch_ / "home");
    fs::remove_all(scratch_ / "shared");
    const std::string folder = (c.shared ? places_.dataDirs[0] : places_.dataHome) + "/mime";
    fs::create_directories(folder);
    WriteWholeFile(folder + "/" + c.file, c.line);
    const RegistrationResult result = Register();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.holder, c.holder);
    EXPECT_EQ(result.holdsGlob, std::string(c.holder).empty());
    const bool glob = ReadWholeFile(Package()).find("*.bin") != std::string::npos;
    // The flag in the result and the package on disk must agree; the desktop entry is written
    // whether or not *.bin was free.
    EXPECT_EQ(glob, result.holdsGlob);
    EXPECT_TRUE(fs::exists(Desktop()));
  }
}

TEST_F(Registration, GivesBinUpWhenAnotherTypeComesToHoldIt) {
  ASSERT_TRUE(Register().holdsGlob);
  // The package on disk already claims *.bin when this rival appears, so the next call has to
  // rewrite a file of its own rather than leave it alone.
  WriteWholeFile(places_.dataDirs[0] + "/mime/globs2", "50:application/x-rom-image:*.bin\n");
  const RegistrationResult result = Register();
  EXPECT_TRUE(result.wrote);
  EXPECT_EQ(result.holder, "application/x-rom-image");
  EXPECT_EQ(ReadWholeFile(Package()).find("*.bin"), std::string::npos);
  // One refresh for the first writing and one for the rewrite without the glob.
  EXPECT_EQ(refreshed_.size(), 2u);
  EXPECT_NE(RegistrationReport(result).find("application/x-rom-image"), std::string::npos);
}

TEST_F(Registration, LeavesFilesItDidNotWrite) {
  fs::create_directories(places_.dataHome + "/applications");
  // This entry stands at the very path registration would write to. It must survive byte for byte,
  // with the result still ok and the note naming the path.
  WriteWholeFile(Desktop(), "[Desktop Entry]\nName=My own\n");
  const RegistrationResult result = Register();
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ReadWholeFile(Desktop()), "[Desktop Entry]\nName=My own\n");
  EXPECT_NE(result.note.find(Desktop()), std::string::npos) << result.note;
  EXPECT_TRUE(fs::exists(Package()));
}

TEST_F(Registration, FailureIsReportedAndKeepsWhatWasThere) {
  // No folder can be made where a file stands: the entry fails, the type goes on.
  fs::create_directories(places_.dataHome);
  WriteWholeFile(places_.dataHome + "/applications", "a file");
  RegistrationResult result = Register();
  // One failed part makes the whole result fail, even though the package was written.
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(Desktop()), std::string::npos) << result.error;
  EXPECT_TRUE(fs::exists(Package()));
  EXPECT_NE(RegistrationReport(result).find("could not be registered"), std::string::npos);

  // A full file system: the package to rewrite stays as it was.
  suite::testing::TinyFileSystem tiny("size=64k,nr_inodes=64");
  if (!tiny.ok()) GTEST_SKIP() << "no tmpfs to fill";
  // Desktop() and Package() build their paths from dataHome on each call, so they now point into
  // the small file system. The shared folder stays in the scratch folder and can still be written
  // once the small one is full.
  places_.dataHome = tiny.path();
  result = Register();
  ASSERT_TRUE(result.ok) << result.error;
  const std::string old = ReadWholeFile(Package());
  WriteWholeFile(tiny / "filler", std::string(1 << 20, 'x'));  // as much as fits
  // The new holder changes what the package must say. Without it the second call would find
  // nothing to write and could not fail.
  WriteWholeFile(places_.dataDirs[0] + "/mime/globs2", "50:application/x-rom-image:*.bin\n");
  result = Register();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(Package()), std::string::npos) << result.error;
  EXPECT_EQ(ReadWholeFile(Package()), old);
}

TEST_F(Registration, ExecKeyQuotesTheProgram) {
  // Unescaped, the path ends in dra"ve$nt`x\100%. In the entry $ becomes \\$, the single backslash
  // becomes four and % becomes %%, while the %f after the closing quote keeps its single percent
  // sign because it is the field code for the file to open.
  places_.program = "/opt/my tools/dra\"ve$nt`x\\100%";
  ASSERT_TRUE(Register().ok);
  const std::string entry = ReadWholeFile(Desktop());
  // Quoted, with \" \$ \` \\ inside the quotes; then every backslash doubled
  // and % doubled for the key.
  EXPECT_NE(entry.find("Exec=\"/opt/my tools/dra\\\\\"ve\\\\$nt\\\\`x\\\\\\\\100%%\" %f\n"), std::string::npos)
      << entry;
}

TEST_F(Registration, ProgramPathThatIsNoTextIsRefused) {
  // The count 9 takes the eight characters of "/opt/dra" and the byte 0xFF, which can occur
  // nowhere in UTF-8. Only the desktop entry is refused; the package is still written.
  places_.program = std::string("/opt/dra\xff", 9) + "vent";
  const RegistrationResult result = Register();
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(fs::exists(Desktop()));
  EXPECT_TRUE(fs::exists(Package()));
}

TEST_F(Registration, DesktopDatabaseSeesTheType) {
  // With the desktop's own tool, when it is there.
  if (std::system("command -v update-mime-database >/dev/null 2>&1") != 0) GTEST_SKIP() << "no update-mime-database";
  // Called without a callback, so the refresh is the real one and globs2 is the tool's own output.
  const RegistrationResult first = RegisterDocumentType(places_);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.note.empty()) << first.note;
  const std::string globs = places_.dataHome + "/mime/globs2";
  EXPECT_NE(ReadWholeFile(globs).find("application/x-dravent-document:*.bin"), std::string::npos);
  // The tool writes globs2 when it runs, so an unchanged inode and time show that the second call
  // did not run it.
  const struct stat before = Stat(globs);
  EXPECT_FALSE(RegisterDocumentType(places_).wrote);
  const struct stat after = Stat(globs);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace dravent::ui
