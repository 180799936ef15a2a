// Early snapshot file; see snapshot.h.
#include "early_emulator/snapshot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "common/atomic_file.h"
#include "cpu/cpu.h"
#include "early_emulator/report.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "shell/state.h"
#include "shell/video.h"

namespace {

constexpr int kFillerBytes = 14;

std::string LowerTail(const std::string& s, size_t n) {
  std::string t = s.size() > n ? s.substr(s.size() - n) : s;
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// Reads the file as a cursor over its bytes; reading past the end gives -1.
struct Reader {
  std::vector<uint8_t> data;
  size_t at = 0;
  int Byte() { return at < data.size() ? data[at++] : -1; }
  // Both bytes are taken before either is tested, high byte first; -1 cannot be mistaken for a
  // number, as a full word runs from 0 to 65535.
  int Word() {
    const int h = Byte();
    const int l = Byte();
    return (h < 0 || l < 0) ? -1 : h * 256 + l;
  }
  bool AtEnd() const { return at >= data.size(); }
};

}  // namespace

std::string SnapshotFileName(const std::string& path) {
  return LowerTail(path, 4) == ".sna" ? path : path + ".sna";
}

bool WriteVarnossSnapshot(const std::string& path, std::string* error) {
  const std::string name = SnapshotFileName(path);
  std::vector<uint8_t> out;
  // The reserve fits a file without the second block: 45 header bytes, 4 for the block's length
  // and address, 8,192 of data.
  out.reserve(kVarnossSnapshotSize);
  auto word = [&out](int v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
  };
  for (int r : Cpu.R) out.push_back(static_cast<uint8_t>(r));
  out.push_back(0xFF);
  out.push_back(0xFE);
  out.insert(out.end(), kFillerBytes, 0xFF);
  word(Cpu.IAR);
  out.push_back(static_cast<uint8_t>(Cpu.Page));
  out.push_back(static_cast<uint8_t>(Cpu.PSU));
  out.push_back(static_cast<uint8_t>(Cpu.PSL));
  for (int e : Cpu.RAS) word(e);
  word(kVarnossSnapshotBlock);
  word(0x0000);
  out.insert(out.end(), ConsoleMemory, ConsoleMemory + kVarnossSnapshotBlock);
  const uint8_t* upper = ConsoleMemory + kVarnossSnapshotUpper;
  const uint8_t* upperEnd = ConsoleMemory + kVarnossSnapshotUpperEnd;
  // One non-zero byte anywhere up there brings in the whole block, 4 + 24,576 bytes, and takes the
  // file to 32,821.
  if (std::any_of(upper, upperEnd, [](uint8_t b) { return b != 0; })) {
    word(kVarnossSnapshotUpperEnd - kVarnossSnapshotUpper);
    word(kVarnossSnapshotUpper);
    out.insert(out.end(), upper, upperEnd);
  }

  return suite::WriteFileAtomically(name, out.data(), out.size(), error);
}

bool ReadVarnossSnapshot(const std::string& path) {
  // The reset comes before the file is opened, so a failed load also ends the state that was
  // running.
  ResetConsole();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  Reader in;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) in.data.insert(in.data.end(), chunk, chunk + n);
  std::fclose(f);

  for (int& r : Cpu.R) {
    const int b = in.Byte();
    if (b < 0) return false;
    r = b;
  }
  if (in.Byte() != 0xFF || in.Byte() != 0xFE) return false;
  // This may step past the end of a short file; Byte and AtEnd compare with the size, so the reads
  // after it give -1.
  in.at += kFillerBytes;
  const int iar = in.Word();
  const int page = in.Byte();
  const int psu = in.Byte();
  const int psl = in.Byte();
  // Tested as a group before any is stored, so a file ending here leaves IAR, Page, PSU and PSL as
  // they were after the reset.
  if (iar < 0 || page < 0 || psu < 0 || psl < 0) return false;
  Cpu.IAR = iar;
  Cpu.Page = page & 3;  // the page is two bits wide whatever the file says
  Cpu.PSU = psu;
  Cpu.FlagOut = 0;
  Cpu.PSL = psl;
  for (int& e : Cpu.RAS) {
    const int v = in.Word();
    if (v < 0) return false;
    e = v;
  }

  Shell.RomSize = 0;
  while (!in.AtEnd()) {
    const int length = in.Word();
    const int address = in.Word();
    // An incomplete block head ends the loop, and the load still counts as good.
    if (length < 0 || address < 0) break;
    for (int i = 0; i < length; ++i) {
      const int b = in.Byte();
      if (b < 0) break;
      const int to = address + i;
      // Skips the store but goes on reading, so the next block's head is found where it belongs.
      if (to >= console::kMemorySize) continue;
      ConsoleMemory[to] = static_cast<uint8_t>(b);
      ++Shell.RomSize;
    }
  }
  CollisionBuffer.fill(0);
  return true;
}

void early::SaveSnapshotDialog() {
  platform::display().ShowPointer(true);
  const std::string name =
      platform::dialogs().SaveFile("Select file name for save", "(*.SNA) Snap Shots:sna");
  if (name.empty()) return;
  std::string error;
  // The writer adds the extension itself, so the message names the file through SnapshotFileName
  // to match.
  if (!WriteVarnossSnapshot(name, &error)) ReportFailedSave(SnapshotFileName(name), error);
}
