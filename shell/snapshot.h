// Snapshot files (.sna and the automatic "savestate.sna"): a 53-byte header of
// registers, shell flags, IAR, PSU, PSL and the return stack, then memory
// blocks (length, address, bytes) up to the end of the file; numbers high
// byte first. The reader takes any file: values are masked into range and no
// block byte lands outside console memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSnapshotHeaderSize = 53;

// The snapshot of the current state, as WriteSnapshot writes it.
std::vector<uint8_t> SnapshotBytes();

// Writes the snapshot; false (logged, with the reason in `error`) when the
// file could not be written, which leaves an old file as it was.
bool WriteSnapshot(const std::string& path, std::string* error = nullptr);

// Clears console memory $0000-$7FFF, resets the console and restores the
// state from the file. A missing or garbled file leaves a reset console; a
// file that is refused or read only in part is named in the log ("ERR:").
void ReadSnapshot(const std::string& path);

// How much of a snapshot was taken.
enum class SnapshotRead {
  Whole,
  NotASnapshot,  // no $FF marker: only the registers were taken
  CutShort,      // the header or a block ends early, or bytes follow the last block
};

// Restores from snapshot bytes already in memory (the reader's core).
SnapshotRead RestoreSnapshot(const uint8_t* data, size_t size);

// Asks for a name (".sna" appended when missing) and writes the snapshot.
void SaveSnapshotDialog();

// The name a user typed, with ".sna" appended unless it already ends so (any case).
std::string SnapshotName(const std::string& typed);
