// Console definitions shared by every program of the suite: the Arcadia 2001
// address map and register block, the two colour numberings and the way a
// cartridge image is laid into the console address space.
#pragma once

#include <cstdint>

namespace console {

// Address space.
constexpr int kMemorySize = 0x10001;        // emulators' buffer, indexed by console address
constexpr int kAddressMask = 0x7FFF;        // 15-bit addresses of the 2650
constexpr int kPageMask = 0x6000;           // page bits 13-14
constexpr int kPageSize = 0x2000;

// Screen and register block.
constexpr int kScreenUpper = 0x1800;        // rows 0-12, 16 bytes each ($1800-$18CF)
constexpr int kScreenUpperEnd = 0x18CF;
constexpr int kScreenLower = 0x1A00;        // rows 13-25 ($1A00-$1ACF)
constexpr int kScreenLowerEnd = 0x1ACF;
constexpr int kScreenColumns = 16;
constexpr int kScreenRowsPerHalf = 13;
constexpr int kFreeRam1 = 0x18D0;           // $18D0-$18EF
constexpr int kFreeRam1End = 0x18EF;
constexpr int kSpritePositions = 0x18F0;    // $18F0-$18F7: y, x per sprite
constexpr int kFreeRam2 = 0x18F8;           // $18F8-$18FB
constexpr int kFreeRam2End = 0x18FB;
constexpr int kVerticalOffset = 0x18FC;
constexpr int kPitch = 0x18FD;
constexpr int kSoundAndOffset = 0x18FE;     // sound control and horizontal offset
constexpr int kCharacterLine = 0x18FF;
constexpr int kKeypads = 0x1900;            // $1900-$1907
constexpr int kConsoleButtons = 0x1908;
constexpr int kPatterns = 0x1980;           // sprite and user-defined glyph patterns $1980-$19BF
constexpr int kPatternsEnd = 0x19BF;
constexpr int kMode = 0x19F8;
constexpr int kColours = 0x19F9;
constexpr int kSpriteColours = 0x19FA;      // $19FA-$19FB
constexpr int kSpriteCharacterCollisions = 0x19FC;  // bits 0-3: sprite touches a character
constexpr int kSpriteSpriteCollisions = 0x19FD;     // bits 0-5: sprite pairs that touch
constexpr int kPots = 0x19FE;               // $19FE-$19FF
constexpr int kFreeRam3 = 0x1AD0;           // $1AD0-$1AFF
constexpr int kFreeRam3End = 0x1AFF;

// Writes by emulated code land only in this window (inclusive).
constexpr int kWritableFirst = 0x1800;
constexpr int kWritableLast = 0x1B00;

// Cartridge images.
constexpr int kMaxRomSize = 0x4000;         // 16 KB
constexpr int kRomBlock = 0x1000;           // 4 KB block
// Emulators: file $0000-$0FFF at $0000, $1000-$1FFF at $2000 and again at $4000,
// the rest from $4000 on (over that copy).
constexpr int kRomBlock0 = 0x0000;
constexpr int kRomBlock1 = 0x2000;
constexpr int kRomBlock2 = 0x4000;

// Emulator palette numbering (`Palette`, toolchain colour words): white 0 .. black 7.
enum PaletteIndex : int {
  kWhite = 0, kYellow = 1, kCyan = 2, kGreen = 3, kMagenta = 4, kRed = 5, kBlue = 6, kBlack = 7,
  kGrey = 8, kDarkGrey = 9,
};

}  // namespace console
