/*
 * Keeps a ring of eight-byte sprite patterns, fills it from binary or text files, and draws it as
 * a grid whose pixels the mouse can flip. Both loaders feed `AddPatternByte`, which writes pattern
 * memory and pushes finished patterns into the ring, while they raise `Shell.SpriteListCount`
 * themselves. That count chooses the source for drawing and saving: console memory while it is 0,
 * otherwise the ring, read through `SpriteListEntry` with 1 as the newest.
 */
#include "shell/sprite_editor.h"

#include <algorithm>
#include <cstdio>

#include "cpu/cpu.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/input.h"
#include "shell/display.h"
#include "shell/files.h"
#include "shell/main_loop.h"
#include "shell/state.h"

SpriteListState SpriteList;

namespace {

constexpr uint64_t kPatternFirst = console::kPatterns;          // $1980
constexpr uint64_t kPatternEnd = console::kPatternsEnd + 1;     // $19C0

// Panel geometry.
constexpr int kPanelX = 32;
constexpr int kPanelWidth = 296;
constexpr int kGridX = 40;
constexpr int kPatternPitchX = 72;   // 8 cells and a gap of one
constexpr int kPatternPitchY = 36;   // 8 rows of 4 and a gap of one
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 4;
constexpr int kPatternsPerRow = 4;

void GrowCount() {
  if (Shell.SpriteListCount < kSpriteListCapacity) ++Shell.SpriteListCount;
}

// A load into an empty list starts from a clean one, so nothing dropped by a
// reset shows again.
void ClearIfEmpty() {
  if (Shell.SpriteListCount <= 0) ResetSpriteList();
}

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Anything that is no digit counts as 0, so " 5h" in a text reads as $05; capitals must have
  // been lowered before.
  return 0;
}

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

void ResetSpriteList() {
  SpriteList = SpriteListState{};
  Shell.SpriteListCount = 0;
}

SpritePattern& SpriteListEntry(int n) {
  // `%` keeps the sign, so going back past slot 0 needs the capacity added: `Newest` 2 and n = 5
  // give -2, which becomes `kSpriteListCapacity` - 2.
  const int slot = (SpriteList.Newest - (n - 1)) % kSpriteListCapacity;
  return SpriteList.Ring[static_cast<size_t>(slot < 0 ? slot + kSpriteListCapacity : slot)];
}

void AddPatternByte(uint64_t address, uint8_t value) {
  // Addresses outside $1980-$19BF skip console memory but still reach the ring, so a file of more
  // than eight patterns goes on filling the list.
  if (address >= kPatternFirst && address < kPatternEnd) ConsoleMemory[address] = value;
  SpriteList.WorkingRow[address & 7] = value;
  // The low three bits are the row, as $1980 is a multiple of 8. Row 7 closes the pattern whatever
  // came before it; rows not supplied keep the bytes of the pattern before.
  if ((address & 7) == 7) {
    SpriteList.Newest = (SpriteList.Newest + 1) % kSpriteListCapacity;
    SpriteList.Ring[static_cast<size_t>(SpriteList.Newest)] = SpriteList.WorkingRow;
  }
}

void LoadSprites(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    LogMessage("ERR:Cannot read file " + path);
    return;
  }
  ClearIfEmpty();
  uint8_t chunk[0x4000];
  uint64_t k = 0;
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    for (size_t i = 0; i < n; ++i, ++k) {
      AddPatternByte(kPatternFirst + k, chunk[i]);
      // Follows the same eighth byte that closes a pattern in `AddPatternByte`, so count and ring
      // agree. A file of 20 bytes adds two patterns; its last four bytes do not reach the ring.
      if ((k & 7) == 7) GrowCount();
    }
  }
  if (std::ferror(f)) LogMessage("ERR:Cannot read file " + path);
  else if (k % 8 != 0) LogMessage("ERR:Sprite file read in part " + path);
  std::fclose(f);
}

void ImportSpriteText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    LogMessage("ERR:Cannot read file " + path);
    return;
  }
  ClearIfEmpty();
  bool named = false;  // a "spriteN" label seen
  // The last eight characters read, in lower case, newest last.
  char recent[8] = {};
  uint64_t length = 0;
  int previous_raw = -1;
  uint64_t address = kPatternFirst;
  uint8_t chunk[0x4000];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      const int raw = chunk[i];
      std::copy(recent + 1, recent + 8, recent);
      recent[7] = static_cast<char>(Lower(raw));
      ++length;
      // "sprite", one character c, then this one: pattern c - "1".
      if (length >= 8 && std::equal(recent, recent + 6, "sprite")) {
        const int c = static_cast<unsigned char>(recent[6]);
        // "sprite3" gives $1980 + 8 * 2 = $1990. A character below "1" gives a negative offset,
        // hence the signed arithmetic; the range check in `AddPatternByte` keeps such addresses
        // out of console memory.
        address = static_cast<uint64_t>(static_cast<int64_t>(kPatternFirst) + 8 * (c - '1'));
        // Counted at the label, while the ring moves on at the eighth row; the two agree when
        // eight rows follow each label.
        GrowCount();
        named = true;
      }
      // A row item "NNh"; the "h" of "White" is none.
      if (raw == 'h' && previous_raw != 'w' && previous_raw != 'W') {
        const int high = HexDigit(static_cast<unsigned char>(recent[5]));
        const int low = HexDigit(static_cast<unsigned char>(recent[6]));
        AddPatternByte(address, static_cast<uint8_t>(high * 16 + low));
        ++address;
      }
      previous_raw = raw;
    }
  }
  if (std::ferror(f)) LogMessage("ERR:Cannot read file " + path);
  else if (!named) LogMessage("ERR:No sprites in file " + path);
  std::fclose(f);
}

std::vector<uint8_t> SpriteFileBytes() {
  std::vector<uint8_t> out;
  const int count = std::min(Shell.SpriteListCount, kSpriteListCapacity);
  if (count <= 0) {
    out.assign(ConsoleMemory + kPatternFirst, ConsoleMemory + kPatternEnd);
    return out;
  }
  out.reserve(static_cast<size_t>(count) * kPatternBytes);
  // Oldest first, so that loading the file again gives the same newest-first order.
  for (int entry = count; entry >= 1; --entry) {
    const SpritePattern& p = SpriteListEntry(entry);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

void SaveSprites() {
  ShowMousePointer();
  std::string path =
      platform::dialogs().SaveFile("Save Sprites: Enter file name", "(*.UDG) Sprites:udg");
  if (path.empty()) return;
  if (FileExtension(path) != ".udg") path += ".udg";
  platform::input().DiscardKeys();
  std::string error;
  if (!WriteWholeFile(path, SpriteFileBytes(), &error)) ReportFailedSave(path, error);
}

void DrawSpriteEditor() {
  platform::Display& display = platform::display();
  const int top = Shell.MenuBarHeight;
  const int count = Shell.SpriteListCount;
  // An empty list shows the 64 bytes of pattern memory: eight patterns in two rows of four.
  const int rows = count <= 0 ? 2 : std::max(1, count / kPatternsPerRow);
  const int grid_top = top + 16;

  display.SetColour(128, 128, 128);
  display.FillRect(kPanelX, top + 8, kPanelWidth, rows * kPatternPitchY + 8);

  const int canvas_height = display.CanvasSize().height;
  for (int r = 0; r < rows && grid_top + kPatternPitchY * r < canvas_height; ++r) {
    for (int k = 0; k < kPatternsPerRow; ++k) {
      const int n = kPatternsPerRow * r + k;
      if (n >= kSpriteListCapacity) break;
      const uint8_t* pattern =
          count <= 0 ? ConsoleMemory + kPatternFirst + 8 * n : SpriteListEntry(n + 1).data();
      const bool blue = count > 0 && n >= kPatternsPerRow;
      for (int l = 0; l < kPatternBytes; ++l) {
        for (int m = 0; m < 8; ++m) {
          if (pattern[l] & (0x80 >> m)) {
            if (blue) display.SetColour(0, 0, 255);
            else display.SetColour(0, 255, 0);
          } else {
            display.SetColour(0, 0, 0);
          }
          display.FillRect(kGridX + kPatternPitchX * k + kCellWidth * m,
                           grid_top + kPatternPitchY * r + kCellHeight * l, kCellWidth,
                           kCellHeight);
        }
      }
    }
  }

  // The cell under the pointer; the gaps between patterns belong to none.
  const int mx = Loop.MouseX;
  const int my = Loop.MouseY;
  if (mx >= kGridX + 1 && my > grid_top) {
    const int h = my - grid_top;
    const int o = (mx - kGridX) / kPatternPitchX;
    const int column = (mx - kGridX) / kCellWidth - 9 * o;
    const int q = h / kPatternPitchY;
    const int line = h / kCellHeight - 9 * q;
    const int n = kPatternsPerRow * q + o;
    if (o < kPatternsPerRow && column < 8 && line < 8 && q < rows && n < kSpriteListCapacity) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> column);
      // However many presses are waiting, the pixel flips once; the grid is already drawn, so the
      // change shows on the next call.
      if (Loop.LeftPresses > 0) {
        SpriteListEntry(n + 1)[static_cast<size_t>(line)] ^= bit;
        const int address = static_cast<int>(kPatternFirst) + 8 * n + line;
        // With an empty list the grid shows console memory, so the flip has to reach it too.
        if (count <= 0 && address < static_cast<int>(kPatternEnd)) ConsoleMemory[address] ^= bit;
      }
      if (Loop.BlinkCounter > 35) {
        const int x = kGridX + kPatternPitchX * o + kCellWidth * column;
        const int y = grid_top + kPatternPitchY * q + kCellHeight * line;
        display.SetColour(255, 255, 255);
        // Four strips just outside the cell, which leave its own colour visible.
        display.FillRect(x, y - 2, kCellWidth, 2);
        display.FillRect(x, y + kCellHeight, kCellWidth, 2);
        display.FillRect(x - 2, y, 2, kCellHeight);
        display.FillRect(x + kCellWidth, y, 2, kCellHeight);
      }
    }
  }

  display.SetColour(255, 255, 255);
}
