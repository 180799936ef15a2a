// Sprites: drawing, size, trail, inversion, the two collision registers and
// their diagnostics, and the table bounds at the edges of the screen.
#include <vector>

#include "shell/tests/video_fixture.h"

namespace video_test {
namespace {

constexpr int kBand = 32;

// In display mode 0 a sprite at (X, Y) shows at (X - 35, 248 - Y); the cell
// (row, col) of 8-line rows starts at (8 + 8 col, N + 8 row - 8).
int SpriteXForColumn(int col) { return 43 + 8 * col; }
int SpriteYForRow(int row) { return 256 - kBand - 8 * row; }

class SpritesTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    SetBandStart(kBand);
    Poke(0x19F9, 0x87);   // 8-line rows, black
    Poke(0x19FB, 0xC0);   // sprites 0 and 1 normal size, white
    Poke(0x19FA, 0xC0);   // sprites 2 and 3 normal size, white
  }

  static void Place(int s, int x, int y) {
    Poke(0x18F0 + 2 * s, y);
    Poke(0x18F1 + 2 * s, x);
  }

  static void Pattern(int s, const std::vector<int>& rows) {
    for (int i = 0; i < 8; ++i)
      Poke(0x1980 + 8 * s + i, i < static_cast<int>(rows.size()) ? rows[i] : 0);
  }

  static void PutCode(int row, int col, int code) { Poke(0x1800 + 16 * row + col, code); }

  static int CharacterCollisions() { return ConsoleMemory[0x19FC]; }
  static int PairCollisions() { return ConsoleMemory[0x19FD]; }
};

TEST_F(SpritesTest, NormalSpritePixelsInItsColour) {
  Poke(0x19FB, 0x80 | (5 << 3) | 3);   // sprite 0 red, normal; sprite 1 green, double
  Pattern(0, {0x80, 0x40, 0, 0, 0, 0, 0, 0x01});
  Place(0, 100, 150);
  Frame();
  Frame();
  const int x = 100 - 35, y = 248 - 150;
  EXPECT_EQ(At(x, y), Palette[5]);
  EXPECT_EQ(At(x + 1, y + 1), Palette[5]);
  EXPECT_EQ(At(x + 7, y + 7), Palette[5]);
  EXPECT_EQ(At(x + 1, y), Palette[7]);
  EXPECT_EQ(At(x + 7, y + 8), Palette[7]);
  EXPECT_EQ(Sprites.Records[Sprites.Parity][0].Size, 0);
  EXPECT_EQ(Sprites.Records[Sprites.Parity][1].Size, 1);
  EXPECT_EQ(Sprites.Records[Sprites.Parity][1].Colour, 3);
}

TEST_F(SpritesTest, DoubleHeightDrawsEachRowOnTwoLines) {
  Poke(0x19FA, (6 << 3) | 0);   // sprite 2 blue, sprite 3 white; both double height
  Pattern(2, {0xFF, 0, 0x18, 0, 0, 0, 0, 0x81});
  Place(2, 80, 160);
  Frame();
  Frame();
  const int x = 80 - 35, y = 248 - 160;
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(At(x + j, y), Palette[6]);
    EXPECT_EQ(At(x + j, y + 1), Palette[6]);
    EXPECT_EQ(At(x + j, y + 2), Palette[7]);
  }
  EXPECT_EQ(At(x + 3, y + 4), Palette[6]);
  EXPECT_EQ(At(x + 3, y + 5), Palette[6]);
  EXPECT_EQ(At(x, y + 14), Palette[6]);
  EXPECT_EQ(At(x, y + 15), Palette[6]);
  EXPECT_EQ(At(x, y + 16), Palette[7]);
}

TEST_F(SpritesTest, CharacterCollisionRegisterForTouchingAndApartSprites) {
  PutCode(2, 4, 3);                       // full block
  Pattern(0, {0x18});
  Pattern(1, {0x18});
  Pattern(3, {0x18});
  Place(0, SpriteXForColumn(4), SpriteYForRow(2));       // over the block
  Place(1, SpriteXForColumn(6), SpriteYForRow(2));       // beside it
  Place(3, SpriteXForColumn(4) - 4, SpriteYForRow(2));   // its pixel 4 on the block's first column
  Frame();
  EXPECT_EQ(CharacterCollisions(), 0xFF & ~0x01 & ~0x08);
  Place(0, SpriteXForColumn(8), SpriteYForRow(2));
  Place(3, SpriteXForColumn(4) - 5, SpriteYForRow(2));
  Frame();
  EXPECT_EQ(CharacterCollisions(), 0xFF);
}

TEST_F(SpritesTest, DoubleHeightSpriteTestsTheNextLineToo) {
  PutCode(3, 2, 6);   // bottom bar: only lines 6 and 7 of the cell are set
  Pattern(0, {0x80});
  // Pattern row 0 on band line 8 * 3 + 5, the line above the bar.
  Place(0, SpriteXForColumn(2), SpriteYForRow(3) - 5);
  Poke(0x19FB, 0xC0);   // normal: misses the bar
  Frame();
  EXPECT_EQ(CharacterCollisions(), 0xFF);
  Poke(0x19FB, 0x40);   // double height: its row covers line 5 and line 6
  Frame();
  EXPECT_EQ(CharacterCollisions(), 0xFE);
}

TEST_F(SpritesTest, SkippedPassUsesTheLastDrawnCollisionRecord) {
  PutCode(1, 1, 3);
  Pattern(2, {0xFF});
  Place(2, SpriteXForColumn(1), SpriteYForRow(1));
  Frame(true);
  EXPECT_EQ(CharacterCollisions(), 0xFB);
  PutCode(1, 1, 0);
  Frame(false);
  EXPECT_EQ(CharacterCollisions(), 0xFB);
  Frame(true);
  EXPECT_EQ(CharacterCollisions(), 0xFF);
}

TEST_F(SpritesTest, SkippedPassKeepsTheHorizontalOffsetOfTheLastDrawnPass) {
  Poke(0x18FE, 3 << 5);   // cells 3 pixels to the right
  PutCode(2, 4, 3);       // block at screen x 43-50
  Pattern(0, {0x80});
  Place(0, 83, SpriteYForRow(2));   // screen x 48: over the block only with the offset
  Frame(true);
  EXPECT_EQ(CharacterCollisions(), 0xFE);
  Frame(false);
  EXPECT_EQ(CharacterCollisions(), 0xFE);
  Place(0, 83 + 3, SpriteYForRow(2));   // screen x 51: past the block
  Frame(false);
  EXPECT_EQ(CharacterCollisions(), 0xFF);
}

// The offset a line was drawn with stays recorded for the collision test
// however high the band starts, in every display mode.
TEST_F(SpritesTest, HorizontalOffsetKeptForTheBandLineWhereverTheBandStarts) {
  struct Case { int mode, width, height, band; };
  for (const Case c : {Case{0, 144, 232, 32}, Case{0, 144, 232, 4}, Case{0, 144, 232, 0},
                       Case{1, 160, 248, 0}, Case{2, 306, 271, 0}}) {
    Shell.DisplayMode = c.mode;
    UsePicture(c.width, c.height);
    SetBandStart(c.band);
    Poke(0x18FE, 3 << 5);   // cells 3 pixels to the right
    PutCode(2, 4, 3);       // full block on band lines 16-23
    Pattern(0, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});
    Place(0, 83, 256 - c.band - 16);   // collision column 40: in the block only with the offset
    Frame();
    EXPECT_EQ(CharacterCollisions(), 0xFE) << "mode " << c.mode << " band " << c.band;
    for (int rel = 16; rel < 24; ++rel) EXPECT_EQ(HOffsetTable[rel], 3) << rel;
  }
}

TEST_F(SpritesTest, PairCollisionRegisterForTouchingAndApartSprites) {
  struct Case {
    const char* name;
    std::vector<int> pattern0, pattern1;
    int x1, y1;
    int expected;
  };
  const Case cases[] = {
      {"same place, pixels touch", {0x18}, {0x18}, 100, 150, 0xFE},
      {"boxes overlap, pixels apart", {0x80}, {0x01}, 100, 150, 0xFF},
      {"one pixel across, touching", {0x01}, {0x80}, 107, 150, 0xFE},
      {"far apart", {0xFF}, {0xFF}, 140, 150, 0xFF},
  };
  for (const Case& c : cases) {
    Pattern(0, c.pattern0);
    Pattern(1, c.pattern1);
    Place(0, 100, 150);
    Place(1, c.x1, c.y1);
    Place(2, 20, 20);
    Place(3, 20, 20);
    Frame();
    EXPECT_EQ(PairCollisions(), c.expected) << c.name;
  }
}

TEST_F(SpritesTest, EveryPairHasItsOwnBit) {
  const int bits[4][4] = {{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}};
  for (int s = 0; s < 4; ++s) Pattern(s, {0xFF});
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      for (int s = 0; s < 4; ++s) Place(s, 40 + 40 * s, 100);
      Place(b, 40 + 40 * a, 100);
      Frame();
      EXPECT_EQ(PairCollisions(), 0xFF & ~(1 << bits[a][b])) << a << " and " << b;
      EXPECT_EQ(Sprites.CollidingPixelCount, a == 0 ? 8 : 0) << a << " and " << b;
    }
}

TEST_F(SpritesTest, FrozenCollisionsLeaveTheRegisters) {
  PutCode(2, 4, 3);
  Pattern(0, {0xFF});
  Pattern(1, {0xFF});
  Place(0, SpriteXForColumn(4), SpriteYForRow(2));
  Place(1, SpriteXForColumn(4), SpriteYForRow(2));
  Shell.CollisionsFrozen = 1;
  Poke(0x19FC, 0x00);
  Poke(0x19FD, 0xAB);
  Frame();
  EXPECT_EQ(CharacterCollisions(), 0xFF);
  EXPECT_EQ(PairCollisions(), 0xAB);
  Shell.CollisionsFrozen = 0;
  Frame();
  EXPECT_EQ(CharacterCollisions(), 0xFC);
  EXPECT_EQ(PairCollisions(), 0xFE);
}

// Skipped passes and text-edit mode draw no sprite, trail or collision pixel,
// but both registers are still worked out (in text-edit mode with the band
// fixed at line 17).
TEST_F(SpritesTest, NoSpritePixelsOnSkippedPassesOrInTextEditMode) {
  PutCode(2, 4, 3);
  Pattern(0, {0xFF});
  Pattern(1, {0xFF});
  Shell.CharacterCollisionTest = 1;
  Shell.SpriteCollisionTest = 1;
  struct Case { const char* name; bool drawn; int textEdit, band; };
  for (const Case c : {Case{"skipped pass", false, 0, kBand}, Case{"text-edit mode", true, 1, 17}}) {
    Shell.TextEditMode = c.textEdit;
    Place(0, SpriteXForColumn(4), 256 - c.band - 16);
    Place(1, SpriteXForColumn(4), 256 - c.band - 16);
    Frame();
    RunFrameLines(c.drawn);
    Fill(3);
    DrawSpritesAndCollisions(c.drawn);
    EXPECT_EQ(BandStart, c.band) << c.name;
    EXPECT_EQ(CharacterCollisions(), 0xFC) << c.name;
    EXPECT_EQ(PairCollisions(), 0xFE) << c.name;
    for (int y = 0; y < 232; ++y)
      for (int x = 0; x < 144; ++x) ASSERT_EQ(At(x, y), Palette[3]) << c.name << " " << x << "," << y;
  }
  Shell.TextEditMode = 0;
  Shell.FixedBandStart = 1;   // the debugger's fixed offset
  BeginFrameLines();
  EXPECT_EQ(BandStart, 17);
}

TEST_F(SpritesTest, TrailShowsWhereASpriteJumpedFrom) {
  Pattern(0, {0x80});
  struct Case {
    int dx;
    bool trail;
  };
  for (const Case c : {Case{20, true}, Case{3, false}, Case{-5, true}, Case{5, false}}) {
    Place(0, 100, 150);
    Frame();
    Place(0, 100 + c.dx, 150);
    Frame();
    EXPECT_EQ(At(100 - 35, 248 - 150), Palette[c.trail ? 0 : 7]) << "moved " << c.dx;
    EXPECT_EQ(At(100 + c.dx - 35, 248 - 150), Palette[0]);
  }
  Shell.NoSpriteTrail = 1;
  Place(0, 100, 150);
  Frame();
  Place(0, 120, 150);
  Frame();
  EXPECT_EQ(At(100 - 35, 248 - 150), Palette[7]);
}

TEST_F(SpritesTest, InvertedLinesTurnTheSpriteFromThatLineOn) {
  Poke(0x19FB, 0x80 | (1 << 3));   // sprite 0 yellow
  Pattern(0, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});
  Place(0, 100, 150);
  Frame();
  const int x = 100 - 35, y = 248 - 150;
  InversionTable.fill(0);
  InversionTable[y + 3] = 1;
  Fill(7);
  DrawSpritesAndCollisions(true);
  EXPECT_EQ(At(x, y + 2), Palette[1]);
  EXPECT_EQ(At(x, y + 3), Palette[1 ^ 7]);
  EXPECT_EQ(At(x, y + 7), Palette[1 ^ 7]);   // stays turned past the inverted line
}

TEST_F(SpritesTest, DiagnosticColours) {
  PutCode(2, 4, 3);
  Pattern(0, {0xFF, 0xFF});
  Place(0, SpriteXForColumn(4), SpriteYForRow(2));
  Shell.CharacterCollisionTest = 1;
  Shell.SpriteTrailOff = 1;   // the trail would repaint a still sprite in its own colour
  Frame();
  Frame();
  const int x = SpriteXForColumn(4) - 35, y = 248 - SpriteYForRow(2);
  EXPECT_EQ(At(x, y), Palette[8]);
  EXPECT_EQ(At(x + 7, y + 1), Palette[8]);
  InversionTable.fill(1);   // grey has no complement: it stays grey on inverted lines
  Fill(7);
  DrawSpritesAndCollisions(true);
  EXPECT_EQ(At(x + 7, y + 1), Palette[8]);

  Shell.CharacterCollisionTest = 0;
  Shell.SpriteCollisionTest = 1;
  PutCode(2, 4, 0);
  Pattern(0, {0xF0});
  Pattern(1, {0x0F, 0x0F});
  Place(0, 100, 150);
  Place(1, 100, 150);
  Frame();
  Frame();
  // Sprite 0's pixels fall in sprite 1's box but touch none of its pixels: grey.
  EXPECT_EQ(At(100 - 35, 248 - 150), Palette[9]);
  Pattern(1, {0x18});
  Frame();
  Frame();
  EXPECT_EQ(At(100 - 35 + 3, 248 - 150), Palette[5]);   // touching pixel
}

TEST_F(SpritesTest, CollisionPixelsMixTheTwoColours) {
  Poke(0x19FB, 0xC0 | (1 << 3) | 4);   // yellow and magenta
  Pattern(0, {0x18});
  Pattern(1, {0x08});
  Place(0, 100, 150);
  Place(1, 100, 150);
  Frame();
  Frame();
  EXPECT_EQ(At(100 - 35 + 4, 248 - 150), Palette[(1 | 4) & 7]);
  EXPECT_EQ(At(100 - 35 + 3, 248 - 150), Palette[1]);
}

// Sprites anywhere on or off the screen, in every display mode and with the
// band anywhere, keep every table index and every pixel inside its bounds.
TEST_F(SpritesTest, EdgesOfTheScreenStayInBounds) {
  for (int s = 0; s < 4; ++s) Pattern(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  for (int i = 0; i < 0x1A0; ++i) Poke(0x1800 + i, 3);
  InversionTable.fill(1);
  Shell.CharacterCollisionTest = 1;
  Shell.SpriteCollisionTest = 1;
  const int sizes[3][2] = {{144, 232}, {160, 248}, {306, 271}};
  for (int mode = 0; mode < 3; ++mode) {
    Shell.DisplayMode = mode;
    UsePicture(sizes[mode][0], sizes[mode][1]);
    for (int band : {0, 255}) {
      SetBandStart(band);
      RunFrameLines(true);
      for (int colours : {0x00, 0xC0}) {
        Poke(0x19FA, colours);
        Poke(0x19FB, colours);
        for (int y = 0; y < 256; y += 3)
          for (int x : {0, 1, 42, 43, 170, 171, 200, 255}) {
            Place(0, x, y);
            Place(1, x, y + 1);
            Place(2, 255 - x, 255 - y);
            Place(3, x, 255);
            DrawSpritesAndCollisions(true);
          }
      }
      ASSERT_TRUE(GuardIntact()) << "mode " << mode << " band " << band;
    }
  }
  // A sprite reaching above the picture in display mode 0 is drawn from line 0.
  Shell.DisplayMode = 0;
  UsePicture(144, 232);
  InversionTable.fill(0);
  Shell.CharacterCollisionTest = 0;
  Shell.SpriteCollisionTest = 0;
  Poke(0x19FB, 0xC0 | (2 << 3));
  Pattern(0, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});
  Place(0, 100, 255);   // screen y -7
  Place(1, 0, 0);
  Place(2, 0, 0);
  Place(3, 0, 0);
  DrawSpritesAndCollisions(true);
  Fill(7);
  DrawSpritesAndCollisions(true);   // the trail now lies under the sprite
  EXPECT_EQ(At(65, 0), Palette[2]);
  EXPECT_EQ(At(65, 1), Palette[7]);
  EXPECT_TRUE(GuardIntact());
}

}  // namespace
}  // namespace video_test
