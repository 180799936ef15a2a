/*
 * Loads files from the open dialog or a given path into the console and writes whole files back
 * out. OpenFileDialog clears the pause, playback and recording flags, then hands the path to
 * LoadFile, which picks a loader by the name's ending. Sprite files leave the running console
 * alone; the other kinds start from cleared memory and a reset console. ROM bytes go through
 * RomPlacer in both ROM routes.
 */
#include "shell/files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/atomic_file.h"
#include "cpu/cpu.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "shell/display.h"
#include "shell/pending.h"
#include "shell/snapshot.h"
#include "shell/state.h"
#include "toolchain/assembler.h"
#include "toolchain/compiler.h"
#include "toolchain/macros.h"

namespace {

// Places ROM bytes one after another, carrying the console address across calls.
class RomPlacer {
 public:
  void Put(uint8_t c) {
    // File byte $1000 lands at $2000 and is copied to $4000. From file byte $2000 on, the address
    // itself is $4000, so a longer image overwrites that copy.
    ConsoleMemory[address_] = c;
    if (address_ >= 0x2000 && address_ <= 0x2FFF) ConsoleMemory[address_ + 0x2000] = c;
    ++count_;
    ++address_;
    if (address_ == 0x1000) address_ = 0x2000;
    if (address_ == 0x3000) address_ = 0x4000;
    address_ &= console::kAddressMask;
  }
  int Size() const {
    return count_ > console::kMaxRomSize ? console::kMaxRomSize : static_cast<int>(count_);
  }

 private:
  int address_ = 0;
  size_t count_ = 0;
};

void ClearConsoleMemory() { std::memset(ConsoleMemory, 0, 0x8000); }

}  // namespace

std::string FileExtension(const std::string& path) {
  // An ending of another length matches no loader: "x.jpeg" gives "jpeg", without the dot, and
  // LoadFile treats it as a ROM image.
  std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : path;
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

void PlaceRomImage(const uint8_t* data, size_t size) {
  Shell.RomSize = 0;
  if (size < 2) return;
  RomPlacer placer;
  for (size_t i = 0; i < size; ++i) placer.Put(data[i]);
  Shell.RomSize = placer.Size();
}

bool LoadRomImage(const std::string& path) {
  Shell.RomSize = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> chunk(0x10000);
  // One placer serves all chunks, so the block mapping carries on across chunk borders.
  RomPlacer placer;
  bool first = true;
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
    if (first && n < 2 && std::feof(f)) break;  // fewer than 2 bytes: nothing loads
    first = false;
    for (size_t i = 0; i < n; ++i) placer.Put(chunk[i]);
  }
  std::fclose(f);
  Shell.RomSize = placer.Size();
  return true;
}

void LoadFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  // Sprite files return before the memory clear below, so the loaded program survives.
  if (ext == ".udg") {
    Shell.SpriteView = 2;
    LoadSprites(path);
    return;
  }
  if (ext == ".eap") {
    Shell.SpriteView = 2;
    ImportSpriteText(path);
    return;
  }
  Shell.SpriteView = 0;
  // The ROM loader writes just the bytes the file holds, so without this a short image would leave
  // the tail of the previous program behind it.
  ClearConsoleMemory();
  ResetConsole();
  Shell.RomIndex = 0;
  if (ext == ".txt") {
    LoadMacroFile();
    CompileBasicFile(path);
  } else if (ext == ".rec") {
    StartPlaybackOf(path);
  } else if (ext == ".asm") {
    LoadAsmSource(path);
    AssembleSource();
  } else if (ext == ".sna") {
    ReadSnapshot(path);
  } else {
    if (!LoadRomImage(path)) LogMessage("ERR:Cannot read file " + path);
    platform::input().DiscardKeys();
  }
}

void OpenFileDialog() {
  ClearSoundPlaying();
  ShowMousePointer();
  const std::string path = platform::dialogs().OpenFile(
      "Load File: Enter file name",
      "(*.BIN)(*.SNA)(*.REC)(*.ASM)(*.UDG)(*.OBJ):bin,sna,rec,asm,udg,obj,eap;"
      "(*.BIN) ROM Image Files:bin;(*.SNA) Snap Shots:sna;(*.REC) Movie Recording:rec;"
      "(*.ASM) Assembler Pelto compatible:asm;(*.UDG) Sprites:udg;"
      "(*.OBJ) Compiler Source Code:obj;(*.*) All files:*.*");
  if (path.empty()) {
    platform::input().DiscardKeys();
    FlipDisplay();
    return;
  }
  // These are cleared before LoadFile because a .rec file starts a playback there, and after the
  // cancel test so that a cancelled dialog keeps them.
  Shell.Paused = 0;
  Shell.Playback = 0;
  Shell.Recording = 0;
  ClearPlaybackCountdown();
  FlipDisplay();
  LoadFile(path);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::string why;
  if (suite::WriteFileAtomically(path, bytes.data(), bytes.size(), &why)) return true;
  LogMessage("ERR:Cannot write file " + path);
  std::fprintf(stderr, "morva: %s\n", why.c_str());
  // On success `error` is left untouched.
  if (error != nullptr) *error = why;
  return false;
}

void ReportFailedSave(const std::string& path, const std::string& error) {
  platform::dialogs().Message("Cannot write file!  " + path + "\n" + error, "morva");
}
