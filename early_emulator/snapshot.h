// varnoss's own snapshot layout: eight register slots, the markers $FF $FE,
// fourteen filler bytes, IAR, Page, PSU, PSL, the return stack (two-byte
// numbers high byte first), then memory blocks of length, address and data.
// The writer stores console $0000-$1FFF (the first ROM block and console RAM),
// and $2000-$7FFF as a second block when anything lies there (a ROM larger
// than 4 KB), so a ROM of any size resumes; a 4 KB game's file stays 8,241
// bytes. The reader takes any number of blocks and never stores outside
// console memory.
#pragma once

#include <string>

inline constexpr int kVarnossSnapshotSize = 8241;       // with the first block only
inline constexpr int kVarnossSnapshotBlock = 0x2000;    // $0000-$1FFF
inline constexpr int kVarnossSnapshotUpper = 0x2000;    // second block: $2000-$7FFF
inline constexpr int kVarnossSnapshotUpperEnd = 0x8000;

// The name with ".sna" appended unless it ends in it (any case).
std::string SnapshotFileName(const std::string& path);

// Appends ".sna" unless the name ends in it (any case), then replaces the file
// whole. False, with the reason in `error`, when it cannot be written; the old
// file is then untouched.
bool WriteVarnossSnapshot(const std::string& path, std::string* error = nullptr);

// Restores the state. False when the file cannot be opened, its markers are
// wrong or it ends inside the header (the processor stays reset with the
// registers read so far); a block cut short keeps the bytes it holds.
bool ReadVarnossSnapshot(const std::string& path);

namespace early {
// Shows the pointer and asks for a name; a non-empty answer is written, and a
// failed write is shown in a message box.
void SaveSnapshotDialog();
}  // namespace early
