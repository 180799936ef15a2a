// Test support for files of several users: work run in a forked child as a given user with
// given groups, POSIX ACLs built as the raw "system.posix_acl_access" value, a switch to the
// named temporaries of file systems without unnamed files, and writer calls made to fail.
#pragma once

#include <grp.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/testing/fault_injection.h"

namespace suite::testing {

// Users and groups that exist only as numbers: a saver, another user, a group they share.
constexpr uid_t kSaver = 4242, kOther = 4244;
constexpr gid_t kSaverGroup = 4242, kSharedGroup = 4243, kOtherGroup = 4244;

inline bool CanActAsOthers() { return ::geteuid() == 0; }

// Switches this process to `uid` with primary group `gid` and the supplementary `groups`;
// false when it cannot.
inline bool BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {}) {
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}

// Runs `work` in a forked child as `uid` with primary group `gid` and the supplementary
// `groups`; its exit status, or 128 + the signal that ended it, 125 when the switch failed.
inline int RunAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& work) {
  return RunInChild([&] { return BecomeUser(uid, gid, groups) ? work() : 125; });
}

// One entry of an ACL: tag (1 owner, 2 user, 4 owning group, 8 group, 0x10 mask, 0x20 others),
// permission bits (4 r, 2 w, 1 x) and, for 2 and 8, the user or group.
struct AclEntry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id = 0xFFFFFFFFu;
};

// The value of "system.posix_acl_access" (or "system.posix_acl_default") for the entries,
// which must come in the order of their tags.
inline std::string AclValue(std::initializer_list<AclEntry> entries) {
  std::string value;
  auto put = [&value](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) value += static_cast<char>(v >> (8 * i));
  };
  put(2, 4);
  for (const AclEntry& e : entries) put(e.tag, 2), put(e.perm, 2), put(e.id, 4);
  return value;
}

// Named temporaries for as long as it lives.
class NamedTemporaries {
 public:
  explicit NamedTemporaries(bool named = true) { suite::UseNamedTemporaries(named); }
  ~NamedTemporaries() { suite::UseNamedTemporaries(false); }
  NamedTemporaries(const NamedTemporaries&) = delete;
  NamedTemporaries& operator=(const NamedTemporaries&) = delete;
};

// Calls of one kind fail with `err` in the writer for as long as it lives.
class WriterFault {
 public:
  WriterFault(suite::WriterCall call, int err) : call_(call) { suite::FailWriterCalls(call, err); }
  ~WriterFault() { suite::FailWriterCalls(call_, 0); }
  WriterFault(const WriterFault&) = delete;
  WriterFault& operator=(const WriterFault&) = delete;

 private:
  suite::WriterCall call_;
};

}  // namespace suite::testing
