// Definitions, the windowed pattern search and the replace engine.
#include "binary_editor/pattern_search.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "binary_editor/address_expr.h"
#include "binary_editor/doc_io.h"
#include "binary_editor/doc_progress.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"

namespace dravent {

namespace {

constexpr int kScanBlock = 1 << 20;  // bytes read at a time; blocks overlap by the pattern's length - 1
constexpr size_t kMaxItem = 14;
constexpr size_t kMaxFieldText = 253;

int Refuse(int textId) {
  ShowMessage(textId, 62065, kMbIconExclamation);
  return -1;
}

bool MatchesAt(const uint8_t* window, const uint8_t* values, const uint8_t* mask, int n) {
  if (mask[0] && window[0] != values[0]) return false;
  for (int j = 1; j < n; ++j)
    if (mask[j] && window[j] != values[j]) return false;
  return true;
}

}  // namespace

int ParseDefinition(const std::string& text, std::vector<uint8_t>& values,
                    std::vector<uint8_t>& mask) {
  values.clear();
  mask.clear();
  bool quoted = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    if (quoted) {
      values.push_back(static_cast<uint8_t>(c));
      mask.push_back(255);
      ++i;
    } else if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    } else {
      size_t end = text.find(',', i);
      if (end == std::string::npos) end = text.size();
      const std::string item = text.substr(i, end - i);
      i = end;
      if (item.size() > kMaxItem) return Refuse(62129);
      if (item[0] == '?') {
        values.push_back(0);
        mask.push_back(0);
      } else {
        const int32_t value = ParseNumber(item);
        const int bytes = value > 0xFFFFFF ? 4 : value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
        for (int b = bytes - 1; b >= 0; --b) {
          values.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b)));
          mask.push_back(255);
        }
      }
    }
    if (values.size() > kMaxDefinitionBytes) return Refuse(62149);
  }
  if (quoted) return Refuse(62134);
  if (std::find(mask.begin(), mask.end(), 255) == mask.end()) return Refuse(62135);
  return static_cast<int>(values.size());
}

std::string FormatDefinition(CDraventDoc& doc, int offset, int count) {
  std::string text;
  if (offset < 0 || offset >= doc.GetSize() || count <= 0) return text;
  count = std::min({count, doc.GetSize() - offset, kMaxDefinitionBytes});
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  int got = 0;
  if (doc.ReadBytes(offset, bytes.data(), count, got) != 0) return text;
  const bool decimal = AppState().settings.cursorPosIndicator == 2;
  bool run = false;
  for (int i = 0; i < got; ++i) {
    const uint8_t b = bytes[static_cast<size_t>(i)];
    if (b >= 0x20 && b <= 0x7A && b != '"') {
      if (!run) text += '"';
      run = true;
      text += static_cast<char>(b);
      if (text.size() > 122) break;
    } else {
      char number[16];
      std::snprintf(number, sizeof number, decimal ? "%i," : "0x%02X,", b);
      const std::string closing = run ? "\"," : "";
      // Stop before a number that would not fit the 127 characters.
      if (text.size() + closing.size() + std::string(number).size() - 1 > kMaxDefinitionBytes)
        break;
      text += closing;
      run = false;
      text += number;
      if (text.size() > 120) {
        text.pop_back();
        break;
      }
    }
  }
  if (run) text += '"';
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

PatternScanner::PatternScanner(CDraventDoc& doc, const uint8_t* values, const uint8_t* mask, int n)
    : m_doc(doc), m_values(values), m_mask(mask), m_n(n) {
  while (m_first < n && mask[m_first] == 0) ++m_first;
  m_allDefined = std::find(mask, mask + n, 0) == mask + n;
}

bool PatternScanner::Read(int base, int length) {
  if (m_buffer.size() < static_cast<size_t>(length)) m_buffer.resize(static_cast<size_t>(length));
  int got = 0;
  return m_doc.ReadBytes(base, m_buffer.data(), length, got) == 0 && got == length;
}

int PatternScanner::Forward(int from, int limit) {
  const int n = m_n;
  if (n <= 0 || m_first >= n) return -1;
  from = std::max(from, 0);
  for (int base = from; base <= limit - n;) {
    const int length = std::min(kScanBlock, limit - base);
    if (!Read(base, length)) return -2;
    const uint8_t* data = m_buffer.data();
    const int last = length - n;  // last position in this block where the pattern fits
    if (m_allDefined) {
      const void* hit = memmem(data, static_cast<size_t>(length), m_values, static_cast<size_t>(n));
      if (hit) return base + static_cast<int>(static_cast<const uint8_t*>(hit) - data);
    } else {
      // Candidates are where the first defined byte matches.
      const uint8_t* from_ = data + m_first;
      const uint8_t* end = data + last + m_first + 1;
      while (from_ < end) {
        const void* hit = std::memchr(from_, m_values[m_first], static_cast<size_t>(end - from_));
        if (!hit) break;
        const auto* q = static_cast<const uint8_t*>(hit);
        const uint8_t* p = q - m_first;
        if (MatchesAt(p, m_values, m_mask, n)) return base + static_cast<int>(p - data);
        from_ = q + 1;
      }
    }
    if (m_progress) m_progress->Step(static_cast<int64_t>(base) + length - m_progressFrom);
    if (base + length >= limit) break;
    base += last + 1;
  }
  return -1;
}

int PatternScanner::Backward(int upper, int limit) {
  const int n = m_n;
  if (n <= 0 || m_first >= n) return -1;
  upper = std::min(upper, limit - n);
  while (upper >= 0) {
    const int lower = std::max(0, upper - (kScanBlock - n));
    const int length = upper + n - lower;
    if (!Read(lower, length)) return -2;
    const uint8_t* data = m_buffer.data();
    const uint8_t* begin = data + m_first;
    const uint8_t* end = data + (upper - lower) + m_first + 1;
    while (end > begin) {
      const void* hit = memrchr(begin, m_values[m_first], static_cast<size_t>(end - begin));
      if (!hit) break;
      const auto* q = static_cast<const uint8_t*>(hit);
      const uint8_t* p = q - m_first;
      if (MatchesAt(p, m_values, m_mask, n)) return lower + static_cast<int>(p - data);
      end = q;
    }
    if (m_progress) m_progress->Step(m_progressFrom - lower);
    if (lower == 0) break;
    upper = lower - 1;
  }
  return -1;
}

int SearchPattern(CDraventDoc& doc, int start, const uint8_t* values, const uint8_t* mask, int n,
                  int direction) {
  const int size = doc.GetSize();
  if (n <= 0) return -1;
  if (start >= size) {
    if (direction > 0) return -1;
    start = size;
  }
  if (start < 0) {
    if (direction < 0) return -1;
    start = 0;
  }
  if (direction < 0 && n > size) return -1;
  PatternScanner scanner(doc, values, mask, n);
  const int64_t work = direction > 0 ? size - start : start;
  ProgressScope progress(true, LoadDraventString(62240), work, ProgressScope::kWhenSlow);
  scanner.SetProgress(&progress, start);
  if (direction > 0) return scanner.Forward(start, size);
  return scanner.Backward(std::max(0, std::min(start, size - n)), size);
}

void PatternSearch::Begin(int caretOffset) {
  DraventState& app = AppState();
  m_searchPosition = std::max(caretOffset, 0);
  m_optimize = app.findOptimize != 0;
  m_up = app.findDirection < 0;
  m_startFromTop = false;
  if (m_doc.HasSelection()) {
    m_findText = FormatDefinition(m_doc, m_doc.SelectionStart(),
                                  std::min(m_doc.SelectionLength(), kMaxDefinitionBytes));
    m_findEdited = true;
  } else {
    m_findText = app.findHistory.Newest();
  }
  m_doc.ClearSelection();
}

void PatternSearch::End() {
  AppState().findOptimize = m_optimize ? 1 : 0;
  AppState().findDirection = m_up ? -1 : 1;
}

void PatternSearch::AddFindHistory(const std::string& text) {
  if (!m_findEdited) return;
  m_findEdited = false;
  AppState().findHistory.Add(text);
}

void PatternSearch::AddReplaceHistory(const std::string& text) {
  if (!m_replaceEdited) return;
  m_replaceEdited = false;
  AppState().replaceHistory.Add(text);
}

int PatternSearch::ParseFindText(std::vector<uint8_t>& values, std::vector<uint8_t>& mask,
                                 int& first) {
  int n = ParseDefinition(m_findText.substr(0, kMaxFieldText), values, mask);
  first = 0;
  if (n < 0) return n;
  if (m_optimize) {
    while (mask[static_cast<size_t>(first)] == 0) ++first;
    while (mask[static_cast<size_t>(n - 1)] == 0) --n;
    n -= first;
  }
  return n;
}

int PatternSearch::FindNext() {
  const std::string text = m_findText.substr(0, kMaxFieldText);
  if (text.empty()) return kNotFound;
  std::vector<uint8_t> values, mask;
  int first = 0;
  const int n = ParseFindText(values, mask, first);
  if (n < 0) return kDefinitionRefused;
  const int direction = m_up ? -1 : 1;
  if (m_startFromTop) {
    m_searchPosition = direction > 0 ? 0 : m_doc.GetSize();
    m_doc.ClearSelection();
    m_caretOffset = m_searchPosition;
    m_startFromTop = false;
  }
  int start;
  if (m_doc.HasSelection()) start = m_doc.SelectionStart() + direction;
  else start = direction > 0 ? m_searchPosition : m_searchPosition - 1;
  m_searchPosition = start;
  if (start < 0) return kNotFound;
  AddFindHistory(text);
  const int match = SearchPattern(m_doc, start, values.data() + first, mask.data() + first, n,
                                  direction);
  if (match < 0) return match;
  m_caretOffset = match;
  m_doc.m_selAnchor = match;
  m_doc.m_selEnd = std::min(match + n, m_doc.GetSize());
  return kFound;
}

int PatternSearch::ReplaceCurrent(int& replacements) {
  const int direction = m_up ? -1 : 1;
  if (m_doc.HasSelection()) {
    const std::string text = m_replaceText.substr(0, kMaxFieldText);
    std::vector<uint8_t> values, mask;
    if (!text.empty()) {
      if (ParseDefinition(text, values, mask) < 0) return kDefinitionRefused;
      if (std::find(mask.begin(), mask.end(), 0) != mask.end()) return kUndefinedReplacement;
    }
    AddReplaceHistory(text);
    const int lower = m_doc.SelectionStart();
    const int length = m_doc.SelectionLength();
    // The deletion and the insertion hold together or not at all.
    CDraventDoc::Change change(m_doc, CDraventDoc::Change::kSeveralSteps);
    if (m_doc.DeleteBytes(lower, length, 1) != 0) return kReadError;
    m_doc.ClearSelection();
    int count = static_cast<int>(values.size());
    change.LastStep();
    if (count > 0 && m_doc.WriteBytes(lower, values.data(), count, 1, 1, kOpCopy) != 0)
      return m_doc.LastError() == EFBIG ? kTooLarge : kReadError;
    change.Commit();
    ++replacements;
    m_caretOffset = direction > 0 ? lower + count : lower;
    m_searchPosition = m_caretOffset;
  }
  return FindNext();
}

int PatternSearch::ReplaceAll(int* replacementsOut) {
  // All or nothing: one that does not end leaves the document as it was, its
  // selection too, and the search where it stood.
  CDraventDoc::Change change(m_doc, CDraventDoc::Change::kSeveralSteps);
  const int position = m_searchPosition;
  const bool fromTop = m_startFromTop;
  m_doc.ClearSelection();
  int replacements = 0, error = 0;
  // The first call only finds; the rest is done in one pass over the file.
  int result = ReplaceCurrent(replacements);
  if (result == kFound) result = ReplaceRemaining(replacements, error);
  if (result == kNotFound) {
    change.Commit();
  } else {
    change.Abandon();
    replacements = 0;
    m_searchPosition = position;
    m_startFromTop = fromTop;
    m_caretOffset = -1;
  }
  if (replacementsOut) *replacementsOut = replacements;
  if (result == kNotFound) {
    const int textId = replacements == 0 ? 62141 : replacements == 1 ? 62142 : 62140;
    std::string text =
        FormatMessageText(LoadDraventString(textId), std::to_string(replacements)) +
        LoadDraventString(fromTop ? 62146 : 62147);
    ShowMessageText(textId, text, 62143, kMbIconInformation);
  } else if (result == kReadError) {
    if (error == ENOSPC || error == EDQUOT) ShowMessage(61448, 62067, kMbIconStop);
    ShowMessage(61450, 62067, kMbIconStop);
  } else if (result == kTooLarge) {
    ShowMessage(62272, 62065, kMbIconExclamation);
  } else if (result == kUndefinedReplacement) {
    ShowMessage(62139, 62065, kMbIconExclamation);
  }
  return result;
}

// Replace All after its first match is selected, with the outcome of calling
// ReplaceCurrent until nothing more is found (the same matches, bytes, undo
// records, bookmarks, caret and search position), but in one pass: going down
// the matches are those of the file as it was, each searched after the end of
// the last; going up a match may also take in bytes of the replacement just
// made, so the few bytes after the current one are kept at hand. The new
// contents are written to a fresh file that becomes the working file (or, when
// the replacement is as long as the match, over the matches in place). It
// works inside the caller's change: on a failure the caller abandons it.
class ReplaceAllPass {
 public:
  ReplaceAllPass(CDraventDoc& doc, const std::vector<uint8_t>& values, const std::vector<uint8_t>& mask,
                 int first, int n, const std::vector<uint8_t>& replacement)
      : m_doc(doc), m_values(values.data() + first), m_mask(mask.data() + first), m_n(n),
        m_r(replacement), m_r_size(static_cast<int>(replacement.size())), m_write(replacement),
        m_scanner(doc, m_values, m_mask, n) {}

  // Returns kNotFound when every match was replaced, kReadError on a disk
  // error, kTooLarge when the document would outgrow its limit.
  int Down(int match, int& replacements, int& caret);
  int Up(int match, int& replacements, int& caret);
  // The system's error behind a kReadError, unless a message told it already.
  int Error() const { return m_error; }

 private:
  struct UpState {
    int prefix;                 // the current file is the old one's first prefix bytes,
    std::vector<uint8_t> head;  // then these,
    int64_t spilled;            // then this many in the scratch file
    int64_t size;
    int scratch;                // -1: replacing in place
  };

  void Record(int offset, const uint8_t* deleted, int64_t sizeBefore);
  // Reads count bytes of the document at offset, all of them.
  bool Read(int offset, uint8_t* out, size_t count);
  // Replaces the match at offset in the working file itself.
  bool ReplaceInPlace(int offset);
  // Makes newFd, when given, the working file and keeps the undo records.
  bool Finish(bool ok, int newFd, int64_t newSize, int replacements);
  bool Fail(int result, int error) {
    m_result = result;
    if (m_error == 0) m_error = error;
    return false;
  }
  bool WouldOutgrow(int64_t size) const { return size + m_r_size - m_n > INT_MAX; }
  int UpPass(UpState& s, int match, int& replacements, int& caret);
  bool Refill(UpState& s, size_t need);
  bool Spill(UpState& s, const std::vector<uint8_t>& rest, int middleFrom, int middleLength);

  CDraventDoc& m_doc;
  const uint8_t* m_values;
  const uint8_t* m_mask;
  int m_n;
  const std::vector<uint8_t>& m_r;
  int m_r_size;
  std::vector<uint8_t> m_write;  // the replacement as the write takes it
  PatternScanner m_scanner;
  std::deque<std::vector<uint8_t>> m_records;  // the newest undo records that fit the history
  int64_t m_recordBytes = 0;
  int m_result = kReadError;  // why the pass failed
  int m_error = 0;
};

bool ReplaceAllPass::Read(int offset, uint8_t* out, size_t count) {
  int got = 0;
  if (m_doc.ReadBytes(offset, out, static_cast<int>(count), got) != 0) return Fail(kReadError, errno);
  return got == static_cast<int>(count) || Fail(kReadError, EIO);
}

bool ReplaceAllPass::ReplaceInPlace(int offset) {
  int count = m_r_size;
  // A failed write has told of a full disk itself.
  return m_doc.WriteBytes(offset, m_write.data(), count, 0, 0, kOpCopy) == 0 || Fail(kReadError, 0);
}

void ReplaceAllPass::Record(int offset, const uint8_t* deleted, int64_t sizeBefore) {
  // The deletion and the insertion of ReplaceCurrent, bookmarks and undo records alike.
  m_doc.MoveBookmarksForDelete(offset, m_n);
  if (m_r_size > 0) m_doc.MoveBookmarksForInsert(offset, m_r_size);
  if (!m_doc.KeepsUndo()) return;
  const int capacity = m_doc.GetUndoCapacity();
  auto push = [&](std::vector<uint8_t> record) {
    m_recordBytes += static_cast<int64_t>(record.size()) + 8;
    m_records.push_back(std::move(record));
    while (m_recordBytes >= capacity && !m_records.empty()) {
      m_recordBytes -= static_cast<int64_t>(m_records.front().size()) + 8;
      m_records.pop_front();
    }
  };
  push(CDraventDoc::DeleteRecord(offset, deleted, m_n));
  if (m_r_size > 0) push(CDraventDoc::InsertRecord(offset, m_r_size, static_cast<int>(sizeBefore - m_n)));
}

bool ReplaceAllPass::Finish(bool ok, int newFd, int64_t newSize, int replacements) {
  if (newFd >= 0) {
    if (!ok) close(newFd);
    else if (m_doc.TakeWorkingFile(newFd) != 0) ok = Fail(kReadError, m_doc.LastError());
  }
  if (ok && m_doc.GetSize() != newSize) ok = Fail(kReadError, EIO);
  if (!ok) return false;
  if (replacements > 0) {
    m_doc.SetModifiedFlag();
    m_doc.AddUndoRecords(m_records);
    if (m_doc.onBookmarksChanged) m_doc.onBookmarksChanged();
  }
  return true;
}

int ReplaceAllPass::Down(int match, int& replacements, int& caret) {
  CDraventDoc& d = m_doc;
  const int oldSize = d.GetSize();
  const bool inPlace = m_r_size == m_n;
  // Near the largest size, the matches are counted first, so that too many
  // are refused before anything is written.
  const int64_t growth = m_r_size - m_n, room = INT_MAX - int64_t{oldSize};
  if (growth > 0 && growth * ((oldSize - match) / m_n + 1) > room) {
    int64_t count = 0;
    for (int m = match; m != -1; m = m_scanner.Forward(m + m_n, oldSize)) {
      if (m < 0) return kReadError;
      if (++count * growth > room) return kTooLarge;
    }
  }
  int newFd = -1;
  if (!inPlace) {
    int error = 0;
    newFd = CDraventDoc::MakeScratchFile(error);
    if (newFd < 0) {
      m_error = error;
      return kReadError;
    }
  }
  ProgressScope progress(true, LoadDraventString(62241), oldSize, ProgressScope::kWhenSlow);
  int64_t size = oldSize, written = 0;
  int copiedTo = 0;  // the old file's bytes before this are in the new one
  std::vector<uint8_t> deleted(static_cast<size_t>(m_n));
  bool ok = true;
  int count = 0;
  while (match >= 0) {
    if (!Read(match, deleted.data(), deleted.size())) {
      ok = false;
      break;
    }
    if (WouldOutgrow(size)) {
      ok = Fail(kTooLarge, 0);
      break;
    }
    const int64_t current = inPlace ? match : written + (match - copiedTo);
    Record(static_cast<int>(current), deleted.data(), size);
    if (inPlace) {
      ok = ReplaceInPlace(match);
    } else {
      ok = (d.CopyBytesTo(copiedTo, match - copiedTo, newFd, written) &&
            WriteAt(newFd, m_r.data(), m_r.size(), written + (match - copiedTo))) ||
           Fail(kReadError, errno);
      written += match - copiedTo + m_r_size;
      copiedTo = match + m_n;
    }
    if (!ok) break;
    ++count;
    size += m_r_size - m_n;
    caret = static_cast<int>(current + m_r_size);
    progress.Step(match);
    match = m_scanner.Forward(match + m_n, oldSize);
    if (match == -2) ok = Fail(kReadError, 0);
  }
  if (ok && !inPlace) ok = d.CopyBytesTo(copiedTo, oldSize - copiedTo, newFd, written) || Fail(kReadError, errno);
  if (!Finish(ok, newFd, size, count)) return m_result;
  replacements += count;
  return kNotFound;
}

// Going up with a replacement of another length, the current file is the old
// file's first `prefix` bytes, then `head` (in memory), then `spilled` bytes
// kept in a scratch file so that they end at kScratchEnd. The head holds the
// few bytes a match reaching past the prefix can take in; it is refilled from
// the scratch file when a match has taken them.
namespace {
constexpr off_t kScratchEnd = off_t{1} << 31;
}

bool ReplaceAllPass::Refill(UpState& s, size_t need) {
  if (s.head.size() >= need || s.spilled == 0) return true;
  const size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(need - s.head.size()), s.spilled));
  const size_t at = s.head.size();
  s.head.resize(at + take);
  size_t got = 0;
  if (!ReadAt(s.scratch, s.head.data() + at, take, kScratchEnd - s.spilled, got) || got != take) return false;
  s.spilled -= static_cast<int64_t>(take);
  return true;
}

// After a replacement at the prefix end, the suffix begins with the
// replacement, then the old range [middleFrom, +middleLength), then rest (the
// old head's remainder): all but the head's share goes to the scratch file.
bool ReplaceAllPass::Spill(UpState& s, const std::vector<uint8_t>& rest, int middleFrom, int middleLength) {
  const size_t keep = static_cast<size_t>(std::max(m_n - 1, 0));
  std::vector<uint8_t> head(m_r);
  if (head.size() < keep && middleLength > 0) {
    const size_t take = std::min(keep - head.size(), static_cast<size_t>(middleLength));
    const size_t at = head.size();
    head.resize(at + take);
    if (!Read(middleFrom, head.data() + at, take)) return false;
  }
  const int64_t total = m_r_size + static_cast<int64_t>(middleLength) + static_cast<int64_t>(rest.size());
  const int64_t kept = std::min<int64_t>(static_cast<int64_t>(keep), total);
  if (head.size() < static_cast<size_t>(kept))
    head.insert(head.end(), rest.begin(), rest.begin() + (kept - static_cast<int64_t>(head.size())));
  head.resize(static_cast<size_t>(kept));
  // Laid out from the back, in front of what the scratch file holds already.
  int64_t end = kScratchEnd - s.spilled;
  const int64_t restFrom = std::max<int64_t>(0, kept - m_r_size - middleLength);
  if (restFrom < static_cast<int64_t>(rest.size())) {
    const size_t len = rest.size() - static_cast<size_t>(restFrom);
    end -= static_cast<int64_t>(len);
    if (!WriteAt(s.scratch, rest.data() + restFrom, len, end)) return false;
  }
  const int64_t middleSkip = std::clamp<int64_t>(kept - m_r_size, 0, middleLength);
  if (middleSkip < middleLength) {
    const int64_t len = middleLength - middleSkip;
    end -= len;
    if (!m_doc.CopyBytesTo(static_cast<int>(middleFrom + middleSkip), len, s.scratch, end)) return false;
  }
  if (kept < m_r_size) {
    const int64_t len = m_r_size - kept;
    end -= len;
    if (!WriteAt(s.scratch, m_r.data() + kept, static_cast<size_t>(len), end)) return false;
  }
  s.spilled += total - kept;
  s.head = std::move(head);
  return true;
}

int ReplaceAllPass::UpPass(UpState& s, int match, int& replacements, int& caret) {
  CDraventDoc& d = m_doc;
  const int n = m_n;
  const bool inPlace = s.scratch < 0;  // the replacement is as long as the match
  const int oldSize = d.GetSize();
  ProgressScope progress(true, LoadDraventString(62241), oldSize, ProgressScope::kWhenSlow);
  const auto failed = [&](int error) {
    Fail(kReadError, error);
    return kReadError;
  };
  std::vector<uint8_t> window, deleted(static_cast<size_t>(n));
  while (match >= 0) {
    if (WouldOutgrow(s.size)) return kTooLarge;
    if (inPlace) {
      // The working file is the current file throughout.
      if (!Read(match, deleted.data(), deleted.size())) return kReadError;
      Record(match, deleted.data(), s.size);
      if (!ReplaceInPlace(match)) return kReadError;
    } else {
      // The match's bytes: the old file's up to the prefix end, then the head's.
      const int fromPrefix = std::min(n, s.prefix - match);
      const size_t consumed = static_cast<size_t>(n - fromPrefix);
      if (!Read(match, deleted.data(), static_cast<size_t>(fromPrefix))) return kReadError;
      if (!Refill(s, consumed) || s.head.size() < consumed) return failed(errno);
      std::copy(s.head.begin(), s.head.begin() + static_cast<std::ptrdiff_t>(consumed),
                deleted.begin() + fromPrefix);
      Record(match, deleted.data(), s.size);
      const std::vector<uint8_t> rest(s.head.begin() + static_cast<std::ptrdiff_t>(consumed), s.head.end());
      const int middleFrom = match + fromPrefix;
      if (!Spill(s, rest, middleFrom, s.prefix - middleFrom)) return failed(errno);
    }
    s.prefix = match;
    s.size += m_r_size - n;
    ++replacements;
    caret = match;
    progress.Step(oldSize - match);
    // The next search starts one below the replacement, in the file as it is now.
    const int start = match - 1;
    match = -1;
    if (start < 0 || n > s.size) break;
    const int64_t upper = std::min<int64_t>(start, s.size - n);
    // First the positions whose pattern reaches past the prefix.
    const int low = std::max(0, s.prefix - n + 1);
    if (upper >= low) {
      const size_t reach = static_cast<size_t>(upper + n - low);
      if (inPlace) {
        window.resize(reach);
        if (!Read(low, window.data(), reach)) return kReadError;
      } else {
        window.resize(static_cast<size_t>(s.prefix - low));
        if (!Read(low, window.data(), window.size())) return kReadError;
        if (!Refill(s, reach - window.size())) return failed(errno);
        window.insert(window.end(), s.head.begin(), s.head.end());
        if (window.size() < reach) return failed(EIO);
      }
      for (int64_t p = upper; p >= low && match < 0; --p) {
        const uint8_t* at = window.data() + (p - low);
        bool same = true;
        for (int j = 0; j < n && same; ++j) same = !m_mask[j] || at[j] == m_values[j];
        if (same) match = static_cast<int>(p);
      }
    }
    if (match < 0 && s.prefix - n >= 0) {
      match = m_scanner.Backward(static_cast<int>(std::min<int64_t>(upper, s.prefix - n)), s.prefix);
      if (match == -2) return failed(0);
    }
  }
  return kNotFound;
}

int ReplaceAllPass::Up(int match, int& replacements, int& caret) {
  CDraventDoc& d = m_doc;
  UpState s{d.GetSize(), {}, 0, d.GetSize(), -1};
  int count = 0;
  if (m_r_size == m_n) {
    const int result = UpPass(s, match, count, caret);
    if (!Finish(result == kNotFound || Fail(result, 0), -1, s.size, count)) return m_result;
    replacements += count;
    return kNotFound;
  }
  int error = 0;
  s.scratch = CDraventDoc::MakeScratchFile(error);
  if (s.scratch < 0) {
    m_error = error;
    return kReadError;
  }
  const int result = UpPass(s, match, count, caret);
  bool ok = result == kNotFound || Fail(result, 0);
  // The new working file: the untouched prefix, the head, then the scratch file's bytes.
  const int newFd = ok ? CDraventDoc::MakeScratchFile(error) : -1;
  if (ok && newFd < 0) ok = Fail(kReadError, error);
  ok = ok && ((d.CopyBytesTo(0, s.prefix, newFd, 0) && WriteAt(newFd, s.head.data(), s.head.size(), s.prefix) &&
               CopyRange(s.scratch, kScratchEnd - s.spilled, newFd,
                         s.prefix + static_cast<int64_t>(s.head.size()), s.spilled)) ||
              Fail(kReadError, errno));
  close(s.scratch);
  if (!Finish(ok, newFd, s.size, ok ? count : 0)) return m_result;
  replacements += count;
  return kNotFound;
}

int PatternSearch::ReplaceRemaining(int& replacements, int& error) {
  if (!m_doc.HasSelection()) return kNotFound;
  const std::string text = m_replaceText.substr(0, kMaxFieldText);
  std::vector<uint8_t> replacement, replacementMask;
  if (!text.empty()) {
    if (ParseDefinition(text, replacement, replacementMask) < 0) return kDefinitionRefused;
    if (std::find(replacementMask.begin(), replacementMask.end(), 0) != replacementMask.end())
      return kUndefinedReplacement;
  }
  AddReplaceHistory(text);
  std::vector<uint8_t> values, mask;
  int first = 0;
  const int n = ParseFindText(values, mask, first);
  if (n <= 0 || n != m_doc.SelectionLength()) return kNotFound;
  const int match = m_doc.SelectionStart();
  m_doc.ClearSelection();
  ReplaceAllPass pass(m_doc, values, mask, first, n, replacement);
  int caret = match;
  const int result = m_up ? pass.Up(match, replacements, caret) : pass.Down(match, replacements, caret);
  error = pass.Error();
  if (result != kNotFound) return result;
  // As after the last replacement and the search that found nothing more.
  m_caretOffset = caret;
  m_searchPosition = m_up ? caret - 1 : caret;
  return kNotFound;
}

}  // namespace dravent
