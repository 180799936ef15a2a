// The 2637's character display, emulated one scanline at a time and
// interleaved with the processor. Each line runs 28 processor steps (255 more
// on the first and last line) with a per-line cycle budget, moves the Sense
// bit and the row value in $18FF at fixed points, and draws the line's sixteen
// character cells (text or block graphics) into the locked `Picture`. What it
// drew is kept in `CollisionBuffer` and the per-line tables for the sprite
// pass. Driven by the main loop through `RunFrameLines`; every table index is
// kept inside its table and every pixel inside the picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kPalLines = 312;
constexpr int kNtscLines = 262;
constexpr int kBandLines = 208;                 // 13 rows of 16 lines or 26 of 8
constexpr int kCollisionBufferSize = 0x2002;
constexpr int kCollisionLimit = 0x2000;         // indices from here up are never written
constexpr int kLineTableSize = 329;
constexpr int kLineLatchSize = 65;
constexpr int kCharacterFileSize = 1024;        // "morvarom.bin": set 0, then set 1

// Glyph rows [glyph][row][set], bit 7 the leftmost pixel.
extern uint8_t CharacterGenerator[64][8][2];

// Per band-relative line (0-311) and column (0-15): the glyph row drawn there.
extern std::array<uint8_t, kCollisionBufferSize> CollisionBuffer;
// The horizontal offset a band-relative line was drawn with.
extern std::array<int, kLineTableSize> HOffsetTable;
// Per picture line: 1 when the line was shown inverted.
extern std::array<int, kLineTableSize> InversionTable;

extern int BandStart;            // N: the scanline on which character row 0 starts
extern int FrameBackground;      // background found on line 1 of the last frame
extern int LastBackground;       // background of the last cell looked at
extern int LastCellBackground;   // last cell background a pixel was drawn with
extern float StepBudget;         // cycles granted by each processor step of a line

// Counters and sampled registers of the frame being drawn (the UVI panel shows them).
struct VideoState {
  int LastLine = kPalLines - 1;
  int Line = 0;                  // scanline being run
  int Row = 0;                   // character row 0..26
  int LineInRow = 0;             // 0..7
  int Half = 0;                  // 0..1, the doubled lines of 16-line rows
  int RowEndCount = 0;
  int RowValue = 0xF0;
  int RowStart = 0x1800;
  int BackgroundChanged = 0;
  int HOffset = 0;               // h, $18FE bits 7-5
  int BlockMode = 0;             // $18FD bit 7
  int ForegroundA = 0, BackgroundA = 0, ForegroundB = 0, BackgroundB = 0;
  int GlyphSet = 0;
  int Mode26 = 0;                // $19F8 bit 6 of the last line sampled
  int RowHeightCode = 1;         // 1: 8-line rows, 2: 16-line rows (last line sampled)
  int LastCellX = 0;             // x0 of the last cell drawn on a line
  std::array<uint8_t, kLineLatchSize> LineLatch{};
};

extern VideoState Video;

// The input step run at the end of line 200 in place of `ConsoleInputStep`
// when set (varnoss has its own).
extern void (*LineInputStep)();

// Fills `CharacterGenerator` from the embedded "morvarom.bin".
void FillCharacterGenerator();
// Fills it from a character file's bytes: byte set*512 + glyph*8 + row. Bytes
// the data does not hold (a short file) are 0; bytes past 1,024 are ignored.
void FillCharacterGenerator(const uint8_t* data, size_t size);

// All scanlines of one frame: processor steps, Sense, $18FF, drawing into
// `Picture` when `drawn`, and the console input step on line 200.
void RunFrameLines(bool drawn);

// The same frame in parts: the frame set-up, then each line L from 0 to
// `Video.LastLine` in order.
void BeginFrameLines();
void RunLine(int line, bool drawn);

// Clears the tables, the renderer state and the carried colours.
void ResetVideoState();
