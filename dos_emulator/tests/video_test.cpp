// Character rows, block graphics, sprites, collision registers and the bus
// write rule.
#include <cstring>

#include "fixture.h"

namespace pmemu::testing {
namespace {

class PmemuVideoTest : public PmemuTest {
 protected:
  void SetUp() override {
    PmemuTest::SetUp();
    StartVideo();
    ResetMachineState();
    std::memset(g.memory + 0x1800, 0, 0xD0);   // blank screen
    std::memset(g.memory + 0x1A00, 0, 0xD0);
    g.memory[0x19F8] = 0;
    HideSprites();
  }
  void HideSprites() {
    for (int i = 0; i < 4; ++i) PlaceSprite(i, 0x00, 0x00);
  }
  void PlaceSprite(int i, uint8_t y, uint8_t x) {
    g.memory[0x18F0 + 2 * i] = y;
    g.memory[0x18F1 + 2 * i] = x;
  }
  // Glyph line bits of a drawn cell, read back from the frame buffer.
  uint8_t CellBits(int line, int cell, uint8_t value) {
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      uint8_t a = g.FrameBuffer[line][cell * 16 + 2 * x];
      EXPECT_EQ(a, g.FrameBuffer[line][cell * 16 + 2 * x + 1]);
      if (a) {
        EXPECT_EQ(a, value);
        bits |= static_cast<uint8_t>(0x80 >> x);
      }
    }
    return bits;
  }
};

TEST_F(PmemuVideoTest, TextRowsInSixteenLineMode) {
  g.memory[0x1800] = 0x1A;        // A, colour 0
  g.memory[0x1811] = 0x40 | 0x1B; // B in row 1, cell 1, colour 1
  g.memory[0x1A00] = 0x03;        // not shown in this mode
  RenderFrame();
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(CellBits(2 * j, 0, 4), kInitialShapes[26][j]);
    EXPECT_EQ(CellBits(2 * j + 1, 0, 4), kInitialShapes[26][j]);
    EXPECT_EQ(CellBits(16 + 2 * j, 1, 5), kInitialShapes[27][j]);
  }
  for (int line = 16; line < kFrameLines; ++line) EXPECT_EQ(CellBits(line, 0, 0), 0) << line;
}

TEST_F(PmemuVideoTest, TwentySixRowsWithBit6) {
  g.memory[0x19F8] = 0x40;
  g.memory[0x1A00] = 0x03;   // full block at line 104
  g.memory[0x18C0] = 0x80;   // glyph 0 with value 6: nothing shows
  RenderFrame();
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(CellBits(104 + j, 0, 4), 0xFF);
    EXPECT_EQ(CellBits(96 + j, 0, 6), 0x00);
  }
}

TEST_F(PmemuVideoTest, BlockRowNeedsExactlyC0First) {
  g.memory[0x19F8] = 0x40;
  g.memory[0x1800] = 0xC0;               // block row: cell 0 is empty blocks
  g.memory[0x1801] = 0x3D;               // lines 0-3 pattern 5, lines 4-7 pattern 7
  g.memory[0x1810] = 0xC1;               // text row: glyph 1 value 7
  RenderFrame();
  EXPECT_EQ(CellBits(0, 0, 7), 0x00);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(CellBits(j, 1, 4), 0xC7);
  for (int j = 4; j < 8; ++j) EXPECT_EQ(CellBits(j, 1, 4), 0xFF);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(CellBits(8 + j, 0, 7), kInitialShapes[1][j]);
}

TEST_F(PmemuVideoTest, SpritePositionsAndHiding) {
  std::memset(g.memory + 0x1980, 0, 8);
  WriteConsoleRegister(0x1980, 0x80);   // sprite 0: one pixel, top left
  PlaceSprite(0, 0xEF, 0x2B);
  RenderFrame();
  EXPECT_EQ(g.FrameBuffer[0][0], 0x08);
  EXPECT_EQ(g.FrameBuffer[0][1], 0x08);

  struct Case { uint8_t y, x; bool shown; };
  const Case cases[] = {{0xEF, 0x2B, true},  {0xF0, 0x2B, false}, {0x1F, 0x2B, false},
                        {0x20, 0x2B, true},  {0xEF, 0xAB, false}, {0xEF, 0x2A, false},
                        {0xEF, 0xAA, true}};
  for (const Case& c : cases) {
    std::memset(g.FrameBuffer, 0, sizeof g.FrameBuffer);
    PlaceSprite(0, c.y, c.x);
    RenderFrame();
    bool any = false;
    for (auto& line : g.FrameBuffer)
      for (uint8_t b : line) any |= (b & 0x08) != 0;
    EXPECT_EQ(any, c.shown) << std::hex << int(c.y) << " " << int(c.x);
  }
}

TEST_F(PmemuVideoTest, CollisionRegisters) {
  for (int a = 0x1980; a < 0x19A0; ++a) WriteConsoleRegister(a, 0xFF);  // solid sprites 0-3
  // Sprites 0 and 1 overlap on open background; 2 and 3 far apart.
  PlaceSprite(0, 0xEF - 100, 0x2B + 10);
  PlaceSprite(1, 0xEF - 104, 0x2B + 14);
  RenderFrame();
  EXPECT_EQ(g.memory[0x19FC], 0xFF);
  EXPECT_EQ(g.memory[0x19FD], 0xFE);

  // Sprite 2 alone over a character pixel.
  HideSprites();
  g.memory[0x1800] = 0x03;
  PlaceSprite(2, 0xEF, 0x2B);
  RenderFrame();
  EXPECT_EQ(g.memory[0x19FC], 0xFB);
  EXPECT_EQ(g.memory[0x19FD], 0xFF);

  // Sprites 0, 1 and 3 on one character pixel.
  HideSprites();
  PlaceSprite(0, 0xEF, 0x2B);
  PlaceSprite(1, 0xEF, 0x2B);
  PlaceSprite(3, 0xEF, 0x2B);
  RenderFrame();
  EXPECT_EQ(g.memory[0x19FC], 0xF4);
  EXPECT_EQ(g.memory[0x19FD], 0xEA);
  EXPECT_EQ(g.FrameBuffer[0][0], 0x04 | 0x08 | 0x10 | 0x40);
}

TEST_F(PmemuVideoTest, SpritesPastThePictureMeetOnlyThisFrame) {
  for (int a = 0x1980; a < 0x1990; ++a) WriteConsoleRegister(a, 0xFF);
  PlaceSprite(0, 0x20, 0xAA);  // top line 207, left pixel 127: mostly outside
  RenderFrame();
  EXPECT_EQ(g.FrameBuffer[214][2 * 134], 0x08);
  PlaceSprite(0, 0x00, 0x00);
  PlaceSprite(1, 0x20, 0xAA);  // where sprite 0 was last frame
  RenderFrame();
  EXPECT_EQ(g.memory[0x19FD], 0xFF);
  EXPECT_EQ(g.FrameBuffer[214][2 * 134], 0x10);
}

TEST_F(PmemuVideoTest, BusWriteRule) {
  struct Case { uint32_t address; bool stored; };
  const Case cases[] = {{0x1800, true},  {0x18FF, true},  {0x1A00, true},  {0x1AFF, true},
                        {0x1900, false}, {0x1905, false}, {0x197F, false}, {0x19C0, true},
                        {0x19F7, true},  {0x19FC, true},  {0x19FD, true},  {0x19FE, false},
                        {0x19FF, false}, {0x0000, false}, {0x17FF, false}, {0x1B00, false},
                        {0x3FFF, false}};
  for (const Case& c : cases) {
    g.memory[c.address] = 0x11;
    WriteConsoleRegister(c.address, 0x5A);
    EXPECT_EQ(g.memory[c.address], c.stored ? 0x5A : 0x11) << std::hex << c.address;
  }
  // Beyond the 16 KB space (page bits, indexing): ignored, nothing wraps.
  g.memory[0x1800] = 0x11;
  WriteConsoleRegister(0x5800, 0x5A);
  WriteConsoleRegister(0xF800, 0x5A);
  WriteConsoleRegister(0x10000 + 0x1800, 0x5A);
  EXPECT_EQ(g.memory[0x1800], 0x11);
}

TEST_F(PmemuVideoTest, PatternStoresReshapeGlyphs) {
  WriteConsoleRegister(0x1988, 0xAA);
  EXPECT_EQ(g.memory[0x1988], 0xAA);
  EXPECT_EQ(g.CharacterShapes[57][0], 0xAA);
  WriteConsoleRegister(0x19BF, 0x81);
  EXPECT_EQ(g.CharacterShapes[63][7], 0x81);
  g.memory[0x1800] = 57;  // code 57 in text uses the new shape
  RenderFrame();
  EXPECT_EQ(CellBits(0, 0, 4), 0xAA);
}

TEST_F(PmemuVideoTest, RenderHandsPictureToTheSelectedCopy) {
  g.memory[0x1800] = 0x03;
  RenderFrame();
  EXPECT_EQ(g.selected_mode, 3);
  EXPECT_EQ(machine.VideoMemory()[32], 0x04);
  g.emu.TWEAKVGA = 1;
  RenderFrame();
  EXPECT_EQ(g.selected_mode, 2);
  EXPECT_EQ(machine.VideoMemory()[24 * 256], 0x04);
}

}  // namespace
}  // namespace pmemu::testing

namespace pmemu::testing {
namespace {

// A known screen from console memory to the monitor's picture: text in two
// colours, a block row and a sprite, through the palette and standard copy.
TEST_F(PmemuVideoTest, KnownScreenOnTheMonitor) {
  const uint8_t hello[] = {0x21, 0x1E, 0x25, 0x25, 0x28};  // HELLO
  for (int i = 0; i < 5; ++i) g.memory[0x1800 + i] = hello[i];
  g.memory[0x1810] = 0xC0;
  g.memory[0x1811] = 0xFF;      // block cell, full, value 7
  std::memset(g.memory + 0x1980, 0, 8);
  for (int a = 0x1980; a < 0x1988; ++a) WriteConsoleRegister(a, 0xFF);  // sprite 0 solid
  PlaceSprite(0, 0xEF - 40, 0x2B + 60);
  WriteConsoleRegister(0x19F9, 0x2E);  // background blue, characters 5 (red), 7, 1, 3
  WriteConsoleRegister(0x19FB, 0x0B);  // sprite 0 yellow (1), sprite 1 green
  RenderFrame();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  machine.Screen(px, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
  const uint32_t blue = 0x0000FF, red = 0xFF0000, green = 0x00FF00, yellow = 0xFFFF00;
  EXPECT_EQ(at(0, 0), blue);             // the border is background
  // "H" = C6 C6 C6 FE ...: console pixel 0 set, pixel 2 clear, in colour 0.
  EXPECT_EQ(at(32, 0), red);
  EXPECT_EQ(at(32 + 2 * 0, 1), red);
  EXPECT_EQ(at(32 + 2 * 2, 1), blue);
  EXPECT_EQ(at(32 + 2 * 4, 6), red);     // the bar of H (line 3 shown on lines 6-7)
  // Block cell of row 1 with value 7 (select 3): colour 3 steps on = 3 (green).
  EXPECT_EQ(at(32 + 16, 16), green);
  // The sprite: top line 40, left pixel 60, over blue background.
  EXPECT_EQ(at(32 + 120, 40 - 1), yellow);  // frame line 40 is screen line 39 (line 24 dropped)
  EXPECT_EQ(at(32 + 118, 39), blue);
  uint32_t hash = 2166136261u;
  for (uint32_t p : px) hash = (hash ^ p) * 16777619u;
  EXPECT_EQ(hash, 4228368181u) << "picture hash";
}

}  // namespace
}  // namespace pmemu::testing
