// What a save keeps besides the bytes (ACL, extended attributes, owner, group, hard links),
// the rewrite in place with its copy of the old contents, and the cleaner that removes only
// its own leftovers. Other users are played by forked children (root only; skipped otherwise).
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/testing/fault_injection.h"
#include "common/testing/other_user.h"

namespace {

namespace fs = std::filesystem;
using suite::AtomicFile;
using suite::WriteFileAtomically;
using suite::testing::AclEntry;
using suite::testing::AclValue;
using suite::testing::kOther;
using suite::testing::kOtherGroup;
using suite::testing::kSaver;
using suite::testing::kSaverGroup;
using suite::testing::kSharedGroup;
using suite::testing::NamedTemporaries;
using suite::testing::ReadWholeFile;
using suite::testing::RunAs;
using suite::testing::ScratchFolder;
using suite::testing::WriteWholeFile;

// Follows symbolic links. The struct starts zeroed, so a path that cannot be examined shows as
// mode 0 and inode 0 and fails the comparisons made with it.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// Every extended attribute of a file, "name=value;" in the order of the names.
std::string Attributes(const std::string& path) {
  char names[4096];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  std::vector<std::string> entries;
  // The kernel returns the names back to back, each ended by a zero byte, so the step is the
  // name's length plus one. On an error n is -1, the loop never runs and the result is "", the
  // same as for a file without attributes.
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[1024];
    const ssize_t size = ::getxattr(path.c_str(), names + at, value, sizeof value);
    // getxattr gives -1 when a value cannot be read or is longer than the buffer. The clamp to 0
    // keeps such an attribute in the list as "name=;" instead of turning -1 into a huge length.
    entries.push_back(std::string(names + at) + "=" +
                      std::string(value, static_cast<std::size_t>(std::max<ssize_t>(size, 0))) + ";");
  }
  // The order in which a file system lists attributes is not fixed; without sorting, two equal
  // sets could give different strings.
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& e : entries) all += e;
  return all;
}

// Dot files are included, so hidden temporaries and copies of old contents show up in the tests
// that compare folder listings.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

TEST(AtomicFileKeeps, AclAndExtendedAttributesWithoutWideningAccess) {
  // Mode 640, user 1234 may read and write through the ACL, mask rw; a user attribute.
  const std::string acl = AclValue({{1, 6}, {2, 6, 1234}, {4, 4}, {0x10, 6}, {0x20, 0}});
  // Runs once with the default temporaries and once with named ones; both ways of saving must keep
  // the same things.
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    ScratchFolder dir;
    const std::string path = dir / "shared.bin";
    WriteWholeFile(path, "old");
    ::chmod(path.c_str(), 0640);
    if (!SetAttribute(path, "system.posix_acl_access", acl) || !SetAttribute(path, "user.note", "kept"))
      GTEST_SKIP() << "no ACLs or user attributes on this file system";
    const std::string before = Attributes(path);
    // Read after the ACL is set, because the group bits of a mode then show the ACL's mask: 0640
    // has become 0660 here, and that is the mode the save has to keep.
    const mode_t mode = StatOf(path).st_mode;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(Attributes(path), before) << named;
    EXPECT_EQ(StatOf(path).st_mode, mode) << named;

    // A folder whose default ACL would grant more gives the new file none of it.
    const std::string plain = dir / "plain.bin";
    WriteWholeFile(plain, "old");
    ::chmod(plain.c_str(), 0600);
    // Set after plain.bin was made, so the old file has no ACL itself, while a file created in
    // this folder from now on inherits one. The save must drop what its new file inherits, or user
    // 1234 would gain access to a 0600 file.
    ASSERT_TRUE(SetAttribute(dir.path(), "system.posix_acl_default",
                             AclValue({{1, 7}, {2, 7, 1234}, {4, 7}, {0x10, 7}, {0x20, 7}})));
    ASSERT_TRUE(WriteFileAtomically(plain, "new", &error)) << error;
    EXPECT_EQ(Attributes(plain), "") << named;
    EXPECT_EQ(StatOf(plain).st_mode & 07777, 0600u) << named;
  }
}

TEST(AtomicFileKeeps, HardLinksStayOneFile) {
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    ScratchFolder dir;
    const std::string path = dir / "a.bin";
    // Much longer than the three new bytes, so a rewrite that forgot to cut the file would leave a
    // tail of 'o' and fail the read through b.bin.
    WriteWholeFile(path, std::string(100000, 'o'));
    fs::create_hard_link(path, dir / "b.bin");
    const ino_t inode = StatOf(path).st_ino;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
    // Renaming a new file over a.bin would give that name another inode and leave b.bin with the
    // old contents; the same inode and a link count of 2 show that neither happened.
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_nlink, 2u);
    EXPECT_EQ(ReadWholeFile(dir / "b.bin"), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.bin", "b.bin"}));
  }
}

TEST(AtomicFileKeeps, OwnerAndGroupThatTheUserCannotGiveAreKeptByARewriteInPlace) {
  if (!suite::testing::CanActAsOthers()) GTEST_SKIP() << "needs root to act as other users";
  ScratchFolder dir;
  ::chown(dir.path().c_str(), kSaver, kSaverGroup);
  // A user without privileges can give a new file only his own uid and a group he belongs to. The
  // saver is in 4242 and 4243, so the first two files can be replaced; the others would lose their
  // owner or group and must be rewritten in place.
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    AtomicFile::Way way;
  } cases[] = {
      {"own.bin", kSaver, kSaverGroup, AtomicFile::Way::kReplace},
      {"own-shared-group.bin", kSaver, kSharedGroup, AtomicFile::Way::kReplace},  // a group of the saver
      {"theirs.bin", kOther, kSharedGroup, AtomicFile::Way::kInPlace},            // writable through the group
      {"theirs-own-group.bin", kSaver, kOtherGroup, AtomicFile::Way::kInPlace},   // a group the saver is not in
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    WriteWholeFile(path, std::string(5000, 'o'));
    ::chown(path.c_str(), c.owner, c.group);
    ::chmod(path.c_str(), 0664);
    const mode_t mode = StatOf(path).st_mode;
    // Assertions made in a forked child do not reach the parent's test result, so the outcome
    // travels as exit status: 2 not opened, 1 not written, 3 saved but by the wrong way, 125 user
    // switch failed.
    const int status = RunAs(kSaver, kSaverGroup, {kSharedGroup}, [&] {
      AtomicFile file;
      if (!file.Open(path)) return 2;
      const bool right_way = file.way() == c.way;
      return file.Write("new") && file.Commit() ? (right_way ? 0 : 3) : 1;
    });
    EXPECT_EQ(status, 0) << c.name;
    const struct stat now = StatOf(path);
    EXPECT_EQ(ReadWholeFile(path), "new") << c.name;
    EXPECT_EQ(now.st_uid, c.owner) << c.name;
    EXPECT_EQ(now.st_gid, c.group) << c.name;
    EXPECT_EQ(now.st_mode, mode) << c.name;
  }
  // Four files went in and four remain, so neither temporaries nor the copies made for the
  // in-place cases are left.
  EXPECT_EQ(Names(dir.path()).size(), std::size(cases));
}

TEST(AtomicFileKeeps, AFolderTheUserCannotWriteKeepsTheCopyInTheSpareFolder) {
  if (!suite::testing::CanActAsOthers()) GTEST_SKIP() << "needs root to act as other users";
  ScratchFolder dir, spare;
  ::chmod(dir.path().c_str(), 0755);
  const std::string path = dir / "mine.bin";
  WriteWholeFile(path, "old contents");
  ::chown(path.c_str(), kSaver, kSaverGroup);
  ::chmod(path.c_str(), 0644);
  ::chmod(spare.path().c_str(), 01777);
  AtomicFile::Options options;
  options.spare_folder = spare.path();
  const int status = RunAs(kSaver, kSaverGroup, {}, [&] {
    AtomicFile file;
    // The saver owns the file but the folder belongs to root with mode 0755. No new name can be
    // made there, which rules out a replacement even though the file itself is writable.
    if (!file.Open(path, options) || file.way() != AtomicFile::Way::kInPlace) return 2;
    if (fs::path(file.BackupPath()).parent_path() != fs::path(spare.path())) return 3;
    // Checked before the first Write: the copy must be complete by the time Open returns, since
    // the rewrite destroys the original.
    if (ReadWholeFile(file.BackupPath()) != "old contents") return 4;
    return file.Write("new") && file.Commit() ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(Names(dir.path()).size(), 1u);
  EXPECT_TRUE(Names(spare.path()).empty());

  // With no folder to keep a copy in, the save is refused and the file left alone.
  ::chmod(spare.path().c_str(), 0755);
  // Neither folder now lets the saver create a file. Status 1 means that Open went ahead without a
  // copy, 2 that it refused for another reason than EACCES.
  const int refused = RunAs(kSaver, kSaverGroup, {}, [&] {
    AtomicFile file;
    if (file.Open(path, options)) return 1;
    return file.ErrorNumber() == EACCES ? 0 : 2;
  });
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(ReadWholeFile(path), "new");
}

TEST(AtomicFileKeeps, AFailedRewriteInPlacePutsTheOldContentsBack) {
  suite::testing::TinyFileSystem tiny("size=256k");
  if (!tiny.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string path = tiny / "a.bin", other = tiny / "b.bin";
  const std::string old(60000, 'o');
  WriteWholeFile(path, old);
  // The second link forces the rewrite in place, and the old contents are later read through it.
  fs::create_hard_link(path, other);
  // Room for the copy, not for the new contents.
  AtomicFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.way(), AtomicFile::Way::kInPlace);
  // The result is not checked here because the failure has to be reported by Commit at the latest.
  // The 400,000 bytes exceed the whole 262,144 of the file system, while the old file and its
  // copy, 60,000 each, fit.
  file.Write(std::string(400000, 'n'));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.ErrorNumber(), ENOSPC) << file.Error();
  EXPECT_EQ(ReadWholeFile(other), old);
  EXPECT_EQ(Names(tiny.path()), (std::vector<std::string>{"a.bin", "b.bin"}));
  // The same when the writer gives up part way.
  {
    // Goes out of scope without Commit, so its destructor has to undo the rewrite; the flush sends
    // the buffered bytes out first so that there is something to undo.
    AtomicFile dropped;
    ASSERT_TRUE(dropped.Open(path));
    dropped.Write(std::string(30000, 'n'));
    std::fflush(dropped.Stream());
  }
  EXPECT_EQ(ReadWholeFile(other), old);
  EXPECT_EQ(Names(tiny.path()), (std::vector<std::string>{"a.bin", "b.bin"}));
  // No room even for the copy: refused before the file is touched.
  suite::testing::TinyFileSystem small("size=96k");
  if (!small.ok()) GTEST_SKIP();
  // 96k is 98,304 bytes. The old file leaves about 38,000 free, less than the 60,000 its copy
  // needs.
  WriteWholeFile(small / "a.bin", old);
  fs::create_hard_link(small / "a.bin", small / "b.bin");
  AtomicFile refused;
  EXPECT_FALSE(refused.Open(small / "a.bin"));
  EXPECT_EQ(refused.ErrorNumber(), ENOSPC) << refused.Error();
  EXPECT_EQ(ReadWholeFile(small / "b.bin"), old);
  EXPECT_EQ(Names(small.path()), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST(AtomicFileKeeps, AKilledRewriteInPlaceLeavesTheWholeOldContentsInItsCopy) {
  for (const bool named : {false, true}) {
    NamedTemporaries way(named);
    ScratchFolder dir;
    const std::string path = dir / "game.bin";
    std::string old(3 << 20, 'o');
    // One odd byte in the fill, so that a copy with misplaced pieces does not compare equal.
    old[12345] = 'x';
    WriteWholeFile(path, old);
    fs::create_hard_link(path, dir / "link.bin");
    // Lies beside the scratch folder, not in it, to stay out of the listing below; it must
    // therefore be removed by hand.
    const std::string flag = dir.path() + ".rewriting";
    std::vector<std::string> while_saving;
    const bool killed = suite::testing::KillChildWhen(
        [&] {
          AtomicFile file;
          if (!file.Open(path)) return;
          file.Write(std::string(1 << 20, 'n'));
          std::fflush(file.Stream());
          // Written after the flush, so the parent cannot kill the child before the new bytes have
          // gone out.
          WriteWholeFile(flag, "");
          for (;;) ::pause();
        },
        [&] {
          if (!fs::exists(flag)) return false;
          // This runs in the parent while the child is still alive and holds its copy; the same
          // search after the kill must find it.
          while_saving = suite::FindLeftoverCopies(path);
          return true;
        });
    ASSERT_TRUE(killed);
    fs::remove(flag);
    EXPECT_TRUE(while_saving.empty()) << "a copy in use is no leftover";
    const std::vector<std::string> copies = suite::FindLeftoverCopies(path);
    ASSERT_EQ(copies, std::vector<std::string>{dir / ".game.bin.before-save"});
    EXPECT_EQ(ReadWholeFile(copies[0]), old);
    EXPECT_EQ(StatOf(copies[0]).st_mode & 07777, 0600u);
    // The next rewrite keeps that copy and makes its own beside it.
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadWholeFile(dir / "link.bin"), "new");
    EXPECT_EQ(suite::FindLeftoverCopies(path), copies);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".game.bin.before-save", "game.bin", "link.bin"}));
  }
}

TEST(AtomicFileKeeps, OnlyThisUsersOwnLeftoverTemporariesAreRemoved) {
  // An unnamed temporary vanishes with its process, so a killed writer would leave nothing to
  // clean up.
  NamedTemporaries named;
  ScratchFolder dir;
  ::chmod(dir.path().c_str(), 01777);
  const std::string path = dir / "victim.bin";
  WriteWholeFile(path, "old");
  ::chown(path.c_str(), kOther, kOtherGroup);  // a file of the other user, writable by all
  ::chmod(path.c_str(), 0666);
  // Look-alikes that this program did not make, of the saver and of another user.
  const std::string look_alike = dir / ".victim.bin.~backup.tmp";
  const std::string theirs_look_alike = dir / ".victim.bin.~0123456789.tmp";
  WriteWholeFile(look_alike, "mine");
  WriteWholeFile(theirs_look_alike, "theirs");
  ::chmod(theirs_look_alike.c_str(), 0600);
  // A real leftover of a killed writer, made by another user when we can act as one.
  auto leave_temporary = [&] {
    const std::string flag = dir.path() + ".made";
    suite::testing::KillChildWhen(
        [&] {
          // If the switch fails the child ends without a temporary, and the count of 1 asserted
          // below fails.
          if (suite::testing::CanActAsOthers() && !suite::testing::BecomeUser(kOther, kOtherGroup)) return;
          AtomicFile file;
          if (!file.Open(path)) return;
          WriteWholeFile(flag, "");
          for (;;) ::pause();
        },
        [&] { return fs::exists(flag); });
    fs::remove(flag);
  };
  leave_temporary();
  ::chown(theirs_look_alike.c_str(), kOther, kOtherGroup);
  auto temporaries = [&] {
    int n = 0;
    for (const auto& name : Names(dir.path())) n += suite::IsTemporaryFor(path, name);
    return n;
  };
  // The two look-alikes are already in the folder, so a count of 1 also shows that they are not
  // taken for temporaries.
  ASSERT_EQ(temporaries(), 1);
  const bool theirs = suite::testing::CanActAsOthers();
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
  // As root the leftover belongs to kOther and stays, giving 1. Otherwise the child ran as this
  // same user, so the save removes it, giving 0. In both cases the save's own temporary must be
  // gone.
  EXPECT_EQ(temporaries(), theirs ? 1 : 0) << "another user's temporary is not ours to remove";
  EXPECT_EQ(ReadWholeFile(look_alike), "mine");
  EXPECT_EQ(ReadWholeFile(theirs_look_alike), "theirs");
  EXPECT_FALSE(suite::IsTemporaryFor(path, ".victim.bin.~backup.tmp"));
  EXPECT_FALSE(suite::IsTemporaryFor(path, ".victim.bin.~0123456789.tmp"));
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_TRUE(suite::FindLeftoverCopies(path).empty());
}

}  // namespace
