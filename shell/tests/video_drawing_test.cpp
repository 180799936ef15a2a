// What the renderer draws: characters, block graphics, user glyphs, glyph
// sets, background changes, inversion and the collision record.
#include <vector>

#include "shell/tests/video_fixture.h"

namespace video_test {
namespace {

constexpr int kBand = 32;   // band start used by these tests

void PutCode(int row, int col, int code) {
  const int base = row <= 12 ? 0x1800 + 16 * row : 0x1A00 + 16 * (row - 13);
  ConsoleMemory[base + col] = static_cast<uint8_t>(code);
}

// Picture line (display mode 0) of line i of 8-line row r.
int PictureLine(int r, int i) { return kBand + 8 * r + i - 8; }

class VideoDrawingTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    SetBandStart(kBand);
    Poke(0x19F9, 0x87);   // 8-line rows, black background
  }

  // Two passes, so the picture starts from the frame background as in the loop.
  void TwoFrames() {
    Frame();
    Frame();
  }

  // Pixel j of cell (r, c), line i: set pixels in `fg`, clear ones in `bg`.
  void ExpectCell(int r, int c, const std::vector<int>& rows, int fg, int bg, int h = 0) {
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        const bool set = ((rows[i] >> (7 - j)) & 1) != 0;
        EXPECT_EQ(At(h + 8 + 8 * c + j, PictureLine(r, i)), Palette[set ? fg : bg])
            << "cell " << r << "," << c << " line " << i << " pixel " << j;
      }
  }
};

std::vector<int> GlyphRowsOf(int glyph, int set = 0) {
  std::vector<int> rows;
  for (int r = 0; r < 8; ++r) rows.push_back(CharacterGenerator[glyph][r][set]);
  return rows;
}

class VideoCharacterOffsetTest : public VideoDrawingTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(VideoCharacterOffsetTest, CharactersAtKnownPixels) {
  const int h = GetParam();
  Poke(0x18FE, h << 5);
  Poke(0x19F9, 0x8F);                 // colour bit set
  PutCode(2, 3, 16);                  // digit 0: foreground 0 * 2 + 1 = yellow
  PutCode(2, 4, 0x80 | 51);           // letter Z: foreground 2 * 2 + 1 = red
  TwoFrames();

  const std::vector<int> zero = {0x00, 0x38, 0x44, 0x4C, 0x54, 0x64, 0x44, 0x38};
  const std::vector<int> z = {0x00, 0x7C, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7C};
  ExpectCell(2, 3, zero, 1, 7, h);
  ExpectCell(2, 4, z, 5, 7, h);
  ExpectCell(2, 2, std::vector<int>(8, 0), 1, 7, h);
  ExpectCell(2, 5, std::vector<int>(8, 0), 1, 7, h);
  for (int i = 0; i < 8; ++i) {
    const int rel = 16 + i;
    EXPECT_EQ(CollisionBuffer[3 + 16 * rel], zero[i]);
    EXPECT_EQ(CollisionBuffer[4 + 16 * rel], z[i]);
    EXPECT_EQ(CollisionBuffer[5 + 16 * rel], 0);
    EXPECT_EQ(HOffsetTable[rel], h);
  }
  EXPECT_TRUE(GuardIntact());
}

INSTANTIATE_TEST_SUITE_P(Offsets, VideoCharacterOffsetTest, ::testing::Values(0, 3, 7));

TEST_F(VideoDrawingTest, BlockModeColoursFromCodeBits) {
  Poke(0x18FD, 0x80);                        // block mode
  Poke(0x19F9, 0x80 | (1 << 3) | 7);         // A: yellow on black
  Poke(0x19F8, 0x80 | (2 << 3) | 4);         // set 1; B: cyan on magenta
  PutCode(0, 0, 0x47);   // bit 6: foreground A; bit 7 clear: background B
  PutCode(0, 1, 0x87);   // bit 6 clear: foreground B; bit 7: background A
  TwoFrames();
  // Mosaic glyph 7: the upper four lines set, the lower four clear.
  const std::vector<int> upper = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  ExpectCell(0, 0, upper, 1, 4);
  ExpectCell(0, 1, upper, 2, 7);
  ExpectCell(0, 2, std::vector<int>(8, 0), 2, 4);   // empty cells take background B
  ExpectCell(12, 15, std::vector<int>(8, 0), 2, 4);
  EXPECT_EQ(At(0, PictureLine(0, 0)), Palette[7]);        // no margins
  EXPECT_EQ(At(143, PictureLine(0, 0)), Palette[7]);
  EXPECT_EQ(At(20, PictureLine(0, 0) - 1), Palette[7]);   // above the band
}

TEST_F(VideoDrawingTest, BackgroundChangeMidFrame) {
  Poke(0x19F9, 0x07);       // 16-line rows, black
  PutCode(8, 5, 3);         // a white full block in row 8
  Frame();
  Fill(FrameBackground);
  BeginFrameLines();
  for (int line = 0; line < 150; ++line) RunLine(line, true);
  Poke(0x19F9, 0x06);       // blue from line 150
  for (int line = 150; line <= Video.LastLine; ++line) RunLine(line, true);

  const int blockTop = kBand + 16 * 8 - 8;   // row 8 in picture lines
  for (int pl = 0; pl < 232; ++pl)
    for (int x = 0; x < 144; ++x) {
      const bool block = pl >= blockTop && pl < blockTop + 16 && x >= 48 && x < 56;
      const int want = pl < 142 ? 7 : block ? 0 : 6;
      ASSERT_EQ(At(x, pl), Palette[want]) << "x " << x << " line " << pl;
    }
  EXPECT_EQ(FrameBackground, 7);
  EXPECT_EQ(LastBackground, 6);
  EXPECT_TRUE(GuardIntact());
}

TEST_F(VideoDrawingTest, UserGlyphsComeFromPatternMemoryInSetZero) {
  const uint8_t first[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  const uint8_t last[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xAA, 0x55, 0xAA, 0x55};
  std::memcpy(ConsoleMemory + 0x1980, first, 8);
  std::memcpy(ConsoleMemory + 0x19B8, last, 8);
  PutCode(0, 0, 56);
  PutCode(0, 1, 0x40 | 63);   // foreground 2, cyan
  TwoFrames();
  ExpectCell(0, 0, std::vector<int>(first, first + 8), 0, 7);
  ExpectCell(0, 1, std::vector<int>(last, last + 8), 2, 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(CollisionBuffer[1 + 16 * i], last[i]);

  Poke(0x19F8, 0x80);         // set 1: glyph 56 is a mosaic again
  TwoFrames();
  ExpectCell(0, 0, GlyphRowsOf(56, 1), 0, 7);
}

TEST_F(VideoDrawingTest, CodesC0And40SwitchTheGlyphSetForTheRestOfTheLine) {
  PutCode(0, 0, 1);
  PutCode(0, 1, 0xC0);
  PutCode(0, 2, 1);
  PutCode(0, 3, 0x40);
  PutCode(0, 4, 1);
  PutCode(1, 0, 1);           // the next row starts in set 0 again
  TwoFrames();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(CollisionBuffer[0 + 16 * i], CharacterGenerator[1][i][0]);
    EXPECT_EQ(CollisionBuffer[1 + 16 * i], 0);
    EXPECT_EQ(CollisionBuffer[2 + 16 * i], CharacterGenerator[1][i][1]);
    EXPECT_EQ(CollisionBuffer[3 + 16 * i], 0);
    EXPECT_EQ(CollisionBuffer[4 + 16 * i], CharacterGenerator[1][i][0]);
    EXPECT_EQ(CollisionBuffer[0 + 16 * (8 + i)], CharacterGenerator[1][i][0]);
  }
  ExpectCell(0, 1, std::vector<int>(8, 0), 0, 7);
  ExpectCell(0, 2, GlyphRowsOf(1, 1), 0, 7);
}

TEST_F(VideoDrawingTest, ThirteenRowModeShowsRowThirteenOnly) {
  PutCode(12, 0, 3);
  PutCode(13, 0, 3);
  PutCode(14, 0, 3);
  PutCode(25, 0, 3);
  TwoFrames();
  EXPECT_EQ(CollisionBuffer[16 * (8 * 12)], 0xFF);
  EXPECT_EQ(CollisionBuffer[16 * (8 * 13)], 0xFF);
  EXPECT_EQ(CollisionBuffer[16 * (8 * 14)], 0);
  ExpectCell(13, 0, std::vector<int>(8, 0xFF), 0, 7);
  ExpectCell(14, 0, std::vector<int>(8, 0), 0, 7);

  Poke(0x19F8, 0x40);   // 26-row mode
  TwoFrames();
  ExpectCell(14, 0, std::vector<int>(8, 0xFF), 0, 7);
  EXPECT_EQ(CollisionBuffer[16 * (8 * 25 + 7)], 0xFF);
}

struct InversionCase {
  int flagOut, paused, colourInversion;
  bool inverted;
  int table;
};

class VideoInversionTest : public VideoDrawingTest,
                           public ::testing::WithParamInterface<InversionCase> {};

TEST_P(VideoInversionTest, FlagOutInvertsTheLine) {
  const InversionCase& c = GetParam();
  Cpu.FlagOut = c.flagOut;
  Shell.Paused = c.paused;
  Shell.ColourInversion = c.colourInversion;
  PutCode(0, 0, 3);   // white full block on black
  TwoFrames();
  EXPECT_EQ(FrameBackground, c.inverted ? 0 : 7);
  EXPECT_EQ(At(8, PictureLine(0, 0)), Palette[c.inverted ? 7 : 0]);
  EXPECT_EQ(At(20, PictureLine(0, 0)), Palette[c.inverted ? 0 : 7]);
  EXPECT_EQ(InversionTable[PictureLine(0, 0)], c.table);
  EXPECT_EQ(InversionTable[0], c.table);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoInversionTest,
                         ::testing::Values(InversionCase{0, 0, 0, false, 0},
                                           InversionCase{1, 0, 0, true, 1},
                                           InversionCase{0, 0, 1, true, 1},
                                           InversionCase{1, 0, 1, false, 0},
                                           InversionCase{0, 1, 0, true, 1},
                                           InversionCase{1, 1, 0, false, 1}));

TEST_F(VideoDrawingTest, SkippedPassDrawsNothingAndKeepsTheCollisionRecord) {
  PutCode(0, 0, 3);
  TwoFrames();
  Fill(3);
  PutCode(0, 0, 0);
  RunFrameLines(false);
  for (int pl = 0; pl < 232; ++pl)
    for (int x = 0; x < 144; ++x) ASSERT_EQ(At(x, pl), Palette[3]);
  EXPECT_EQ(CollisionBuffer[0], 0xFF);
}

struct PlacementCase {
  int mode, width, height, line, x;
};

class VideoPlacementTest : public VideoDrawingTest,
                           public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(VideoPlacementTest, DisplayModePlacesTheCells) {
  const PlacementCase& c = GetParam();
  Shell.DisplayMode = c.mode;
  UsePicture(c.width, c.height);
  PutCode(0, 0, 3);
  TwoFrames();
  EXPECT_EQ(At(c.x, c.line), Palette[0]);
  EXPECT_EQ(At(c.x + 7, c.line + 7), Palette[0]);
  EXPECT_EQ(At(c.x - 1, c.line), Palette[7]);
  EXPECT_EQ(At(c.x + 8, c.line), Palette[7]);
  EXPECT_EQ(At(c.x, c.line - 1), Palette[7]);
  EXPECT_TRUE(GuardIntact());
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoPlacementTest,
                         ::testing::Values(PlacementCase{0, 144, 232, kBand - 8, 8},
                                           PlacementCase{1, 160, 248, kBand, 16},
                                           PlacementCase{2, 306, 271, kBand - 1, 86}));

TEST_F(VideoDrawingTest, MarginsFollowAChangedBackgroundInEveryDisplayMode) {
  for (const PlacementCase& c : {PlacementCase{0, 144, 232, 0, 0}, PlacementCase{1, 160, 248, 0, 0},
                                 PlacementCase{2, 306, 271, 0, 0}}) {
    Shell.DisplayMode = c.mode;
    UsePicture(c.width, c.height);
    Poke(0x19F9, 0x87);
    TwoFrames();
    Fill(7);
    BeginFrameLines();
    for (int line = 0; line < 100; ++line) RunLine(line, true);
    Poke(0x19F9, 0x85);   // red from line 100
    for (int line = 100; line <= Video.LastLine; ++line) RunLine(line, true);
    const int pl = c.mode == 0 ? 120 : c.mode == 1 ? 128 : 127;   // scanline 128
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(At(x, pl), Palette[5]) << "mode " << c.mode << " x " << x;
    EXPECT_TRUE(GuardIntact());
  }
}

// A cell background other than the last one drawn marks its first clear
// pixel black, once the cells start far enough right.
TEST_F(VideoDrawingTest, NewCellBackgroundMarksItsFirstPixelBlack) {
  struct Case { int h, colour; };
  for (const Case c : {Case{0, 5}, Case{3, 6}}) {
    Poke(0x18FE, c.h << 5);
    Poke(0x19F9, 0x87);
    TwoFrames();
    Fill(7);
    BeginFrameLines();
    for (int line = 0; line < 100; ++line) RunLine(line, true);
    Poke(0x19F9, 0x80 | c.colour);   // from line 100 (picture line 92)
    for (int line = 100; line <= Video.LastLine; ++line) RunLine(line, true);
    for (int x = 0; x < 144; ++x) {
      const bool black = c.h == 3 && x == c.h + 8;
      EXPECT_EQ(At(x, 92), Palette[black ? 7 : c.colour]) << "h " << c.h << " x " << x;
      EXPECT_EQ(At(x, 93), Palette[c.colour]) << "h " << c.h << " x " << x;
    }
  }
}

}  // namespace
}  // namespace video_test
