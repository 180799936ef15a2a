// The ROM library: 54 entries, each a name, an image size that fixes where
// the bytes go in console memory, and per-game flags; shown as a 9 x 6 grid
// of title cards ("thumbs.png") that fades in and out, where a click starts
// the entry. An entry's image is the user's own dump AppDir/roms/NAME.bin
// when that file holds exactly the entry's size, else the image built into
// the program under the same name. Snapshots and recordings refer to entries
// by index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kLibraryEntries = 54;
inline constexpr int kLibraryColumns = 9;
inline constexpr int kLibraryRows = 6;
inline constexpr int kThumbWidth = 70;
inline constexpr int kThumbHeight = 93;

struct LibraryEntry {
  const char* Name;        // "roms/NAME.bin", embedded and looked for beside the program
  int Size;                // bytes: 2048, 4096, 6144, 8192 or 12288
  int SwapControllers;     // per-game flags
  int NoSpriteTrail;
  int AnaloguePots;
};

extern const std::array<LibraryEntry, kLibraryEntries> RomLibrary;

struct LibraryState {
  float FadeA = 0.0f;      // horizontal fade, 0.0-1.0
  float FadeB = 0.0f;      // vertical fade
  int Hovered = -1;        // entry under the mouse on the last drawn view
};

extern LibraryState Library;

void ResetLibraryState();

// Makes sure the built-in images are registered.
void RegisterRomLibrary();

// The image of entry n: roms/NAME.bin beside the program when it has the
// entry's size, else the built-in one; empty when n is out of range or
// neither exists. `from_file` tells which was taken.
std::vector<uint8_t> LibraryImage(int n, bool* from_file = nullptr);

// Copies an image of entry n into console memory by the entry's placement
// (2/4 KB linear; 6/8 KB second 4 KB at $2000; entry 23 also mirrors
// $2000-$27FF at $4000; 12 KB third 4 KB at $4000). Bytes past the entry's
// size are ignored.
void PlaceLibraryImage(int n, const uint8_t* data, size_t size);

// Starts entry n: clears memory, resets, places the image, sets the flags,
// logs "OK: ROM loaded - N bytes".
void LoadLibraryRom(int index);

float LibraryFadeFactor();

// The grid cell of entry i for the current fade: left, top, width, height;
// all 0 while the grid has no size.
struct LibraryCell {
  int x;
  int y;
  float w;
  float h;
};
LibraryCell LibraryCellOf(int i);

// The entry under the mouse, or -1 (also while the grid has no size).
int LibraryEntryAt(int mouse_x, int mouse_y);

// Fade, draw, and a click that starts the entry under the mouse.
void LibraryViewStep(int mouse_x, int mouse_y);
