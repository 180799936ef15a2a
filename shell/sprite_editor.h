// The sprite panel: 8x8 patterns from the console's pattern memory
// ($1980-$19BF), from sprite files (".udg": raw bytes, 8 a pattern, top row
// first, bit 7 leftmost, oldest first) and from the sprite designer's project
// files (".eap", read leniently), shown as a grid whose cells a click toggles,
// and saved as a sprite file.
//
// Loaded patterns collect in `SpriteList`, newest first, at most 1,024; the
// count is `Shell.SpriteListCount`, which a console reset sets to 0. With an
// empty list the panel shows and edits pattern memory itself. Kept true: the
// loaders write console memory only inside $1980-$19BF, and a click edits at
// most one bit of one drawn pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSpriteListCapacity = 1024;
inline constexpr int kPatternBytes = 8;

using SpritePattern = std::array<uint8_t, kPatternBytes>;

struct SpriteListState {
  std::array<SpritePattern, kSpriteListCapacity> Ring{};  // list entries, a ring
  int Newest = 0;            // ring slot of list entry 1
  SpritePattern WorkingRow{};  // the pattern being read
};

extern SpriteListState SpriteList;

// Empties the list (count 0) and the working row.
void ResetSpriteList();

// List entry n, 1 (newest) to 1,024.
SpritePattern& SpriteListEntry(int n);

// Adds a byte read for pattern address a: into pattern memory when a lies in
// $1980-$19BF, into row (a AND 7) of the working row; row 7 completes the
// pattern, which becomes list entry 1 (the 1,024th falls off).
void AddPatternByte(uint64_t address, uint8_t value);

// Reads a sprite file (".udg").
void LoadSprites(const std::string& path);

// Reads a sprite project file (".eap"): every "sprite" followed by a digit d
// starts pattern d - 1; every row item "NNh" adds its byte.
void ImportSpriteText(const std::string& path);

// The sprite file of the list, oldest first; with an empty list, the eight
// patterns of pattern memory.
std::vector<uint8_t> SpriteFileBytes();

// Asks for a name (".udg" appended when missing) and writes the sprite file.
void SaveSprites();

// Draws the panel below the menu bar and applies a click on a cell.
void DrawSpriteEditor();
