// CDraventDoc: working file, open and save, and the byte operations.
#include "binary_editor/dravent_doc.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <random>

#include "binary_editor/doc_io.h"
#include "binary_editor/doc_journal.h"
#include "binary_editor/doc_progress.h"
#include "binary_editor/dravent_app.h"
#include "common/atomic_file.h"

namespace dravent {

namespace {

constexpr int kMaxNameAttempts = 10000;
// Moves this long show progress, as do copies of any size.
constexpr int kProgressMove = 8192;

void Put32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

std::string WorkingFileName(const std::string& folder) {
  static std::mt19937 generator{std::random_device{}()};
  std::string name = folder + ".~";
  for (int i = 0; i < 7; ++i) name += static_cast<char>('0' + (generator() & 7));
  return name + ".tmp";
}

}  // namespace

CDraventDoc::CDraventDoc() : m_io(kIoChunk) { RegisterDocument(this); }

CDraventDoc::~CDraventDoc() {
  UnregisterDocument(this);
  CloseWorkingFile();
}

void CDraventDoc::OnCloseDocument() {
  CloseWorkingFile();
  m_undoBuffer.clear();
  m_lastUndo = -1;
}

void CDraventDoc::CloseWorkingFile() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_size = 0;
}

bool CDraventDoc::HasSelection() const {
  return m_selAnchor >= 0 && m_selEnd >= 0 && m_selAnchor != m_selEnd;
}

int CDraventDoc::SelectionStart() const {
  return HasSelection() ? std::min(m_selAnchor, m_selEnd) : -1;
}

int CDraventDoc::SelectionLength() const {
  return HasSelection() ? std::abs(m_selEnd - m_selAnchor) : 0;
}

void CDraventDoc::ResetDocument() {
  CloseWorkingFile();
  for (auto& entry : m_bookmarks) entry = BookmarkEntry{};
  m_documentPath.clear();
  m_fileInfo = {};
  m_damaged = false;
}

bool CDraventDoc::CreateUndoBuffer() {
  m_undoCapacity = ClampUndoBufferSize(AppState().settings.undoBufferSize);
  m_undoBuffer.clear();
  bool ok = true;
  try {
    m_undoBuffer.assign(static_cast<size_t>(m_undoCapacity) + 2, 0);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) ClearUndoHistory();
  else m_lastUndo = -1;
  m_modified = false;
  ClearSelection();
  return ok;
}

int CDraventDoc::MakeWorkingFile(std::string& name, int& error) {
  const std::string folder = WithTrailingSlash(AppState().settings.temporaryFolder);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    name = WorkingFileName(folder);
    const int fd = CreateNewFile(name);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = errno;
      return -1;
    }
    // Gone from the folder at once; the bytes live until the handle closes.
    unlink(name.c_str());
    return fd;
  }
  error = EEXIST;
  return -1;
}

bool CDraventDoc::CreateWorkingFile(int& error) {
  std::string name;
  const int fd = MakeWorkingFile(name, error);
  if (fd < 0) return false;
  m_fd = fd;
  m_workingPath = name;
  m_size = 0;
  return true;
}

bool CDraventDoc::OnNewDocument() {
  ResetDocument();
  m_readOnly = 0;
  if (!CreateUndoBuffer()) ShowMessage(62036, 0, kMbIconExclamation);
  int error = 0;
  if (!CreateWorkingFile(error)) {
    ShowMessage(error == ENOSPC || error == EDQUOT ? 61448 : 61449, 0, kMbIconStop);
    return false;
  }
  const uint8_t zero = 0;
  if (!WriteAt(m_fd, &zero, 1, 0)) {
    CloseWorkingFile();
    ShowMessage(61449, 0, kMbIconStop);
    return false;
  }
  m_size = 1;
  return true;
}

bool CDraventDoc::OnOpenDocument(const std::string& path) {
  ResetDocument();
  m_readOnly = AppState().readOnlyChoice ? 1 : 0;
  AppState().readOnlyChoice = 0;
  // What cannot be edited is refused before anything is made or opened; a
  // FIFO or device is never opened at all.
  int source = -1;
  struct stat info {};
  const OpenResult opened = OpenForReading(path, source, info);
  if (opened == OpenResult::kNotRegular) {
    ShowMessage(62242, 62067, kMbIconStop, path);
    return false;
  }
  if (opened != OpenResult::kOk) {
    ShowMessage(61452, 0, kMbIconStop, path);
    return false;
  }
  if (info.st_size > INT_MAX) {
    close(source);
    ShowMessage(62243, 62067, kMbIconStop, path);
    return false;
  }
  if (!CreateUndoBuffer()) ShowMessage(62036, 62063, kMbIconExclamation);
  int error = 0;
  if (!CreateWorkingFile(error)) {
    close(source);
    ShowMessage(error == ENOSPC || error == EDQUOT ? 61448 : 61449, 62067, kMbIconStop);
    return false;
  }
  // A file of the system (/proc, /sys) shows no true size: it is read to its end.
  const bool pseudo = IsPseudoFile(source);
  int64_t copiedSize = info.st_size;
  bool copied;
  int copyError = 0;
  bool stopped = false;
  {
    // A close asked for meanwhile stops the copy: the step leaves it by an
    // exception (the copy holds nothing that needs undoing), and the open
    // ends as if it never began.
    struct Stopped {};
    ProgressScope progress(true, FormatMessageText(LoadDraventString(61451), path), info.st_size);
    const auto step = [&](int64_t done) {
      progress.Step(done);
      if (ProgressScope::StopAsked()) throw Stopped{};
    };
    try {
      copied = pseudo ? CopyToEnd(source, m_fd, INT_MAX, copiedSize, step)
                      : CopyRange(source, 0, m_fd, 0, info.st_size, step);
      copyError = copied ? 0 : errno;
    } catch (const Stopped&) {
      copied = false;
      stopped = true;
    }
  }
  if (stopped) {
    close(source);
    CloseWorkingFile();
    return false;
  }
  int size = 0;
  struct stat now {};
  // A source that changed size while it was copied is no faithful copy.
  if (!copied || !QuerySize(size) || size != copiedSize ||
      (!pseudo && (fstat(source, &now) != 0 || now.st_size != info.st_size))) {
    close(source);
    CloseWorkingFile();
    if (pseudo && copyError == EFBIG) ShowMessage(62243, 62067, kMbIconStop, path);
    else if (pseudo && copyError != 0 && copyError != ENOSPC && copyError != EDQUOT)
      ShowMessage(62270, 62067, kMbIconStop, path);
    else ShowMessage(61455, 0, kMbIconStop, path);
    return false;
  }
  m_size = size;
  m_fileInfo = info;
  m_documentPath = path;
  close(source);
  if (AppState().settings.bookmarkFile) ReadBookmarkFile(path);
  // A save in place that was killed left the old contents in a copy: say where.
  std::string copies;
  for (const std::string& copy : suite::FindLeftoverCopies(path, AppState().settings.temporaryFolder))
    copies += (copies.empty() ? "" : "\n") + copy;
  if (!copies.empty()) ShowMessage(62282, 62063, kMbIconExclamation, path, copies);
  return true;
}

// Why a save could not start: the message names the file and, where another
// name would help, suggests Save As. Nothing has been written.
void CDraventDoc::ReportRefusedSave(const std::string& path, const std::string& target, int err) {
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (err == ENOSPC || err == EDQUOT) {
    ShowMessage(62070, 0, kMbIconStop);
  } else if (err == EROFS) {
    ShowMessage(62245, 62067, kMbIconStop, path);
  } else if (exists && (access(target.c_str(), W_OK) != 0 || (geteuid() == 0 && (st.st_mode & 0222) == 0))) {
    ShowMessage(62244, 62067, kMbIconStop, path);
  } else if (err == EACCES || err == EPERM || err == EROFS) {
    ShowMessage(62245, 62067, kMbIconStop, path);
  } else {
    ShowMessage(62072, 0, kMbIconStop, path);
  }
}

int& CDraventDoc::LockWait() {
  // How long a save waits for another program that is saving the same file.
  static int milliseconds = 5000;
  return milliseconds;
}

bool CDraventDoc::OnSaveDocument(const std::string& path) {
  ClearSelection();
  m_saveAsWanted = false;
  if (m_fd < 0) return false;
  // The file this document came from or was last saved to, under any name.
  const bool ownFile = !m_documentPath.empty() && SameFile(path, m_documentPath);
  if (m_readOnly && ownFile) {
    ShowMessage(62069, 62063, kMbIconExclamation);
    return false;
  }
  // A working file that a disk error left unsure is never written anywhere.
  if (m_damaged) {
    ShowMessage(62271, 62067, kMbIconStop, path);
    return false;
  }
  // A folder, FIFO, socket or device is no file to save into (a FIFO would
  // also hold the save until something reads it).
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    ShowMessage(62246, 62067, kMbIconStop, path);
    return false;
  }
  // The new contents go to an unnamed file beside the file (beside a link's
  // target) that takes its name only once it is whole and synced, with the
  // old file's owner, attributes and mode; where that cannot keep them, the
  // file is rewritten in place behind a synced copy of its old contents.
  suite::AtomicFile::Options options;
  options.spare_folder = AppState().settings.temporaryFolder;
  // Deleted since: it comes back with the mode it had.
  if (ownFile) options.new_file_mode = static_cast<int>(m_fileInfo.st_mode & 0777);
  // Another program (another dravent) saving the same file holds its lock:
  // the save waits, and says so.
  options.lock_wait_ms = LockWait();
  std::unique_ptr<ProgressScope> waiting;
  options.waiting = [&] {
    if (!waiting) waiting = std::make_unique<ProgressScope>(false, FormatMessageText(LoadDraventString(62285), path), 0);
    waiting->Step(0);
  };
  // The file is looked at when the save takes its lock and again just before
  // it is replaced. What this document last read or wrote there (for another
  // file, what the first look finds, the user having chosen it) is
  // overwritten without a question; anything else only when the user says so.
  bool firstLook = true, known = false;  // known: a file was there
  struct stat accepted {};
  options.confirm = [&](const struct stat* now) {
    if (firstLook) {
      firstLook = false;
      // Another file (the user chose it), or this one deleted since it was
      // opened: saved without a question.
      if (!ownFile || now == nullptr) {
        known = now != nullptr;
        if (now) accepted = *now;
        return true;
      }
      known = true;
      accepted = m_fileInfo;
    }
    if (now != nullptr ? known && suite::SameFileState(*now, accepted) : !known) return true;
    waiting.reset();
    const int answer = ShowMessage(62280, 62064, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3, path);
    m_saveAsWanted = answer == kIdNo;
    if (answer != kIdYes) return false;
    known = now != nullptr;
    if (now) accepted = *now;
    return true;
  };
  // The bookmark file is made ready first, and replaced only once the document
  // is saved: a save that fails leaves the old one.
  suite::AtomicFile marks;
  DocMessage bookmarkNotice;
  if (AppState().settings.bookmarkFile) {
    const DocMessage prepared = PrepareBookmarkFile(path, marks);
    if (prepared.text == 62281) {
      // A name that cannot exist costs only the bookmarks.
      bookmarkNotice = prepared;
    } else if (prepared.text != 0) {
      ShowMessage(prepared.text, prepared.caption, prepared.flags, prepared.arg);
      return false;
    }
  }
  suite::AtomicFile out;
  const bool opened = out.Open(path, options);
  waiting.reset();
  if (!opened) {
    const int err = out.ErrorNumber();
    if (err == EWOULDBLOCK) ShowMessage(62284, 62067, kMbIconStop, path);
    else if (err != ECANCELED) ReportRefusedSave(path, out.TargetPath().empty() ? path : out.TargetPath(), err);
    ReportStrayCopy(path, out);
    return false;
  }
  int size = 0;
  if (!QuerySize(size)) {
    out.Abandon();
    ShowMessage(62072, 0, kMbIconStop, path);
    return false;
  }
  // The progress shows until the file is in place and synced; a failure is
  // told once it is gone.
  DocMessage failure;
  bool refused = false;  // the file changed meanwhile and the user kept it
  {
    ProgressScope progress(true, FormatMessageText(LoadDraventString(62138), path), size);
    // Written to disk while it is copied, never far behind: the gauge follows
    // the disk and the closing sync has little left to wait for.
    const int fd = out.Descriptor();
    bool copied = CopyToDisk(m_fd, 0, fd, 0, size, [&](int64_t done) { progress.Step(done); });
    const int err = copied ? 0 : errno;
    struct stat written {};
    if (copied && (fstat(fd, &written) != 0 || written.st_size != size)) copied = false;
    if (!copied) {
      failure = err == ENOSPC || err == EDQUOT ? DocMessage{62070, 0, kMbIconStop, {}}
                                               : DocMessage{62072, 0, kMbIconStop, path};
    }
    if (failure.text == 0 && !out.Commit()) {
      const int e = out.ErrorNumber();
      refused = e == ECANCELED;
      if (e == ENOSPC || e == EDQUOT) failure = DocMessage{62070, 0, kMbIconStop, {}};
      else if (!refused) failure = DocMessage{62072, 0, kMbIconStop, path};
    }
    // The document is saved: now its bookmarks.
    if (failure.text == 0 && !refused && marks.Stream() != nullptr && !marks.Commit())
      bookmarkNotice = DocMessage{62151, 62067, kMbIconStop, {}};
  }
  if (failure.text != 0 || refused) {
    marks.Abandon();
    out.Abandon();
    // A rewrite in place whose old contents could not be put back: where they are.
    if (!out.BackupPath().empty()) failure = DocMessage{62283, 62067, kMbIconStop, path};
    if (failure.text != 0) ShowMessage(failure.text, failure.caption, failure.flags, failure.arg, out.BackupPath());
    ReportStrayCopy(path, out);
    return false;
  }
  m_size = size;
  // A look that failed leaves nothing that matches the file: the next save asks.
  m_fileInfo = out.Written();
  m_modified = false;
  m_readOnly = 0;
  m_documentPath = path;
  ReportStrayCopy(path, out);
  if (bookmarkNotice.text != 0)
    ShowMessage(bookmarkNotice.text, bookmarkNotice.caption, bookmarkNotice.flags, bookmarkNotice.arg);
  return true;
}

void CDraventDoc::ReportStrayCopy(const std::string& path, const suite::AtomicFile& out) const {
  if (!out.StrayCopy().empty()) ShowMessage(62286, 62063, kMbIconExclamation, path, out.StrayCopy());
}

bool CDraventDoc::QuerySize(int& size) const {
  struct stat info {};
  if (m_fd < 0 || fstat(m_fd, &info) != 0 || info.st_size > INT_MAX) return false;
  size = static_cast<int>(info.st_size);
  return true;
}

int CDraventDoc::ReadByte(int offset) {
  if (offset < 0 || m_fd < 0) return 300;
  uint8_t value = 0;
  size_t got = 0;
  if (!ReadAt(m_fd, &value, 1, offset, got)) return 300;
  return got == 1 ? value : 0;
}

int CDraventDoc::ReadBytes(int offset, uint8_t* out, int count, int& got) {
  got = 0;
  if (offset < 0 || count < 0 || m_fd < 0) return 1;
  size_t n = 0;
  if (!ReadAt(m_fd, out, static_cast<size_t>(count), offset, n)) return 1;
  got = static_cast<int>(n);
  return 0;
}

// The change being made and what it needs to be put back: a snapshot taken
// when the outermost change opens (the undo buffer only once something
// alters it), the steps done on the working file, and the bytes they removed.
// Overwrites of one length that follow each other are one step, however many
// (a Replace All of same-length matches); so is a new working file.
struct CDraventDoc::ChangeLog {
  struct Step {
    enum Kind { kSplice, kOverwrites, kNewFile };
    Kind kind;
    int64_t offset;    // splice: where
    int64_t newCount;  // splice: bytes the step put at the offset; overwrites: the length of each
    int64_t oldCount;  // splice: bytes it removed there; overwrites: how many
    int64_t savedAt;   // where those are kept (overwrites: each after its offset)
    bool whole;        // all of them are kept
    int oldFile;       // new file: the working file before it
  };
  ~ChangeLog() {
    for (const Step& step : steps)
      if (step.oldFile >= 0) close(step.oldFile);
  }
  bool last = false;
  int size = 0;
  bool modified = false;
  int selAnchor = -1, selEnd = -1;
  BookmarkEntry marks[kBookmarkCount];
  int lastUndo = -1;
  bool undoKept = false, undoLost = false;
  std::vector<uint8_t> undo;
  bool overflowNotice = false;
  SavedBytes saved;
  std::vector<Step> steps;
};

CDraventDoc::Change::Change(CDraventDoc& doc, Steps steps) : m_doc(doc) {
  if (doc.m_change) return;
  auto log = std::make_unique<ChangeLog>();
  log->last = steps == kOneStep;
  log->size = doc.m_size;
  log->modified = doc.m_modified;
  log->selAnchor = doc.m_selAnchor;
  log->selEnd = doc.m_selEnd;
  std::copy(std::begin(doc.m_bookmarks), std::end(doc.m_bookmarks), std::begin(log->marks));
  log->lastUndo = doc.m_lastUndo;
  doc.m_change = std::move(log);
  m_owner = true;
}

CDraventDoc::Change::~Change() { Abandon(); }

void CDraventDoc::Change::LastStep() {
  if (m_doc.m_change) m_doc.m_change->last = true;
}

void CDraventDoc::Change::Commit() {
  if (!m_owner || m_done) return;
  m_done = true;
  const bool notice = m_doc.m_change->overflowNotice;
  m_doc.m_change.reset();
  if (notice) m_doc.NotifyUndoOverflow();
}

void CDraventDoc::Change::Abandon() {
  if (!m_owner || m_done) return;
  m_done = true;
  m_doc.Rollback();
  m_doc.m_change.reset();
}

void CDraventDoc::OnUndoOverflow() {
  ClearUndoHistory();
  // Inside a change the notice waits until the change holds.
  if (m_change) m_change->overflowNotice = true;
  else NotifyUndoOverflow();
}

void CDraventDoc::KeepUndoForChange() {
  if (!m_change || m_change->undoKept || m_change->undoLost) return;
  try {
    m_change->undo = m_undoBuffer;
    m_change->undoKept = true;
  } catch (const std::bad_alloc&) {
    m_change->undoLost = true;
  }
}

// Undoes the steps of the open change, newest first, and restores the
// snapshot. When the working file cannot be put back, its records no longer
// describe it: the history goes and the document is marked damaged.
void CDraventDoc::Rollback() {
  ChangeLog& log = *m_change;
  bool ok = !m_putBackFailed;
  for (auto step = log.steps.rbegin(); ok && step != log.steps.rend(); ++step) {
    if (step->kind == ChangeLog::Step::kNewFile) {
      close(m_fd);
      m_fd = step->oldFile;
      step->oldFile = -1;
      continue;
    }
    if (step->kind == ChangeLog::Step::kOverwrites) {
      // Each one's old bytes back, the newest first.
      const int64_t length = step->newCount, entry = 8 + length;
      for (int64_t i = step->oldCount - 1; ok && i >= 0; --i) {
        const int64_t at = step->savedAt + i * entry;
        int64_t offset = 0;
        ok = log.saved.Read(at, reinterpret_cast<uint8_t*>(&offset), sizeof offset) &&
             log.saved.CopyTo(at + 8, length, m_fd, offset);
      }
      continue;
    }
    int size = 0;
    if (!step->whole || !QuerySize(size)) {
      ok = false;
      break;
    }
    const int64_t from = step->savedAt;
    const Filler restore = [&](int64_t at, int64_t count) { return log.saved.CopyTo(from, count, m_fd, at); };
    ok = Reshape(size, step->offset, step->newCount, step->oldCount, restore, nullptr, {}) == 0 &&
         !m_putBackFailed;
  }
  int size = 0;
  ok = ok && QuerySize(size) && size == log.size;
  m_putBackFailed = false;
  std::copy(std::begin(log.marks), std::end(log.marks), std::begin(m_bookmarks));
  m_selAnchor = log.selAnchor;
  m_selEnd = log.selEnd;
  if (ok) {
    m_size = log.size;
    m_modified = log.modified;
    if (log.undoKept) m_undoBuffer = std::move(log.undo);
    m_lastUndo = log.lastUndo;
    if (log.undoLost) ClearUndoHistory();
  } else {
    m_damaged = true;
    m_size = QuerySize(size) ? size : 0;
    m_modified = true;
    ClearUndoHistory();
  }
  if (!log.steps.empty() && onBookmarksChanged) onBookmarksChanged();
}

void CDraventDoc::ReportNoSpace() const {
  if (m_callerReportsNoSpace) return;
  if (m_lastError == ENOSPC || m_lastError == EDQUOT) ShowMessage(61448, 62067, kMbIconStop);
}

size_t& CDraventDoc::MovePiece() {
  // A tail moves through a buffer of this size, allocated for the move only.
  static size_t piece = 2 << 20;
  return piece;
}

int CDraventDoc::MakeScratchFile(int& error) {
  std::string name;
  return MakeWorkingFile(name, error);
}

// Moves count bytes from one offset to another: the last piece first for a
// move up, the first piece first for a move down, so no byte is overwritten
// before it has moved. progress, when given, is stepped with the bytes moved;
// moved receives how many have moved when it fails.
bool CDraventDoc::MoveBlock(int64_t from, int64_t to, int64_t count, bool lastChunkFirst,
                            ProgressScope* progress, int64_t* moved) {
  if (moved) *moved = 0;
  if (count <= 0 || from == to) return true;
  const size_t piece = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(MovePiece())));
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[piece]);
  if (!buffer) {
    errno = ENOMEM;
    return false;
  }
  int64_t done = 0;
  while (done < count) {
    const int64_t chunk = std::min<int64_t>(count - done, static_cast<int64_t>(piece));
    const int64_t at = lastChunkFirst ? count - done - chunk : done;
    size_t got = 0;
    if (!ReadAt(m_fd, buffer.get(), static_cast<size_t>(chunk), from + at, got)) return false;
    if (got != static_cast<size_t>(chunk)) {
      errno = EIO;
      return false;
    }
    if (!WriteAt(m_fd, buffer.get(), got, to + at)) {
      // A write that stopped part-way may have reached this piece's own bytes.
      const int err = errno;
      if (std::abs(to - from) < chunk && !WriteAt(m_fd, buffer.get(), got, from + at)) m_putBackFailed = true;
      errno = err;
      return false;
    }
    done += chunk;
    if (moved) *moved = done;
    if (progress) progress->Step(done);
  }
  return true;
}

int CDraventDoc::Reshape(int64_t size, int64_t o, int64_t r, int64_t n, const Filler& fill,
                         ProgressScope* progress, const std::function<bool()>& putBack) {
  const int64_t t = size - o - r;  // the tail after the replaced bytes
  auto restored = [&](bool ok) {
    if (!ok) m_putBackFailed = true;
  };
  int64_t moved = 0;
  if (n > r) {
    // The space first, then the tail up, then the new bytes.
    const int64_t d = n - r;
    if (!ReserveSpace(m_fd, size, d)) return errno;
    if (!MoveBlock(o + r, o + n, t, true, progress, &moved)) {
      const int err = errno;
      restored(MoveBlock(o + n + t - moved, o + r + t - moved, moved, false) && ResizeFile(m_fd, size));
      return err;
    }
    if (n > 0 && !fill(o, n)) {
      const int err = errno;
      restored(MoveBlock(o + n, o + r, t, false) && (!putBack || putBack()) && ResizeFile(m_fd, size));
      return err;
    }
    return 0;
  }
  // The tail down, the new bytes, then the end cut.
  const int64_t d = r - n;
  if (d > 0 && !MoveBlock(o + r, o + n, t, false, progress, &moved)) {
    const int err = errno;
    restored(MoveBlock(o + n, o + r, moved, true) && (!putBack || putBack()));
    return err;
  }
  if ((n > 0 && !fill(o, n)) || (d > 0 && !ResizeFile(m_fd, size - d))) {
    const int err = errno;
    restored((d == 0 || MoveBlock(o + n, o + r, t, true)) && (!putBack || putBack()));
    return err;
  }
  return 0;
}

int CDraventDoc::Splice(int offset, int removeCount, int insertCount, const Filler& fill,
                        const uint8_t* removed, ProgressScope* progress) {
  ChangeLog& log = *m_change;
  int size = 0;
  if (!QuerySize(size)) {
    m_lastError = EIO;
    return 1;
  }
  const int64_t o = offset, r = removeCount, n = insertCount, t = size - o - r;
  if (o < 0 || r < 0 || n < 0 || t < 0 || size - r + n > INT_MAX) {
    m_lastError = EINVAL;
    return 1;
  }
  // Kept first: what the step overwrites, and as a step that others may
  // follow, also what it cuts off the end. An overwrite keeps its offset
  // before its bytes, so that a run of them can be one step.
  const bool overwrite = r == n && r > 0;
  const int64_t keep = log.last ? std::min(r, n + t) : r;
  int64_t savedAt = log.saved.Size();
  const bool kept = keep <= 0 || ((!overwrite || log.saved.Append(reinterpret_cast<const uint8_t*>(&o), 8)) &&
                                  (removed ? log.saved.Append(removed, static_cast<size_t>(keep))
                                           : log.saved.AppendFrom(m_fd, o, keep)));
  if (!kept) {
    m_lastError = errno;
    return 1;
  }
  if (overwrite) savedAt += 8;
  const int err = Reshape(size, o, r, n, fill, progress,
                          [&] { return log.saved.CopyTo(savedAt, keep, m_fd, o); });
  if (err != 0) {
    m_lastError = err;
    return 1;
  }
  using Step = ChangeLog::Step;
  if (overwrite) {
    Step* run = log.steps.empty() ? nullptr : &log.steps.back();
    if (run && run->kind == Step::kOverwrites && run->newCount == r &&
        run->savedAt + run->oldCount * (8 + r) == savedAt - 8) {
      ++run->oldCount;
    } else {
      log.steps.push_back({Step::kOverwrites, 0, r, 1, savedAt - 8, true, -1});
    }
  } else {
    log.steps.push_back({Step::kSplice, o, n, r, savedAt, keep == r, -1});
  }
  m_size = static_cast<int>(size - r + n);
  return 0;
}

bool CDraventDoc::UndoRecordFits(long long payloadLength) const {
  return payloadLength + 8 < m_undoCapacity;
}

namespace {

// Writes count copies of a byte at offset, in pieces.
bool WriteRepeated(int fd, std::vector<uint8_t>& buffer, int64_t offset, int64_t count, uint8_t value) {
  std::fill(buffer.begin(), buffer.end(), value);
  while (count > 0) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
    if (!WriteAt(fd, buffer.data(), piece, offset)) return false;
    offset += static_cast<int64_t>(piece);
    count -= static_cast<int64_t>(piece);
  }
  return true;
}

}  // namespace

int CDraventDoc::WriteBytes(int offset, uint8_t* data, int& count, int insert, int recordUndo,
                            int operation) {
  if (offset < 0 || count <= 0) return 0;
  if (m_fd < 0 || data == nullptr || count > INT_MAX - offset) return 1;
  int oldSize = 0;
  if (!QuerySize(oldSize)) return 1;
  const int64_t end = insert ? std::max(oldSize, offset) + int64_t{count}
                             : std::max<int64_t>(oldSize, int64_t{offset} + count);
  if (end > INT_MAX) {
    m_lastError = EFBIG;
    return 1;
  }
  const uint8_t flag = oldSize < offset + count ? kUndoPastEnd : 0;
  Change change(*this);

  // A change too large to record is an overflow (told once the change holds).
  long long payload = 0;
  if (insert) payload = count == 1 ? 5 : (flag ? 13 : 9);
  else payload = count == 1 ? (flag ? 10 : 6) : (flag ? 13LL : 9LL) + count;
  bool record = recordUndo && !m_undoBuffer.empty();
  if (record && !UndoRecordFits(payload)) {
    OnUndoOverflow();
    record = false;
  }

  // The old bytes, for the record and the combining operations.
  const bool combine = !insert && operation >= kOpAnd && operation <= kOpNand;
  std::vector<uint8_t> old;
  if (!insert && (record || combine)) {
    try {
      old.assign(static_cast<size_t>(count), 0);
    } catch (const std::bad_alloc&) {
      m_lastError = ENOMEM;
      return 1;
    }
    size_t got = 0;
    if (!ReadAt(m_fd, old.data(), static_cast<size_t>(count), offset, got)) {
      m_lastError = errno;
      return 1;
    }
  }
  for (int i = 0; i < count && combine; ++i) {
    const uint8_t o = old[static_cast<size_t>(i)];
    switch (operation) {
      case kOpAnd: data[i] = o & data[i]; break;
      case kOpOr: data[i] = o | data[i]; break;
      case kOpXor: data[i] = o ^ data[i]; break;
      case kOpNot: data[i] = static_cast<uint8_t>(~o); break;
      case kOpNand: data[i] = static_cast<uint8_t>(~(o & data[i])); break;
    }
  }

  // Zeros from the old end up to an offset past it, then the data.
  const int gap = std::max(0, offset - oldSize);
  const int at = offset - gap;
  const int removeCount = insert ? 0 : std::min(count, oldSize - at);
  const Filler writeNew = [&](int64_t pos, int64_t) {
    return WriteRepeated(m_fd, m_io, pos, gap, 0) && WriteAt(m_fd, data, static_cast<size_t>(count), pos + gap);
  };
  std::unique_ptr<ProgressScope> progress;
  if (insert && oldSize - at > kProgressMove)
    progress = std::make_unique<ProgressScope>(false, LoadDraventString(61454), oldSize - at);
  if (Splice(at, removeCount, gap + count, writeNew, old.empty() ? nullptr : old.data(), progress.get()) != 0) {
    progress.reset();
    ReportNoSpace();
    return 1;
  }
  progress.reset();
  if (insert) MoveBookmarksForInsert(offset, count);

  if (record) {
    const int offsetField = flag ? oldSize : offset;
    std::vector<uint8_t> p;
    if (insert) {
      p = InsertRecord(offset, count, oldSize);
    } else if (count == 1) {
      p.assign(flag ? 10 : 6, 0);
      p[0] = kUndoOverwrite1 | flag;
      Put32(&p[1], offsetField);
      p[5] = old[0];
      if (flag) Put32(&p[6], oldSize);
    } else {
      p.assign(static_cast<size_t>(flag ? 13 + count : 9 + count), 0);
      p[0] = kUndoOverwriteN | flag;
      Put32(&p[1], offset);
      Put32(&p[5], count);
      std::copy(old.begin(), old.end(), p.begin() + 9);
      if (flag) Put32(&p[9 + static_cast<size_t>(count)], oldSize);
    }
    AddUndoRecord(p.data(), static_cast<int>(p.size()));
  }
  m_modified = true;
  change.Commit();
  return 0;
}

int CDraventDoc::ExpandFile(int offset, uint8_t fill, int count) {
  if (count <= 0) return 0;
  int size = 0;
  if (!QuerySize(size)) return 1;
  offset = std::clamp(offset, 0, size);
  if (size > INT_MAX - count) {
    m_lastError = EFBIG;
    return 1;
  }
  Change change(*this);
  const int tail = size - offset;
  std::unique_ptr<ProgressScope> progress;
  if (tail > kProgressMove)
    progress = std::make_unique<ProgressScope>(false, LoadDraventString(61454), tail);
  const Filler gap = [&](int64_t at, int64_t n) { return WriteRepeated(m_fd, m_io, at, n, fill); };
  if (Splice(offset, 0, count, gap, nullptr, progress.get()) != 0) {
    progress.reset();
    ReportNoSpace();
    return 1;
  }
  m_modified = true;
  change.Commit();
  return 0;
}

int CDraventDoc::DeleteBytes(int offset, int count, int recordUndo) {
  if (count <= 0 || offset < 0) return 0;
  int size = 0;
  if (!QuerySize(size)) return 1;
  offset = std::min(offset, size);
  count = std::min(count, size - offset);
  Change change(*this);

  bool record = recordUndo && !m_undoBuffer.empty();
  if (record && !UndoRecordFits(count == 1 ? 6 : 9LL + count)) {
    OnUndoOverflow();
    record = false;
  }
  std::vector<uint8_t> deleted;
  if (record) {
    deleted.resize(static_cast<size_t>(count));
    size_t got = 0;
    if (!ReadAt(m_fd, deleted.data(), deleted.size(), offset, got) || got != deleted.size()) {
      m_lastError = errno ? errno : EIO;
      return 1;
    }
  }
  {
    std::unique_ptr<ProgressScope> progress;
    if (size - offset > kProgressMove)
      progress = std::make_unique<ProgressScope>(false, LoadDraventString(62074), size - offset - count);
    if (Splice(offset, count, 0, {}, record ? deleted.data() : nullptr, progress.get()) != 0) {
      progress.reset();
      ReportNoSpace();
      return 1;
    }
  }
  MoveBookmarksForDelete(offset, count);
  if (onBookmarksChanged) onBookmarksChanged();
  m_modified = true;
  if (record) {
    const std::vector<uint8_t> p = DeleteRecord(offset, deleted.data(), count);
    AddUndoRecord(p.data(), static_cast<int>(p.size()));
  }
  change.Commit();
  return 0;
}

int CDraventDoc::TruncateFile(int offset) {
  int size = 0;
  if (m_fd < 0 || offset < 0 || !QuerySize(size)) return 1;
  Change change(*this);
  const Filler zeros = [&](int64_t at, int64_t n) { return WriteRepeated(m_fd, m_io, at, n, 0); };
  const int failed = offset >= size ? Splice(size, 0, offset - size, zeros)
                                    : Splice(offset, size - offset, 0, {});
  if (failed) {
    ReportNoSpace();
    return 1;
  }
  m_modified = true;
  change.Commit();
  return 0;
}

int CDraventDoc::TakeWorkingFile(int fd) {
  struct stat info {};
  if (fd < 0 || m_fd < 0 || fstat(fd, &info) != 0 || info.st_size > INT_MAX) {
    m_lastError = fd < 0 || m_fd < 0 ? EBADF : info.st_size > INT_MAX ? EFBIG : errno;
    if (fd >= 0) close(fd);
    return 1;
  }
  Change change(*this);
  m_change->steps.push_back({ChangeLog::Step::kNewFile, 0, 0, 0, 0, true, m_fd});
  m_fd = fd;
  m_size = static_cast<int>(info.st_size);
  m_modified = true;
  change.Commit();
  return 0;
}

bool CDraventDoc::CopyBytesTo(int offset, int64_t count, int fd, int64_t at) const {
  if (m_fd < 0 || offset < 0 || count < 0) {
    errno = EINVAL;
    return false;
  }
  return CopyRange(m_fd, offset, fd, at, count);
}

int CDraventDoc::InsertFile(const std::string& path, int offset) {
  int source = -1;
  struct stat info {};
  if (OpenForReading(path, source, info) != OpenResult::kOk) return 1;
  int64_t fileSize = info.st_size;
  // A file of the system that shows no true size is read to its end first.
  if (IsPseudoFile(source)) {
    int error = 0;
    const int copy = MakeScratchFile(error);
    if (copy < 0 || !CopyToEnd(source, copy, INT_MAX, fileSize)) {
      m_lastError = copy < 0 ? error : errno;
      if (copy >= 0) close(copy);
      close(source);
      return 1;
    }
    close(source);
    source = copy;
  }
  Change change(*this, Change::kSeveralSteps);
  int failed = 0;
  if (HasSelection()) {
    // The selection gives way first; the file goes where it began.
    const int lower = SelectionStart(), length = SelectionLength();
    ClearSelection();
    failed = DeleteBytes(lower, length, 1);
    offset = lower;
  }
  if (!failed && fileSize > INT_MAX - m_size) {
    m_lastError = EFBIG;
    failed = 1;
  }
  if (failed) {
    close(source);
    return 1;
  }
  offset = std::clamp(offset, 0, m_size);
  if (fileSize > 0) {
    change.LastStep();
    const int64_t tail = m_size - offset;
    ProgressScope progress(true, FormatMessageText(LoadDraventString(62079), path), tail + fileSize);
    const Filler copy = [&](int64_t at, int64_t count) {
      return CopyRange(source, 0, m_fd, at, count, [&](int64_t done) { progress.Step(tail + done); });
    };
    failed = Splice(offset, 0, static_cast<int>(fileSize), copy, nullptr, &progress);
  }
  close(source);
  if (failed) {
    ReportNoSpace();
    return 1;
  }
  if (fileSize > 0) {
    MoveBookmarksForInsert(offset, fileSize);
    uint8_t record[9];
    record[0] = kUndoInsertN;
    Put32(record + 1, offset);
    Put32(record + 5, static_cast<int>(fileSize));
    AddUndoRecord(record, 9);
    m_modified = true;
  }
  change.Commit();
  return 0;
}

}  // namespace dravent
