/*
 * Saves and restores the processor, shell flags, ROM and RAM as one run of bytes. `SnapshotBytes`
 * lays the header down by appending, so the order of its lines fixes the offsets that
 * `RestoreSnapshot` reads; the two have to change together. Restoring first clears memory and
 * resets the console, then takes the header, then copies blocks to the address each one names.
 * `ReadSnapshot` adds the file access and turns the result into a log line.
 */
#include "shell/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cpu/cpu.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "shell/display.h"
#include "shell/files.h"
#include "shell/state.h"

namespace {

constexpr int kMarker = 0xFF;
constexpr int kRamStart = 0x1800;
constexpr int kRamLength = 0x300;           // $1800-$1AFF
constexpr int kLibrarySize = 54;            // library indices 0-53
constexpr size_t kMaxSnapshotFile = 16u << 20;  // anything past this is ignored

void Put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

int Get16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

void PutBlock(std::vector<uint8_t>& out, int address, int length) {
  Put16(out, length);
  Put16(out, address);
  out.insert(out.end(), ConsoleMemory + address, ConsoleMemory + address + length);
}

}  // namespace

std::vector<uint8_t> SnapshotBytes() {
  std::vector<uint8_t> out;
  out.reserve(kSnapshotHeaderSize + 4 * 4 + console::kMaxRomSize + kRamLength);
  // Offsets that follow: registers 5-12, marker 13, library index 14, ROM size 15-16, controller
  // swap 17, filler 18-31, IAR 32-33, Page 34, PSU 35, PSL 36, stack 37-52.
  out.insert(out.end(), 5, 0);                                  // filler
  for (int r : Cpu.R) out.push_back(static_cast<uint8_t>(r & 0xFF));
  out.push_back(kMarker);
  const int rom_size = std::clamp(Shell.RomSize, 0, console::kMaxRomSize);
  out.push_back(static_cast<uint8_t>(Shell.RomIndex & 0xFF));
  Put16(out, rom_size);
  out.push_back(static_cast<uint8_t>(Shell.SwapControllers & 0xFF));
  out.insert(out.end(), 14, 0);                                 // filler
  Put16(out, Cpu.IAR & 0xFFFF);
  out.push_back(static_cast<uint8_t>(Cpu.Page & 0xFF));
  out.push_back(static_cast<uint8_t>(Cpu.PSU & 0xFF));
  out.push_back(static_cast<uint8_t>(Cpu.PSL & 0xFF));
  for (int entry : Cpu.RAS) Put16(out, entry & 0xFFFF);

  // The ROM is split as it sits in memory: up to $1000 bytes at $0000, then $1000 at $2000, then
  // the rest at $4000. A size of $1800 still writes the second block whole, and $2000 adds an
  // empty third one, just its four-byte head.
  PutBlock(out, 0x0000, std::min(rom_size, 0x1000));
  if (rom_size > 0x1000) PutBlock(out, 0x2000, 0x1000);
  if (rom_size > 0x1FFF) PutBlock(out, 0x4000, rom_size - 0x2000);
  PutBlock(out, kRamStart, kRamLength);
  return out;
}

bool WriteSnapshot(const std::string& path, std::string* error) {
  return WriteWholeFile(path, SnapshotBytes(), error);
}

SnapshotRead RestoreSnapshot(const uint8_t* data, size_t size) {
  std::memset(ConsoleMemory, 0, 0x8000);
  ResetConsole();
  Shell.RomSize = 0;  // memory is clear until the file says otherwise

  // The size checks go in stages, each ahead of the reads it covers; `data` may be null when
  // `size` is 0.
  if (size < 13) return SnapshotRead::NotASnapshot;
  for (int k = 0; k < 8; ++k) Cpu.R[k] = data[5 + k];
  if (size < 14 || data[13] != kMarker) return SnapshotRead::NotASnapshot;
  if (size < static_cast<size_t>(kSnapshotHeaderSize)) return SnapshotRead::CutShort;

  Shell.RomIndex = data[14] < kLibrarySize ? data[14] : 0;
  Shell.RomSize = std::min(Get16(data + 15), console::kMaxRomSize);
  Shell.SwapControllers = data[17] != 0 ? 1 : 0;
  Cpu.IAR = Get16(data + 32) & console::kAddressMask;
  Cpu.Page = data[34] & 3;
  Cpu.PSU = data[35];
  Cpu.FlagOut = (Cpu.PSU >> 6) & 1;
  Cpu.PSL = data[36];
  for (int k = 0; k < 8; ++k) Cpu.RAS[k] = Get16(data + 37 + 2 * k) & console::kAddressMask;

  // Memory blocks to the end; bytes that would fall at $10000 or beyond are skipped.
  size_t pos = kSnapshotHeaderSize;
  bool cut = false;
  while (pos + 4 <= size) {
    const size_t length = static_cast<size_t>(Get16(data + pos));
    const size_t address = static_cast<size_t>(Get16(data + pos + 2) & console::kAddressMask);
    pos += 4;
    // A block that claims 768 bytes with 500 left copies those 500 and counts as cut short; `pos`
    // then equals `size` and the loop ends.
    const size_t present = std::min(length, size - pos);
    cut |= present < length;
    for (size_t i = 0; i < present; ++i)
      if (address + i < 0x10000) ConsoleMemory[address + i] = data[pos + i];
    pos += present;
  }
  // One to three bytes left over are too few for a block head and make `pos` differ from `size`.
  return cut || pos != size ? SnapshotRead::CutShort : SnapshotRead::Whole;
}

void ReadSnapshot(const std::string& path) {
  std::vector<uint8_t> bytes;
  bool more = false;  // the file goes on past what is read
  std::FILE* f = std::fopen(path.c_str(), "rb");
  bool unreadable = f == nullptr;
  if (f != nullptr) {
    uint8_t chunk[0x4000];
    size_t n;
    while (bytes.size() < kMaxSnapshotFile && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
      more = n > kMaxSnapshotFile - bytes.size();
      bytes.insert(bytes.end(), chunk, chunk + std::min(n, kMaxSnapshotFile - bytes.size()));
    }
    more = more || (bytes.size() == kMaxSnapshotFile && std::fgetc(f) != EOF);
    unreadable = std::ferror(f) != 0;
    std::fclose(f);
  }
  // Called for a file that could not be opened too, with a size of 0, so the console ends up reset
  // either way.
  const SnapshotRead read = RestoreSnapshot(bytes.data(), bytes.size());
  // Read errors are named first, as the missing bytes would otherwise be reported as a bad
  // snapshot.
  if (unreadable)
    LogMessage("ERR:Cannot read file " + path);
  else if (read == SnapshotRead::NotASnapshot)
    LogMessage("ERR:Not a snapshot file " + path);
  else if (read == SnapshotRead::CutShort || more)
    LogMessage("ERR:Snapshot read in part " + path);
}

std::string SnapshotName(const std::string& typed) {
  return FileExtension(typed) == ".sna" ? typed : typed + ".sna";
}

void SaveSnapshotDialog() {
  ShowMousePointer();
  ClearSoundPlaying();
  const std::string typed =
      platform::dialogs().SaveFile("Save Snapshot: Enter file name", "(*.SNA) Snap Shots:sna");
  if (typed.empty()) return;
  const std::string path = SnapshotName(typed);
  std::string error;
  if (!WriteSnapshot(path, &error)) ReportFailedSave(path, error);
  platform::input().DiscardKeys();
}
