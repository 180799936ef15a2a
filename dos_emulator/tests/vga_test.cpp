// VGA modes, picture copies and the layer palette.
#include "fixture.h"

namespace pmemu::testing {
namespace {

using PmemuVgaTest = PmemuTest;

// A pixel's layer bits are its palette index, so the entries fall into runs: 0-3 background, 4-7
// one per character colour, then 8-15, 16-31, 32-63 and 64-127 for sprites 0 to 3.
TEST_F(PmemuVgaTest, StartUpPaletteGivesEachLayerItsColour) {
  StartVideo();
  SelectVideoMode(3);
  EXPECT_EQ(machine.Dac(0), Colour(7));     // background black
  EXPECT_EQ(machine.Dac(3), Colour(7));
  EXPECT_EQ(machine.Dac(4), Colour(5));     // character colours 5, 3, 6, 0
  EXPECT_EQ(machine.Dac(5), Colour(3));
  EXPECT_EQ(machine.Dac(6), Colour(6));
  EXPECT_EQ(machine.Dac(7), Colour(0));
  EXPECT_EQ(machine.Dac(8), Colour(1));     // sprites 1, 1, 2, 2
  EXPECT_EQ(machine.Dac(31), Colour(1));
  EXPECT_EQ(machine.Dac(32), Colour(2));
  EXPECT_EQ(machine.Dac(127), Colour(2));
}

TEST_F(PmemuVgaTest, ColourRegistersRewriteOnlyChangedGroups) {
  StartVideo();
  SelectVideoMode(3);
  ResetMachineState();
  // Selecting the mode wrote all 128 entries; clearing the log leaves just the writes that the
  // register store causes.
  machine.ClearWrites();
  // The low three bits of $3A give 2 for the background. The bits above give 7, and adding 2 per
  // character within three bits runs 7, 1, 3, 5.
  WriteConsoleRegister(0x19F9, 0x3A);
  // background 2, characters 7, 1, 3, 5; character colour 3 was 0, others changed
  EXPECT_EQ(machine.Dac(0), Colour(2));
  EXPECT_EQ(machine.Dac(3), Colour(2));
  EXPECT_EQ(machine.Dac(4), Colour(7));
  EXPECT_EQ(machine.Dac(5), Colour(1));
  EXPECT_EQ(machine.Dac(6), Colour(3));
  EXPECT_EQ(machine.Dac(7), Colour(5));
  EXPECT_EQ(WritesTo(0x3C8), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  machine.ClearWrites();
  WriteConsoleRegister(0x19FB, 0x0D);  // sprite 1 red, sprite 0 yellow (unchanged)
  EXPECT_EQ(machine.Dac(16), Colour(5));
  EXPECT_EQ(machine.Dac(31), Colour(5));
  EXPECT_EQ(machine.Dac(8), Colour(1));
  // Sprite 1 owns entries 16-31, hence 16 index writes. Rewriting sprite 0's equal colour as well
  // would add its 8 entries and make 24.
  EXPECT_EQ(WritesTo(0x3C8).size(), 16u);
  EXPECT_EQ(WritesTo(0x3C6), std::vector<uint8_t>(16, 0xFF));

  machine.ClearWrites();
  WriteConsoleRegister(0x19FB, 0x0D);  // same value: nothing
  WriteConsoleRegister(0x19F8, 0x12);  // mode register: no colours
  EXPECT_TRUE(WritesTo(0x3C8).empty());

  WriteConsoleRegister(0x19FA, 0x2B);  // sprite 3 = 3, sprite 2 = 5
  EXPECT_EQ(machine.Dac(64), Colour(3));
  EXPECT_EQ(machine.Dac(32), Colour(5));
}

TEST_F(PmemuVgaTest, TopmostLayerWins) {
  StartVideo();
  SelectVideoMode(3);
  WriteConsoleRegister(0x19FB, 0x1D);  // sprite 0 = 3, sprite 1 = 5
  WriteConsoleRegister(0x19FA, 0x26);  // sprite 2 = 4, sprite 3 = 6
  // $28 is entry 40, inside sprite 2's run 32-63. The highest set bit picks the run, so overlaps
  // need no priority test per pixel.
  EXPECT_EQ(machine.Dac(0x08 | 0x20), Colour(4));         // sprites 0 and 2: sprite 2
  EXPECT_EQ(machine.Dac(0x40 | 0x04 | 0x01), Colour(6));  // sprite 3 over a character
  EXPECT_EQ(machine.Dac(0x08 | 0x10 | 0x06), Colour(5));  // sprites 0 and 1 over a character
}

TEST_F(PmemuVgaTest, StandardCopyDropsEveryTwentyFifthLine) {
  StartVideo();
  // With each line filled with its own number, one byte of screen memory tells which frame line
  // landed there; the last, 207, still fits a byte.
  for (int line = 0; line < kFrameLines; ++line)
    for (int x = 0; x < 256; ++x) g.FrameBuffer[line][x] = static_cast<uint8_t>(line);
  CopyStandardPicture();
  EXPECT_EQ(machine.VideoMode(), 0x13);
  std::vector<int> shown;
  const uint8_t* vram = machine.VideoMemory();
  for (int y = 0; y < 200; ++y) {
    shown.push_back(vram[y * 320 + 32]);
    // The picture fills columns 32 to 287, so 31 and 288 are the border pixels next to it.
    EXPECT_EQ(vram[y * 320 + 31], 0);
    EXPECT_EQ(vram[y * 320 + 288], 0);
    EXPECT_EQ(vram[y * 320 + 287], vram[y * 320 + 32]);
  }
  std::vector<int> expected;
  for (int line = 0; line < kFrameLines; ++line)
    if (line % 25 != 24) expected.push_back(line);
  EXPECT_EQ(shown, expected);
}

TEST_F(PmemuVgaTest, TweakedModeIs256By256) {
  StartVideo();
  g.FrameBuffer[0][0] = 0x04;
  g.FrameBuffer[207][255] = 0x40;
  CopyTweakedPicture();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  machine.Screen(px, w, h);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 256);
  EXPECT_EQ(machine.Crtc(0x06), 0x6F);  // written despite the write protection
  EXPECT_EQ(machine.Crtc(0x11), 0x8A);
  EXPECT_EQ(machine.MiscOutput(), 0xE3);
  EXPECT_EQ(machine.Sequencer(4), 0x0E);
  EXPECT_EQ(machine.Graphics(6), 0x05);
  auto rgb = [](const std::array<uint8_t, 3>& c) {
    // Widens a 6-bit DAC value to 8 bits by repeating its top two bits: 63 gives 252 + 3 = 255.
    auto e = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
    return (e(c[0]) << 16) | (e(c[1]) << 8) | e(c[2]);
  };
  // The picture starts on row 24, where layer value 4 shows the first character colour. $40 on row
  // 231 shows sprite 3, and row 23 is still background.
  EXPECT_EQ(px[24 * 256 + 0], rgb(Colour(5)));
  EXPECT_EQ(px[231 * 256 + 255], rgb(Colour(2)));
  EXPECT_EQ(px[23 * 256 + 0], rgb(Colour(7)));
}

TEST_F(PmemuVgaTest, ModeSwitchesOnlyOnChange) {
  StartVideo();
  SelectVideoMode(1);
  machine.ClearWrites();
  SelectVideoMode(1);
  EXPECT_TRUE(machine.Writes().empty());
  SelectVideoMode(3);
  EXPECT_EQ(WritesTo(0x3C8).size(), 128u);  // the whole palette again
}

TEST_F(PmemuVgaTest, ColourStoreInMonitorChangesMonitorColours) {
  StartVideo();
  SelectVideoMode(1);
  // Mode 1 skips LoadPalette, so entry 4 keeps the colour that the mode set gave it.
  EXPECT_EQ(machine.Dac(4), (std::array<uint8_t, 3>{42, 0, 0}));  // adapter default
  ResetMachineState();
  // The store still reaches the DAC, because the colour register code does not look at the
  // selected mode.
  WriteConsoleRegister(0x19F9, 0x00);  // background white, characters 0, 2, 4, 6
  EXPECT_EQ(machine.Dac(0), Colour(0));
  EXPECT_EQ(machine.Dac(4), Colour(0));
}

}  // namespace
}  // namespace pmemu::testing
