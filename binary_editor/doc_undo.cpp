// Undo history of CDraventDoc: one flat buffer of capacity + 2 bytes holding
// a chain of records [distance back][size][type][offset][data], newest last.
// Appending is a copy; when a record does not fit, the oldest records are
// dropped by one shift of the buffer; a change too large to record clears the
// history. Only the newest record is applied, without recording.
#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <vector>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"

namespace dravent {

namespace {

// Keeps what is needed to take back edits, and applies it. DeleteRecord and InsertRecord build a
// payload of type, offset and data; AddUndoRecord and AddUndoRecords put an eight-byte header
// before it and append it to m_undoBuffer, dropping old records to make room. UndoLastRecord
// copies the newest payload out, steps m_lastUndo back by the stored distance and does the
// opposite edit inside a Change. m_lastUndo is the byte position of the newest record, below zero
// when there is none.
int32_t Get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Bytes go in low first, so 0x1234 is stored as 34 12 00 00. Working byte by byte also lets a
// record start at an odd position, as it does after a payload of odd length.
void Put32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void CDraventDoc::ClearUndoHistory() {
  KeepUndoForChange();
  std::fill(m_undoBuffer.begin(), m_undoBuffer.end(), 0);
  m_lastUndo = -1;
}

void CDraventDoc::NotifyUndoOverflow() {
  if (AppState().settings.undoNotification)
    ShowMessage(62037, 62068, kMbIconExclamation);
  else
    MessageBeep();
}

int CDraventDoc::AddUndoRecord(const uint8_t* payload, int length) {
  if (m_undoBuffer.empty() || payload == nullptr || length <= 0) return 0;
  const int capacity = m_undoCapacity;
  uint8_t* buffer = m_undoBuffer.data();
  if (length >= capacity - 8) {
    OnUndoOverflow();
    return 1;
  }
  KeepUndoForChange();
  const int a = length + 8;
  int last = m_lastUndo;
  int b = 8;
  // Starting from -8 with a step of 8 puts the first record at position 0. Its stored distance of
  // 8 later takes m_lastUndo from 0 to -8, which counts as empty.
  if (last < 0) last = -8;
  else b = Get32(buffer + last + 4);

  // With capacity 1024, a newest record of 100 bytes at 900 and a new one of 30, the end would be
  // 1030. At least 6 bytes must go, so dropping one oldest record of 50 is enough and the new one
  // starts at 950.
  if (last + b + a >= capacity) {
    // Drop the oldest records, never the newest, until the new one fits.
    int skipped = 0;
    if (last > 0) {
      do {
        int size = Get32(buffer + skipped + 4);
        if (size <= 0) break;
        skipped += size;
      } while (capacity - (last + b - skipped) < a && skipped < last);
    }
    if (capacity - (last + b - skipped) < a) {
      OnUndoOverflow();
      return 1;
    }
    std::memmove(buffer, buffer + skipped, static_cast<size_t>(capacity - skipped + 1));
    // Sizes and distances are relative, so the shift leaves them right and m_lastUndo alone has to
    // move. The distance in the new oldest record now reaches below 0, which ends the chain.
    last -= skipped;
  }
  uint8_t* record = buffer + last + b;
  Put32(record, b);
  Put32(record + 4, a);
  std::memcpy(record + 8, payload, static_cast<size_t>(length));
  m_lastUndo = last + b;
  return 0;
}

void CDraventDoc::AddUndoRecords(const std::deque<std::vector<uint8_t>>& records) {
  if (m_undoBuffer.empty() || records.empty()) return;
  int64_t needed = 0;
  for (const auto& record : records) needed += static_cast<int64_t>(record.size()) + 8;
  if (needed >= m_undoCapacity) {
    OnUndoOverflow();
    return;
  }
  KeepUndoForChange();
  uint8_t* buffer = m_undoBuffer.data();
  const int used = m_lastUndo < 0 ? 0 : m_lastUndo + Get32(buffer + m_lastUndo + 4);
  if (used + needed >= m_undoCapacity) {
    // Drop the oldest records in one shift, as many as the new ones need.
    int skipped = 0;
    // Unlike AddUndoRecord, this walk may pass the newest record too. With capacity 1024, 1000
    // bytes used and 60 needed, it goes on until at least 37 bytes are dropped.
    while (skipped <= m_lastUndo && used - skipped + needed >= m_undoCapacity) {
      const int size = Get32(buffer + skipped + 4);
      if (size <= 0) break;
      skipped += size;
    }
    if (skipped > m_lastUndo || used - skipped + needed >= m_undoCapacity) {
      ClearUndoHistory();
    } else {
      std::memmove(buffer, buffer + skipped, static_cast<size_t>(m_undoCapacity - skipped + 1));
      m_lastUndo -= skipped;
    }
  }
  // Room for the sum is made by now, so none of these calls has to shift the buffer or overflow.
  for (const auto& record : records) AddUndoRecord(record.data(), static_cast<int>(record.size()));
}

std::vector<uint8_t> CDraventDoc::DeleteRecord(int offset, const uint8_t* bytes, int count) {
  std::vector<uint8_t> record(count == 1 ? 6 : 9 + static_cast<size_t>(count));
  Put32(&record[1], offset);
  if (count == 1) {
    record[0] = kUndoDelete1;
    record[5] = bytes[0];
  } else {
    record[0] = kUndoDeleteN;
    Put32(&record[5], count);
    std::copy(bytes, bytes + count, record.begin() + 9);
  }
  return record;
}

std::vector<uint8_t> CDraventDoc::InsertRecord(int offset, int count, int oldSize) {
  // The sum is taken in 64 bits so that it cannot overflow. With an old size of 100, inserting 5
  // bytes at 98 sets the flag, since 103 lies past the old end.
  const uint8_t flag = oldSize < static_cast<int64_t>(offset) + count ? kUndoPastEnd : 0;
  if (count == 1) {
    std::vector<uint8_t> record(5);
    record[0] = kUndoInsert1 | flag;
    // A single byte past the end is undone by cutting the file, so the old size takes the place of
    // the offset.
    Put32(&record[1], flag ? oldSize : offset);
    return record;
  }
  std::vector<uint8_t> record(flag ? 13 : 9);
  record[0] = kUndoInsertN | flag;
  Put32(&record[1], offset);
  Put32(&record[5], count);
  if (flag) Put32(&record[9], oldSize);
  return record;
}

int CDraventDoc::GetUndoCount() const {
  if (m_undoBuffer.empty() || m_lastUndo < 0) return 0;
  int count = 0;
  for (int offset = 0; offset <= m_lastUndo;) {
    int size = Get32(m_undoBuffer.data() + offset + 4);
    ++count;
    if (size <= 0) break;
    offset += size;
  }
  return count;
}

std::string CDraventDoc::GetUndoText() const {
  if (!CanUndo()) return LoadDraventString(62038);
  const uint8_t* record = m_undoBuffer.data() + m_lastUndo;
  const int type = record[8] & 0x7F;
  if (type < kUndoDeleteN || type > kUndoInsert1) return LoadDraventString(62038);
  const int offset = Get32(record + 9);
  const bool hasCount = type == kUndoDeleteN || type == kUndoOverwriteN || type == kUndoInsertN;
  const int count = hasCount ? Get32(record + 13) : 0;
  char offsetText[24], countText[24];
  if (AppState().settings.cursorPosIndicator == 2) {
    std::snprintf(offsetText, sizeof offsetText, "%i", offset);
    std::snprintf(countText, sizeof countText, "%i", count);
  } else {
    std::snprintf(offsetText, sizeof offsetText, "0x%08X", static_cast<unsigned>(offset));
    std::snprintf(countText, sizeof countText, "0x%X", static_cast<unsigned>(count));
  }
  // The type number is added to 62039, so the types and the string ids must stay in step. The
  // finished text then fills %1 of the menu entry.
  std::string change = FormatMessageText(LoadDraventString(62039 + type), offsetText, countText);
  return FormatMessageText(LoadDraventString(62039), change);
}

// Returns 1 when the file could not be changed, otherwise 0, also with nothing to undo. On failure
// caretOffset stays -1.
int CDraventDoc::UndoLastRecord(int* caretOffset) {
  if (caretOffset) *caretOffset = -1;
  if (!CanUndo()) return 0;
  // The whole undo is one change: when it fails, the record stays the newest
  // and the selection as it was.
  Change change(*this, Change::kSeveralSteps);
  ClearSelection();
  const uint8_t* record = m_undoBuffer.data() + m_lastUndo;
  const int size = Get32(record + 4);
  const int distance = Get32(record);
  // 13 is the header of 8 plus the smallest payload of 5, the type and offset of a one-byte
  // insertion.
  if (size < 13 || m_lastUndo + size > m_undoCapacity) {
    ClearUndoHistory();
    change.Commit();
    return 0;
  }
  std::vector<uint8_t> data(record + 8, record + size);
  m_lastUndo -= distance > 0 ? distance : m_lastUndo + 1;

  const int type = data[0];
  const int offset = Get32(&data[1]);
  const int payload = static_cast<int>(data.size());
  auto countAt = [&](int at) { return at + 4 <= payload ? Get32(&data[at]) : -1; };
  // A step that cuts the file at the old size last, when there is anything to cut.
  auto thenCut = [&](int oldSize, const std::function<int()>& first, int sizeAfterFirst) {
    // LastStep is called just before the final file operation. If the first step already gives the
    // old size, no cut follows and that step is itself the last; callers pass -1 to have the cut
    // made.
    if (sizeAfterFirst == oldSize) {
      change.LastStep();
      return first();
    }
    if (first() != 0) return 1;
    change.LastStep();
    return TruncateFile(oldSize);
  };
  int caret = -1;
  int failed = 0;
  switch (type) {
    case kUndoDeleteN: {
      int count = countAt(5);
      // A record whose lengths do not add up leaves caret at -1 and failed at 0, so it comes off
      // the history with no byte changed.
      if (count < 0 || 9 + count > payload) break;
      change.LastStep();
      // The fourth argument is 1 to insert the deleted bytes again and 0, in the overwrite cases,
      // to write over what is there.
      failed = count ? WriteBytes(offset, &data[9], count, 1, 0, kOpCopy) : 0;
      caret = offset + count;
      break;
    }
    case kUndoDelete1: {
      int count = 1;
      change.LastStep();
      failed = WriteBytes(offset, &data[5], count, 1, 0, kOpCopy);
      caret = offset + 1;
      break;
    }
    case kUndoOverwriteN: {
      int count = countAt(5);
      if (count <= 0 || 9 + count > payload) break;
      change.LastStep();
      failed = WriteBytes(offset, &data[9], count, 0, 0, kOpCopy);
      caret = offset;
      break;
    }
    case kUndoOverwrite1: {
      int count = 1;
      change.LastStep();
      failed = WriteBytes(offset, &data[5], count, 0, 0, kOpCopy);
      caret = offset;
      break;
    }
    case kUndoInsertN:
      change.LastStep();
      failed = DeleteBytes(offset, countAt(5), 0);
      caret = offset;
      break;
    case kUndoInsert1:
      change.LastStep();
      failed = DeleteBytes(offset, 1, 0);
      caret = offset;
      break;
    case kUndoOverwriteN | kUndoPastEnd: {
      int count = countAt(5);
      // The old size stands behind the saved bytes, so the payload needs 4 more than 9 + count.
      if (count <= 0 || 13 + count > payload) break;
      const int oldSize = Get32(&data[9 + count]);
      failed = thenCut(oldSize, [&] { return WriteBytes(offset, &data[9], count, 0, 0, kOpCopy); }, -1);
      caret = std::min(offset, oldSize);
      break;
    }
    case kUndoOverwrite1 | kUndoPastEnd: {
      if (payload < 10) break;
      int count = 1;
      const int oldSize = Get32(&data[6]);
      failed = thenCut(oldSize, [&] { return WriteBytes(offset, &data[5], count, 0, 0, kOpCopy); }, -1);
      caret = oldSize;
      break;
    }
    case kUndoInsertN | kUndoPastEnd: {
      if (payload < 13) break;
      const int count = countAt(5);
      const int oldSize = Get32(&data[9]);
      // With 100 bytes before and 5 inserted at 98, m_size is 105 and left is 105 - 5 = 100. That
      // equals oldSize, so the deletion alone restores the file and no cut follows.
      const int64_t left = m_size - std::clamp<int64_t>(count, 0, m_size - std::clamp(offset, 0, m_size));
      // Inserted at or past the old end, it all goes with the cut.
      if (offset >= oldSize) failed = thenCut(oldSize, [] { return 0; }, -1);
      else failed = thenCut(oldSize, [&] { return DeleteBytes(offset, count, 0); }, static_cast<int>(left));
      caret = std::min(offset, oldSize);
      break;
    }
    case kUndoInsert1 | kUndoPastEnd:
      change.LastStep();
      failed = TruncateFile(offset);
      caret = offset;
      break;
    default:
      break;
  }
  if (failed) {
    change.Abandon();
    ShowMessage(61450, 62067, kMbIconStop);
    return 1;
  }
  change.Commit();
  if (caretOffset) *caretOffset = caret;
  return 0;
}

}  // namespace dravent
