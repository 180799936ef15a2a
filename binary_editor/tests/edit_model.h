// A plain in-memory model of the document's bytes and bookmarks, and the
// random edit sequence that tests drive both through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "binary_editor/dravent_doc.h"

namespace dravent {

// Once used is false the offset is stale and must not be compared. A mark that is not moveable
// keeps its offset through every insert and delete.
struct ModelBookmark {
  bool used;
  int offset;
  bool moveable;
};

// Offsets and sizes pass through int, so the model must stay below 2 GB.
struct EditModel {
  std::vector<uint8_t> bytes;
  std::vector<ModelBookmark> marks;

  void Write(int offset, const std::vector<uint8_t>& data, bool insert, int op) {
    if (offset < 0 || data.empty()) return;
    // Zeros fill the gap first, which keeps begin() + offset valid: 3 bytes written at offset 5 of
    // a 3-byte model leave two zeros at 3 and 4.
    if (offset > static_cast<int>(bytes.size())) bytes.resize(static_cast<size_t>(offset), 0);
    if (insert) {
      bytes.insert(bytes.begin() + offset, data.begin(), data.end());
      // A mark exactly at the insertion point moves with its byte: 3 bytes inserted at 10 take a
      // mark at 10 to 13, while one at 9 stays.
      for (auto& m : marks)
        if (m.used && m.moveable && m.offset >= offset) m.offset += static_cast<int>(data.size());
      return;
    }
    for (size_t i = 0; i < data.size(); ++i) {
      size_t at = static_cast<size_t>(offset) + i;
      // Past the end the old byte counts as 0, so AND stores 0 there and NOT stores 0xFF.
      uint8_t old = at < bytes.size() ? bytes[at] : 0;
      // An op without a case below leaves v as the data byte, a plain overwrite.
      uint8_t d = data[i], v = d;
      switch (op) {
        case kOpAnd: v = old & d; break;
        case kOpOr: v = old | d; break;
        case kOpXor: v = old ^ d; break;
        case kOpNot: v = static_cast<uint8_t>(~old); break;
        case kOpNand: v = static_cast<uint8_t>(~(old & d)); break;
      }
      // The gap is already filled and i rises by one, so at is never beyond size() and push_back
      // lands exactly there.
      if (at < bytes.size()) bytes[at] = v;
      else bytes.push_back(v);
    }
  }
  void Delete(int offset, int count) {
    if (count <= 0 || offset < 0) return;
    int size = static_cast<int>(bytes.size());
    // The offset is clamped first so that size - offset cannot go negative: offset 12 in 10 bytes
    // becomes 10, and the count 0.
    offset = std::min(offset, size);
    count = std::min(count, size - offset);
    bytes.erase(bytes.begin() + offset, bytes.begin() + offset + count);
    for (auto& m : marks) {
      if (!m.used || !m.moveable || m.offset < offset) continue;
      // Deleting 10 bytes at 100 drops a mark at 105 and moves one at 110 to 100.
      if (m.offset < offset + count) m.used = false;
      else m.offset -= count;
    }
  }
};

// Seed from DRAVENT_SEED when set, else a fresh one; printed so a failure can be replayed.
inline unsigned TestSeed() {
  const char* env = std::getenv("DRAVENT_SEED");
  unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 0)) : std::random_device{}();
  std::printf("random edit seed: %u (set DRAVENT_SEED to replay)\n", seed);
  return seed;
}

// One random byte operation on both the document and the model; with
// undoable set, only the operations that record undo are drawn.
inline void RandomEdit(std::mt19937& rng, CDraventDoc& doc, EditModel& model, bool undoable,
                       int maxCount) {
  // A seed replays the same edits only while the draws keep their number and order.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int size = doc.GetSize();
  const int kind = pick(0, undoable ? 2 : 4);
  if (kind <= 1) {
    const bool insert = kind == 0;
    int count = pick(1, pick(0, 3) == 0 ? maxCount : 4);
    // About one draw in six may reach up to 20 bytes past the end, to exercise the zero-filled
    // gap.
    int offset = pick(0, size + (pick(0, 5) == 0 ? 20 : 0));
    int op = insert ? kOpCopy : pick(-1, 5);
    std::vector<uint8_t> data(static_cast<size_t>(count));
    for (auto& b : data) b = static_cast<uint8_t>(pick(0, 255));
    model.Write(offset, data, insert, op);
    std::vector<uint8_t> buffer = data;
    ASSERT_EQ(doc.WriteBytes(offset, buffer.data(), count, insert, 1, op), 0);
  } else if (kind == 2) {
    int offset = pick(0, size + 2);
    int count = pick(1, pick(0, 3) == 0 ? maxCount : 4);
    model.Delete(offset, count);
    ASSERT_EQ(doc.DeleteBytes(offset, count, 1), 0);
  } else if (kind == 3) {
    int offset = pick(0, size + 3);
    // This cuts or zero-fills, and leaves model.marks alone, as the expand branch does.
    model.bytes.resize(static_cast<size_t>(offset), 0);
    ASSERT_EQ(doc.TruncateFile(offset), 0);
  } else {
    int offset = pick(0, size + 3);
    int count = pick(1, maxCount);
    uint8_t fill = static_cast<uint8_t>(pick(0, 255));
    // Unlike Write, an offset past the end leaves no gap: 103 in a 100-byte model inserts at 100.
    int at = std::min(offset, static_cast<int>(model.bytes.size()));
    model.bytes.insert(model.bytes.begin() + at, static_cast<size_t>(count), fill);
    ASSERT_EQ(doc.ExpandFile(offset, fill, count), 0);
  }
}

}  // namespace dravent
