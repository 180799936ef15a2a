// Bookmarks of CDraventDoc: the 64-entry table, its movement with inserted
// and deleted bytes, and the 1801-byte ".bmf" file kept in the bookmark
// folder. The reader takes a file only when it is complete and carries the
// magic; anything else leaves the table as it was, and an entry whose offset
// lies outside the document stays free. The writer replaces the file whole,
// never writes through a link into another file, and during a save makes the
// new file ready first and puts it in place only once the document is saved.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "binary_editor/doc_io.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "common/atomic_file.h"

namespace dravent {

namespace {

const char kMagic[9] = {'B', 'O', 'O', 'K', 'M', 'A', 'R', 'K', 0};
constexpr int kRecordSize = 28;
constexpr int kRecordNameSize = 16;
constexpr size_t kMaxNameLength = 15;

bool IsAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool CDraventDoc::HasFreeBookmark() const {
  for (const auto& entry : m_bookmarks)
    if (!entry.Used()) return true;
  return false;
}

void CDraventDoc::MoveBookmarksForInsert(int64_t offset, int64_t count) {
  for (auto& entry : m_bookmarks)
    if (entry.Used() && entry.moveable && entry.offset >= offset) entry.offset += count;
}

void CDraventDoc::MoveBookmarksForDelete(int64_t offset, int64_t count) {
  for (auto& entry : m_bookmarks) {
    if (!entry.Used() || !entry.moveable || entry.offset < offset) continue;
    if (entry.offset - offset < count) entry.name[0] = 0;
    else entry.offset -= count;
  }
}

std::string CDraventDoc::GetBookmarkFileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot, 1);
  unsigned sum = 0;
  std::string key;
  for (unsigned char c : name) {
    sum += c;
    if (IsAlnum(c)) key += static_cast<char>(c);
  }
  if (key.empty()) key = std::to_string(static_cast<int>(sum));
  const size_t length = key.size();
  if (length > 8) {
    unsigned head = 0;
    for (size_t i = 0; i < length - 8; ++i) head += static_cast<unsigned char>(key[i]);
    key[length - 8] = '~';
    key[length - 7] = static_cast<char>('a' + (head & 15));
  }
  return WithTrailingSlash(AppState().settings.bookmarkFolder) + key + ".bmf";
}

DocMessage CDraventDoc::PrepareBookmarkFile(const std::string& documentPath, suite::AtomicFile& out) {
  uint8_t image[kBookmarkFileSize] = {};
  std::memcpy(image, kMagic, sizeof kMagic);
  for (int k = 0; k < kBookmarkCount; ++k) {
    uint8_t* record = image + 9 + kRecordSize * k;
    const BookmarkEntry& entry = m_bookmarks[k];
    size_t length = strnlen(entry.name, sizeof entry.name);
    std::memcpy(record, entry.name, std::min(length, kMaxNameLength));
    const auto offset = static_cast<uint32_t>(std::clamp<int64_t>(entry.offset, 0, INT32_MAX));
    for (int i = 0; i < 4; ++i) {
      record[16 + i] = static_cast<uint8_t>(offset >> (8 * i));
      record[20 + i] = static_cast<uint8_t>(static_cast<uint32_t>(entry.moveable) >> (8 * i));
    }
  }
  const std::string path = GetBookmarkFileName(documentPath);
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return {62247, 62067, kMbIconStop, path};
  }
  if (!out.Open(path)) {
    const int err = out.ErrorNumber();
    if (err == ENAMETOOLONG) return {62281, 62063, kMbIconExclamation, path};
    if (err == ENOENT || err == ENOTDIR) return {62150, 62063, kMbIconExclamation, {}};
    if (err == ENOSPC || err == EDQUOT) return {62070, 62067, kMbIconStop, {}};
    return {62151, 62067, kMbIconStop, {}};
  }
  // Flushed now, so that a full disk shows before the document is written.
  if (!out.Write(image, sizeof image) || std::fflush(out.Stream()) != 0) {
    const int err = out.ErrorNumber() != 0 ? out.ErrorNumber() : errno;
    out.Abandon();
    if (err == ENOSPC || err == EDQUOT) return {62070, 62067, kMbIconStop, {}};
    return {62071, 62067, kMbIconStop, {}};
  }
  return {};
}

DocMessage CDraventDoc::WriteBookmarkImage(const std::string& documentPath) {
  suite::AtomicFile out;
  const DocMessage failure = PrepareBookmarkFile(documentPath, out);
  if (failure.text != 0 || out.Commit()) return failure;
  const int err = out.ErrorNumber();
  if (err == ENOSPC || err == EDQUOT) return {62070, 62067, kMbIconStop, {}};
  return {62071, 62067, kMbIconStop, {}};
}

bool CDraventDoc::WriteBookmarkFile(const std::string& documentPath) {
  const DocMessage failure = WriteBookmarkImage(documentPath);
  if (failure.text != 0) ShowMessage(failure.text, failure.caption, failure.flags, failure.arg);
  return failure.text == 0;
}

void CDraventDoc::ReadBookmarkFile(const std::string& documentPath) {
  const std::string path = GetBookmarkFileName(documentPath);
  int fd = -1;
  struct stat info {};
  if (OpenForReading(path, fd, info) != OpenResult::kOk) return;
  uint8_t image[kBookmarkFileSize];
  size_t got = 0;
  while (got < sizeof image) {
    ssize_t n = read(fd, image + got, sizeof image - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != sizeof image || std::memcmp(image, kMagic, sizeof kMagic) != 0) return;
  for (int k = 0; k < kBookmarkCount; ++k) {
    const uint8_t* record = image + 9 + kRecordSize * k;
    BookmarkEntry entry;
    size_t length = strnlen(reinterpret_cast<const char*>(record), kRecordNameSize);
    std::memcpy(entry.name, record, std::min(length, kMaxNameLength));
    uint32_t offset = 0, moveable = 0;
    for (int i = 0; i < 4; ++i) {
      offset |= static_cast<uint32_t>(record[16 + i]) << (8 * i);
      moveable |= static_cast<uint32_t>(record[20 + i]) << (8 * i);
    }
    entry.offset = static_cast<int32_t>(offset);
    entry.moveable = static_cast<int>(moveable);
    // An offset outside the document names none of its bytes: the entry stays free.
    if (entry.offset < 0 || entry.offset > m_size) entry = BookmarkEntry{};
    m_bookmarks[k] = entry;
  }
}

}  // namespace dravent
