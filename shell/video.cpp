// Scanline renderer of the 2637 character display; see video.h.
#include "shell/video.h"

#include <algorithm>

#include "cpu/cpu.h"
#include "shell/character_generator.h"
#include "shell/input.h"
#include "shell/picture.h"
#include "shell/state.h"

uint8_t CharacterGenerator[64][8][2];
std::array<uint8_t, kCollisionBufferSize> CollisionBuffer{};
std::array<int, kLineTableSize> HOffsetTable{};
std::array<int, kLineTableSize> InversionTable{};
int BandStart = 0;
int FrameBackground = 0;
int LastBackground = 0;
int LastCellBackground = 0;
float StepBudget = 0.0f;
VideoState Video;
void (*LineInputStep)() = nullptr;

namespace {

constexpr int kRowValueEnd = 0xFD;
constexpr int kRowValueTop = 0xFF;
constexpr int kFixedBandStart = 17;
constexpr int kExtraSteps = 255;      // first and last line
constexpr int kMarginSteps = 6;       // before and after the cells
constexpr int kLineSteps = 2 * kMarginSteps + 16;

// Opcodes that set the Flag output: SPSU, CPSU, PPSU, LPSU.
constexpr OpcodeSet MakeFlagSetters() {
  OpcodeSet set{};
  for (int op : {0x12, 0x74, 0x76, 0x92}) set[static_cast<size_t>(op)] = true;
  return set;
}
// What the inversion entry looks at, and what the cells look at besides.
constexpr OpcodeWatch kFlagOpcodes = OpcodeWatch::Of(MakeFlagSetters(), false);
constexpr OpcodeWatch kCellOpcodes = OpcodeWatch::Of(MakeFlagSetters(), true);
constexpr int kUserGlyphFirst = 56;   // set 0: 56-63 come from $1980-$19BF
constexpr int kUserGlyphBase = 0x1978;

inline int Peek(int address) { return ConsoleMemory[address]; }
inline void Poke(int address, int value) { ConsoleMemory[address] = static_cast<uint8_t>(value); }

// What every cell of one line shares.
struct LineContext {
  int pl;              // picture line
  int rel;             // band-relative line
  bool inBand;
  bool early;          // varnoss's renderer
  int invert;          // 7 when inverted, else 0
  int xBase;           // x of column 0's first pixel
  int kMin;            // left margin reach by display mode
  bool leftMargin;     // the left margin was painted on this line
  uint32_t* pixels;    // picture row pl, or null
  int width;           // PictureWidth
};

inline void PutPixel(const LineContext& lc, int x, int colour) {
  if (lc.pixels != nullptr && x >= 0 && x < lc.width) lc.pixels[x] = Palette[colour];
}

// Per glyph row byte: all ones in the pixels whose bit is set (bit 7 leftmost).
struct PixelMasks {
  uint32_t m[256][8];
  constexpr PixelMasks() : m{} {
    for (int p = 0; p < 256; ++p)
      for (int i = 0; i < 8; ++i) m[p][i] = ((p >> (7 - i)) & 1) != 0 ? 0xFFFFFFFFu : 0u;
  }
};
constexpr PixelMasks kPixelMasks;

// The set pixels of a glyph row in one colour, the others left as they are.
inline void PutSetPixels(const LineContext& lc, int cellX, int pattern, int colour) {
  if (lc.pixels == nullptr) return;
  const uint32_t rgb = Palette[colour];
  if (cellX >= 0 && cellX + 8 <= lc.width) {
    uint32_t* px = lc.pixels + cellX;
    const uint32_t* mask = kPixelMasks.m[pattern];
    for (int i = 0; i < 8; ++i) px[i] = (px[i] & ~mask[i]) | (rgb & mask[i]);
    return;
  }
  for (int i = 0; i < 8; ++i) {
    const int x = cellX + i;
    if (((pattern >> (7 - i)) & 1) != 0 && x >= 0 && x < lc.width) lc.pixels[x] = rgb;
  }
}

void DrawCell(int c, int code, int bg2, int colourBit, LineContext& lc);

// CharacterGenerator by set and row, each row's 64 glyphs side by side, for
// the plain text path; glyphs 56-63 of set 0 are filled from the user glyphs
// in memory by the line that draws them.
uint8_t GlyphRows[2][8][64];

// The glyph rows of line-in-row `row` in `set`, user glyphs included.
const uint8_t* GlyphRowsOf(int set, int row) {
  uint8_t* rows = GlyphRows[set][row];
  if (set == 0)
    for (int g = kUserGlyphFirst; g < 64; ++g)
      rows[g] = ConsoleMemory[kUserGlyphBase + 8 * (g - (kUserGlyphFirst - 1)) + row];
  return rows;
}

// The cells of columns c0 to c1 - 1 (at most 16), each after its own
// processor step, with console memory as those steps left it: no store came
// between them. So each cell samples the same colours; its background
// bookkeeping changes nothing after the first and is done once. A cell
// records its glyph row for the collision test and, when it shows
// something, draws: plain text right here, anything else in DrawCell.
void CellRun(int c0, int c1, LineContext& lc) {
  if (c0 >= c1) return;
  VideoState& v = Video;
  const int colours = Peek(console::kColours);
  const int bg2 = (colours & 7) ^ lc.invert;
  const int colourBit = (colours >> 3) & 1;
  if (bg2 != LastBackground) v.BackgroundChanged = 1;
  LastBackground = bg2;
  if (bg2 == FrameBackground) v.BackgroundChanged = 0;

  // The early renderer has no line latch: it reads on every line of the row.
  const bool read = (v.LineInRow == 0 && v.Half == 0) || lc.early;
  const bool blank = (v.Row > 13 && v.Mode26 == 0) || !lc.inBand;
  const bool block = v.BlockMode != 0;
  const bool always = (block && lc.inBand) || v.BackgroundChanged != 0;
  const int h = v.HOffset;
  const uint8_t* const codes = ConsoleMemory + v.RowStart;
  uint8_t* const latch = v.LineLatch.data();
  uint8_t* const collision = CollisionBuffer.data() + 16 * lc.rel;   // below the limit: rel < 312
  if (blank && !always && c1 <= 16) {
    // Every code reads as 0: the cells record empty rows and draw nothing.
    if (read) std::copy(codes + c0, codes + c1, latch + c0);
    std::fill(collision + c0, collision + c1, uint8_t{0});
    if (c0 == 0) HOffsetTable[lc.rel] = h;
    return;
  }
  if (always) {
    for (int c = c0; c < c1; ++c) {
      int code;
      if (read) {
        code = codes[c];
        latch[c] = static_cast<uint8_t>(code);
      } else {
        code = latch[c];
      }
      if (blank) code = 0;
      if (code == 0xC0 || code == 0x40) {
        v.GlyphSet = code == 0xC0 ? 1 : 0;
        code = 0;
      }
      if (c > 15) code = 0;
      if (code == 0 && c < 16) collision[c] = 0;
      DrawCell(c, code, bg2, colourBit, lc);
    }
    return;
  }

  // Plain text on the line's own background: only set pixels change. Worked
  // out without branches on the code, which vary from cell to cell: an
  // empty cell records 0 and changes no pixel.
  if (read) std::copy(codes + c0, codes + c1, latch + c0);
  int glyphSet = v.GlyphSet;
  const uint8_t* rows = GlyphRowsOf(glyphSet, v.LineInRow);
  // Colours of the set pixels by code bits 7-6, and whether they show.
  uint32_t rgb[4];
  int shows[4];
  for (int k = 0; k < 4; ++k) {
    const int foreground = (k * 2 + colourBit) ^ lc.invert;
    rgb[k] = Palette[static_cast<size_t>(foreground)];
    shows[k] = foreground != bg2 ? 0xFF : 0;
  }
  uint32_t* const pixels = lc.pixels;
  const bool inside = pixels != nullptr && lc.xBase + 8 * c0 >= 0 && lc.xBase + 8 * c1 <= lc.width;
  int lastCell = -1;
  int anyCode = 0;
  for (int c = c0; c < c1; ++c) {
    int code = latch[c];
    if (code == 0xC0 || code == 0x40) [[unlikely]] {
      glyphSet = code == 0xC0 ? 1 : 0;
      rows = GlyphRowsOf(glyphSet, v.LineInRow);
      code = 0;
    }
    const int pattern = rows[code & 63] & (code != 0 ? 0xFF : 0);
    collision[c] = static_cast<uint8_t>(pattern);
    anyCode |= code;
    lastCell = code != 0 ? c : lastCell;
    const int k = code >> 6;
    const int shown = pattern & shows[k];
    const int cellX = lc.xBase + 8 * c;
    if (inside) {
      uint32_t* px = pixels + cellX;
      const uint32_t* mask = kPixelMasks.m[shown];
      for (int i = 0; i < 8; ++i) px[i] = (px[i] & ~mask[i]) | (rgb[k] & mask[i]);
    } else if (pixels != nullptr) {
      for (int i = 0; i < 8; ++i) {
        const int x = cellX + i;
        if (((shown >> (7 - i)) & 1) != 0 && x >= 0 && x < lc.width) pixels[x] = rgb[k];
      }
    }
  }
  v.GlyphSet = glyphSet;
  if (lastCell >= 0) v.LastCellX = lastCell * 8 + h;
  if (anyCode != 0 || c0 == 0) HOffsetTable[lc.rel] = h;
}

// The rest of the cell step for a cell that draws something.
void DrawCell(int c, int code, int bg2, int colourBit, LineContext& lc) {
  VideoState& v = Video;
  const bool block = v.BlockMode != 0;
  const int index = c + 16 * lc.rel;
  const int h = v.HOffset;
  int fg = (code >> 6) * 2 + colourBit;
  const int glyph = code & 63;
  const int x0 = c * 8 + h;
  v.LastCellX = x0;

  if (c == 0 && v.BackgroundChanged != 0) {
    for (int k = lc.kMin; k <= h + 9; ++k) PlotPixel(x0 + 8 - k, lc.pl, LastBackground);
    lc.leftMargin = true;
  }

  int cb = bg2 ^ lc.invert;
  if (block && c < 16) {
    fg = (code & 0x40) != 0 ? v.ForegroundA : v.ForegroundB;
    cb = (code & 0x80) != 0 ? v.BackgroundA : v.BackgroundB;
  }
  const int pattern =
      (v.GlyphSet == 0 && glyph >= kUserGlyphFirst)
          ? Peek(kUserGlyphBase + 8 * (glyph - (kUserGlyphFirst - 1)) + v.LineInRow)
          : CharacterGenerator[glyph][v.LineInRow][v.GlyphSet];
  if (c < 16 && index < kCollisionLimit) {
    HOffsetTable[lc.rel] = h;
    CollisionBuffer[index] = static_cast<uint8_t>(pattern);
  }

  if (pattern == 0 && v.BackgroundChanged == 0 && !block) return;
  fg ^= lc.invert;
  cb ^= lc.invert;
  const int cellX = lc.xBase + 8 * c;
  if (v.BackgroundChanged == 0 && cb == bg2) {
    // Only the set pixels change: the clear ones would be the line's own background.
    if (fg != bg2) PutSetPixels(lc, cellX, pattern, fg);
    return;
  }
  const int reach = lc.leftMargin ? h + 10 : 7;
  for (int i = 0; i < 8; ++i) {
    const int x = cellX + i;
    if (((pattern >> (7 - i)) & 1) != 0) {
      if (fg != bg2) PutPixel(lc, x, fg);
    } else {
      if (!block && cb != LastCellBackground) {
        LastCellBackground = cb;
        const bool mark = lc.early ? x0 + i > 0 : x0 + reach > 11;
        PutPixel(lc, x, mark ? console::kBlack : cb);
      } else {
        PutPixel(lc, x, cb);
      }
    }
  }
}

}  // namespace

void FillCharacterGenerator(const uint8_t* data, size_t size) {
  const size_t available = data == nullptr ? 0 : std::min<size_t>(size, kCharacterFileSize);
  for (int set = 0; set < 2; ++set)
    for (int glyph = 0; glyph < 64; ++glyph)
      for (int row = 0; row < 8; ++row) {
        const size_t at = static_cast<size_t>(set * 512 + glyph * 8 + row);
        CharacterGenerator[glyph][row][set] = at < available ? data[at] : 0;
        GlyphRows[set][row][glyph] = CharacterGenerator[glyph][row][set];
      }
}

void FillCharacterGenerator() {
  const auto file = CharacterFileBytes();
  FillCharacterGenerator(file.data(), file.size());
}

void ResetVideoState() {
  CollisionBuffer.fill(0);
  HOffsetTable.fill(0);
  InversionTable.fill(0);
  BandStart = 0;
  FrameBackground = 0;
  LastBackground = 0;
  LastCellBackground = 0;
  StepBudget = 0.0f;
  Video = VideoState{};
}

void BeginFrameLines() {
  VideoState& v = Video;
  BandStart = (Shell.TextEditMode != 0 || Shell.FixedBandStart != 0)
                  ? kFixedBandStart
                  : 255 - Peek(console::kVerticalOffset);
  v.LastLine = Shell.Ntsc == 1 ? kNtscLines - 1 : kPalLines - 1;
  v.Line = 0;
  v.Row = 0;
  v.LineInRow = 0;
  v.Half = 0;
  v.RowEndCount = 0;
  v.RowValue = 0xF0;
  v.RowStart = console::kScreenUpper;
  v.BackgroundChanged = 0;
  std::fill_n(v.LineLatch.begin(), 16, uint8_t{0});
}

void RunLine(int line, bool drawn) {
  VideoState& v = Video;
  const int n = BandStart;
  const int L = line;
  v.Line = L;
  StepRun run;   // the processor's steps of this line

  const bool early = EarlyCore();
  int rel = L - n;
  if (early) {  // no wrap through the end of the frame
    if (rel < 0) rel = 0;
    if (L < kLineTableSize) InversionTable[L] = Cpu.FlagOut | Shell.Paused;
  } else if (rel < 0) {
    rel += kPalLines;
  } else if (rel >= kPalLines) {
    rel -= kPalLines;
  }

  if (L == 0) {
    Cpu.PSU &= ~kPsuSense;
    Poke(console::kCharacterLine, kRowValueTop);
  }
  if (L == v.LastLine) {
    Cpu.PSU |= kPsuSense;
    Poke(console::kCharacterLine, kRowValueEnd);
    run.Steps(kExtraSteps, StepBudget);
  }

  // Row end: fires on the second line past the last row.
  if (v.Row == 26 || (v.Row == 13 && (early ? v.RowHeightCode == 2 : v.Mode26 == 0))) {
    if (v.RowEndCount < 2 && ++v.RowEndCount == 2) {
      run.ClearCycles();
      Poke(console::kCharacterLine, kRowValueEnd);
    }
  }

  LineContext lc{};
  lc.early = early;
  lc.width = Shell.PictureWidth;
  int xBase;   // the cells start 8 pixels right of it
  switch (Shell.DisplayMode) {
    case 1: lc.pl = L; xBase = 8; lc.kMin = -7; break;
    case 2: lc.pl = L - 1; xBase = 78; lc.kMin = -77; break;
    default: lc.pl = L - 8; xBase = 0; lc.kMin = 0; break;
  }
  const int pl = lc.pl;
  const bool visible = pl >= 0 && pl < Shell.PictureHeight;
  lc.rel = rel;
  lc.inBand = L >= n && L < n + kBandLines;

  StepBudget = L < n ? 7.0f : (L < n + 232 ? 2.23f : 4.55f);
  // The table is by band line, like the collision record it goes with. Skipped
  // passes leave the offsets of the last drawn pass for the collision test.
  if (drawn && pl >= 0 && pl < kPalLines && !early) HOffsetTable[rel] = 0;
  if (L == 0) run.Steps(kExtraSteps, StepBudget);

  if (lc.inBand) {
    if (v.LineInRow == 0 && v.Half == 0) {
      v.RowValue = v.Row <= 12 ? (v.Row | 0xF0) : v.Row + 0xE3;
      v.RowStart = v.Row <= 12 ? console::kScreenUpper + 16 * v.Row
                               : console::kScreenLower + 16 * (v.Row - 13);
    }
    if (v.LineInRow == v.RowHeightCode) {
      // Once the row end has fired, $18FF keeps $FD for the rest of the frame.
      if (v.RowValue != kRowValueEnd && v.RowEndCount < 2)
        Poke(console::kCharacterLine, v.RowValue);
      run.ClearCycles();
    }
  }

  const int mode = Peek(console::kMode);
  const int colours = Peek(console::kColours);
  if (v.LineInRow == 0 && v.Half == 0) {
    v.HOffset = (Peek(console::kSoundAndOffset) >> 5) & 7;
    v.BlockMode = (Peek(console::kPitch) >> 7) & 1;
  }
  if (v.BlockMode != 0) {
    v.ForegroundA = (colours >> 3) & 7;
    v.BackgroundA = colours & 7;
    v.ForegroundB = (mode >> 3) & 7;
    v.BackgroundB = mode & 7;
  }
  v.GlyphSet = (mode >> 7) & 1;
  v.Mode26 = (mode >> 6) & 1;
  v.RowHeightCode = 2 - ((colours >> 7) & 1);
  lc.xBase = xBase + v.HOffset + 8;

  const bool inverted = early ? (Cpu.FlagOut == 1 || Shell.Paused == 1)
                              : Cpu.FlagOut == (Shell.Paused ^ 1 ^ Shell.ColourInversion);
  lc.invert = inverted ? 7 : 0;
  const int bg = (colours & 7) ^ lc.invert;
  if (L == 1) FrameBackground = bg;
  if (bg != LastBackground) v.BackgroundChanged = 1;
  if (bg == FrameBackground) v.BackgroundChanged = 0;

  // The line's steps: 6, one before each of the 16 columns, 6 more; column
  // 16 has none. A column's cell reads memory as its own step left it, and
  // the inversion entry takes the Flag output as column 2's step left it. So
  // steps that neither store nor set the Flag output run ahead, in one batch,
  // of the cells and the entry they precede, which then catch up; a step that
  // does runs alone, after them.
  const float budget = StepBudget;
  const bool cells = visible && drawn;
  const bool inversionEntry = pl >= 0 && pl < kPalLines && !early;
  lc.pixels = (cells && Picture.Pixels != nullptr) ? Picture.Pixels + pl * Picture.Pitch : nullptr;
  int columnsDone = 0;
  bool inversionDone = !inversionEntry;
  auto catchUp = [&](int stepsDone) {
    const int columns = std::clamp(stepsDone - kMarginSteps, 0, 16);
    if (!inversionDone && columns > 2) {
      InversionTable[pl] = (Cpu.FlagOut | Shell.Paused) ^ Shell.ColourInversion;
      inversionDone = true;
    }
    if (columns == columnsDone || !cells) {
      columnsDone = columns;
      return;
    }
    CellRun(columnsDone, columns, lc);
    if (columns == 16 && v.BackgroundChanged != 0) CellRun(16, 17, lc);
    columnsDone = columns;
  };
  // The cells read the colour register, the row's codes on a line that
  // latches them, and the user glyphs unless the line is blank: stores there
  // end a batch, other stores do not.
  StepWatch watch;
  if (cells) {
    watch.opcodes = &kCellOpcodes;
    watch.stores[0] = {console::kColours, console::kColours};
    if ((v.LineInRow == 0 && v.Half == 0) || early)
      watch.stores[1] = {v.RowStart, v.RowStart + 16};
    if ((v.Row <= 13 || v.Mode26 != 0) && lc.inBand)
      watch.stores[2] = {console::kPatterns, console::kPatternsEnd};
  } else if (inversionEntry) {
    watch.opcodes = &kFlagOpcodes;
  }
  const StepWatch* watched = watch.opcodes != nullptr ? &watch : nullptr;
  if (watched == nullptr) {
    run.Steps(kLineSteps, budget);
  } else {
    for (int done = 0; done < kLineSteps;) {
      done += run.StepsUntil(kLineSteps - done, budget, *watched);
      catchUp(done);
      if (done < kLineSteps) {  // a watched instruction comes next: its own step
        run.Step(budget);
        catchUp(++done);
      }
    }
  }

  if (v.BackgroundChanged != 0 && drawn) {
    int b = v.LastCellX, reach = 8;
    if (Shell.DisplayMode == 1) {
      b = v.LastCellX + 8;
      reach = 15;
    } else if (Shell.DisplayMode == 2) {
      b = v.LastCellX + 86;
      reach = 83 - v.HOffset;
    }
    for (int x = b + 8; x <= b + 8 + reach; ++x) PlotPixel(x, pl, LastBackground);
  }

  if (lc.inBand) {
    if (v.RowHeightCode == 1) {
      ++v.LineInRow;
    } else if (++v.Half > 1) {
      v.Half = 0;
      ++v.LineInRow;
    }
    if (v.LineInRow > 7) {
      v.LineInRow = 0;
      v.Half = 0;
      if (v.Row < 26) ++v.Row;
    }
  }

  if (L == 200) {
    run.Sync();
    if (LineInputStep != nullptr) {
      LineInputStep();
    } else {
      ConsoleInputStep();
    }
  }
}

void RunFrameLines(bool drawn) {
  BeginFrameLines();
  for (int L = 0; L <= Video.LastLine; ++L) RunLine(L, drawn);
}
