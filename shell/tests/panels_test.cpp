// The panel font and text, the CPU, UVI, RAM and LOG panels' lines, their
// visibility and their frames on the fake backends.
#include <algorithm>

#include "platform/embed.h"
#include "shell/panels.h"
#include "shell/sound.h"
#include "shell/sprites.h"
#include "shell/toolbar.h"
#include "shell/video.h"
#include "spine_fixture.h"

namespace {

// Builds the panels' text lines from console and shell state and checks them by position, and
// draws text and whole panels to check pixels on the fake canvas. The line functions take the
// panel's top left corner and return text with coordinates, so most content is tested without
// drawing. State is shared through globals such as Cpu, Video, Panels, Shell and Toolbar, which
// the fixture resets before each test. The font must be filled before text is drawn, and the
// canvas starts white so that black glyph pixels can be read back.
class PanelsTest : public spine::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    ResetToolbarState();
    ResetVideoState();
    ResetSoundState();
    ResetSpriteState();
    FillPanelFont();
    ASSERT_TRUE(SetWindowMode(8));   // 720 x 651
    auto& display = platform::display();
    display.SetColour(255, 255, 255);
    display.FillRect(0, 0, 720, 651);
  }

  // The 8 x 8 block at (x, y) as row bytes, a black pixel a set bit.
  std::array<int, 8> Glyph(int x, int y) {
    std::array<int, 8> rows{};
    // The leftmost pixel becomes bit $80, the same layout as a font row, so a drawn glyph can be
    // compared directly with font bytes.
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b)
        if (fakes_.display.CanvasPixel(x + b, y + r) == 0) rows[r] |= 0x80 >> b;
    return rows;
  }

  static std::string TextAt(const std::vector<PanelLine>& lines, int x, int y) {
    for (const PanelLine& line : lines)
      if (line.x == x && line.y == y) return line.text;
    // Differs from an empty string on purpose of the lookup: a blank line that exists gives "", a
    // position without a line gives this.
    return "<none>";
  }
};

TEST_F(PanelsTest, TheFontHoldsItsKnownGlyphs) {
  // 96 codes, 32 to 127, at 8 bytes each.
  EXPECT_EQ(platform::FindEmbedded("panelfont.bin").size(), 768u);
  const auto glyph = [](int code) {
    std::array<int, 8> rows{};
    // The font starts at the space, so 'A', code 65, has its first row at (65 - 32) * 8 = 264.
    for (int r = 0; r < 8; ++r) rows[r] = Panels.Font[(code - 32) * 8 + r];
    return rows;
  };
  EXPECT_EQ(glyph('A'), (std::array<int, 8>{0x00, 0x3C, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00}));
  EXPECT_EQ(glyph('0'), (std::array<int, 8>{0x00, 0x3C, 0x46, 0x4A, 0x52, 0x62, 0x3C, 0x00}));
  EXPECT_EQ(glyph('$'), (std::array<int, 8>{0x00, 0x08, 0x3E, 0x28, 0x3E, 0x0A, 0x3E, 0x08}));
  EXPECT_EQ(glyph(' '), (std::array<int, 8>{}));
  // The space is the one blank glyph; a zeroed or short font would be caught here.
  for (int code = 33; code < 128; ++code) EXPECT_NE(glyph(code), (std::array<int, 8>{})) << code;
}

TEST_F(PanelsTest, TextIsPlottedInBlackAndCodesOutsideTheFontOnlyAdvance) {
  DrawPanelText(3, 20, 30, "A$");
  EXPECT_EQ(Glyph(20, 30), (std::array<int, 8>{0x00, 0x3C, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00}));
  // Characters are 8 pixels apart, so the second one starts at x = 28.
  EXPECT_EQ(Glyph(28, 30), (std::array<int, 8>{0x00, 0x08, 0x3E, 0x28, 0x3E, 0x0A, 0x3E, 0x08}));
  // The text was black, yet the canvas colour is white again afterwards.
  EXPECT_EQ(fakes_.display.canvas().Colour(), 0xFFFFFFu);

  // Codes 128 and up, and below 32, draw nothing but still move on.
  DrawPanelText(3, 20, 50, std::string("\x80\x1F\xFF", 3) + "0");
  // Where char is signed, \x80 and \xFF are negative, so the range check has to reject them before
  // they are used as an index into the font.
  EXPECT_EQ(Glyph(20, 50), (std::array<int, 8>{}));
  EXPECT_EQ(Glyph(28, 50), (std::array<int, 8>{}));
  EXPECT_EQ(Glyph(36, 50), (std::array<int, 8>{}));
  // Three skipped codes move the text by 3 * 8 pixels, from 20 to 44.
  EXPECT_EQ(Glyph(44, 50), (std::array<int, 8>{0x00, 0x3C, 0x46, 0x4A, 0x52, 0x62, 0x3C, 0x00}));

  // Flag 0 draws in white.
  DrawPanelText(0, 20, 30, "A");
  // The black A from the first call is still there, and the same glyph in white covers exactly its
  // pixels.
  EXPECT_EQ(Glyph(20, 30), (std::array<int, 8>{}));
}

TEST_F(PanelsTest, UnpackBitsAndPanelColours) {
  UnpackBits(0xA5);
  EXPECT_EQ(Panels.UnpackedBits, (std::array<int, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
  for (int v : {256, -1}) {
    // Fills the array with ones first, so the zeros must have been written by the call with the
    // value out of range. For -1, taking the low eight bits would give ones instead.
    UnpackBits(0xFF);
    UnpackBits(v);
    EXPECT_EQ(Panels.UnpackedBits, (std::array<int, 8>{})) << v;
  }
  const struct {
    int index;
    uint32_t rgb;
  } colours[] = {{0, 0xFFFFFF}, {2, 0x00F0FF}, {6, 0xFF80FF}, {7, 0x000000}, {8, 0x808080}};
  for (const auto& c : colours) {
    PanelColour(c.index);
    EXPECT_EQ(fakes_.display.canvas().Colour(), c.rgb) << c.index;
  }
  // Indexes outside 0 to 8 leave the colour alone, so the grey of the last table row, index 8, is
  // still set.
  PanelColour(9);
  PanelColour(-1);
  EXPECT_EQ(fakes_.display.canvas().Colour(), 0x808080u);
}

TEST_F(PanelsTest, CpuPanelAfterReset) {
  ResetConsole();
  const auto lines = CpuPanelLines(0, 0);
  const struct {
    int x, y;
    const char* text;
  } expected[] = {
      {10, 10, "CPU: Signetics 2650"},   {10, 30, "Status :RUNNING OK"},
      {10, 50, "IAR  $0000:0"},          {10, 60, "PSU 00011000 $18:24"},
      {10, 70, "PSL 00000000 $00:0"},    {10, 80, "ADR13 PIN :low"},
      {10, 90, "ADR14 PIN :low"},        {10, 100, "FLAG  PIN :low"},
      {10, 110, "SENSE PIN :-"},         {10, 120, "INTERUPTS :disabled"},
      {188, 30, "Registers"},            {188, 50, "R0 $00:0"},
      {188, 110, "R6 $00:0"},            {280, 30, "ALU"},
      {280, 50, "COM:0"},                {280, 60, "CC :eq"},
      {280, 70, "IDC:0"},                {280, 80, "OVF:0"},
      {280, 90, "WC :0"},                {280, 100, "C  :0"},
      {350, 30, "STACK :0"},             {350, 50, "$0000:0"},
      {350, 120, "$0000:0"},
  };
  // With the panel at (0, 0) the expected coordinates are the plain offsets inside it.
  for (const auto& e : expected) EXPECT_EQ(TextAt(lines, e.x, e.y), e.text);
  // Ten lines on the left, the register heading and R0 to R6, the ALU heading with its six flags,
  // then the stack heading and eight entries: 34 in all. An extra or missing line fails here even
  // if the table does not name it.
  EXPECT_EQ(lines.size(), 10u + 1 + 7 + 7 + 1 + 8);
}

TEST_F(PanelsTest, CpuPanelShowsTheRegisters) {
  Cpu.IAR = 0x1234;
  // $C3 is 11000011. Its low three bits are the stack pointer, hence "STACK :3" below.
  Cpu.PSU = 0xC3;
  // $E5 is 11100101: the top two bits, 11, are no valid condition code and show as "error", bit 5
  // is IDC, bit 1 is COM and bit 0 is the carry.
  Cpu.PSL = 0xE5;
  // Page 2 is binary 10: the low bit drives ADR13, which stays low, and the high bit drives ADR14.
  Cpu.Page = 2;
  Cpu.FlagOut = 1;
  Cpu.R[5] = 0x7F;
  Cpu.RAS[1] = 0x0ABC;
  Cpu.RAS[0] = 0x7FFF;
  Shell.StepMode = 2;
  const auto lines = CpuPanelLines(100, 200);
  // The panel is now at (100, 200), so each offset from the reset test moves by that much: (10,
  // 30) becomes (110, 230).
  EXPECT_EQ(TextAt(lines, 110, 230), "Status :STEP MODE");
  EXPECT_EQ(TextAt(lines, 110, 250), "IAR  $1234:4660");
  EXPECT_EQ(TextAt(lines, 110, 260), "PSU 11000011 $C3:195");
  EXPECT_EQ(TextAt(lines, 110, 270), "PSL 11100101 $E5:229");
  EXPECT_EQ(TextAt(lines, 110, 280), "ADR13 PIN :low");
  EXPECT_EQ(TextAt(lines, 110, 290), "ADR14 PIN :high");
  EXPECT_EQ(TextAt(lines, 110, 300), "FLAG  PIN :high");
  EXPECT_EQ(TextAt(lines, 288, 300), "R5 $7F:127");
  EXPECT_EQ(TextAt(lines, 380, 260), "CC :error");
  EXPECT_EQ(TextAt(lines, 380, 250), "COM:0");
  EXPECT_EQ(TextAt(lines, 380, 270), "IDC:1");
  EXPECT_EQ(TextAt(lines, 380, 300), "C  :1");
  EXPECT_EQ(TextAt(lines, 450, 230), "STACK :3");
  EXPECT_EQ(TextAt(lines, 450, 250), "$0ABC:2748");   // entries 1-7, then 0
  EXPECT_EQ(TextAt(lines, 450, 320), "$7FFF:32767");
  Shell.StepMode = 1;
  EXPECT_EQ(TextAt(CpuPanelLines(0, 0), 10, 30), "Status :PAUSED");
}

TEST_F(PanelsTest, UviPanelLines) {
  Shell.Ntsc = 0;
  ResetVideoState();
  // Set after the reset so that it cannot overwrite them. Lines count from 0, so 311 is shown as
  // raster 312, or $138.
  Video.LastLine = 311;
  Video.RowHeightCode = 2;
  Video.Mode26 = 1;
  BandStart = 17;
  LastBackground = 6;
  const auto lines = UviPanelLines(10, 100);
  EXPECT_EQ(TextAt(lines, 20, 110), "UVI: Signetics 2637");
  EXPECT_EQ(TextAt(lines, 20, 130), "RASTER   $138:312");
  EXPECT_EQ(TextAt(lines, 20, 170), "resolution   :lo");
  EXPECT_EQ(TextAt(lines, 20, 180), "rows         :26");
  EXPECT_EQ(TextAt(lines, 20, 200), "v offset     :17");
  EXPECT_EQ(TextAt(lines, 20, 220), "bg color     :6");
  EXPECT_EQ(TextAt(lines, 20, 270), "Volume       :0");
}

TEST_F(PanelsTest, RamPanelShowsOnlyBytesThatAreNotZero) {
  auto lines = RamPanelLines(0, 0);
  // Title, 11 row labels and the four "---" of the register row.
  EXPECT_EQ(lines.size(), 16u);
  EXPECT_EQ(TextAt(lines, 10, 10), "RAM");
  EXPECT_EQ(TextAt(lines, 10, 30), "$18D0");
  EXPECT_EQ(TextAt(lines, 10, 130), "$1AF8");
  // Byte columns start at x = 58 and are 32 pixels apart, so this is the fifth column.
  EXPECT_EQ(TextAt(lines, 58 + 32 * 4, 70), "---");
  ConsoleMemory[0x18D0] = 0x2A;
  ConsoleMemory[0x1AFF] = 0xFF;
  ConsoleMemory[0x18FC] = 0x12;
  lines = RamPanelLines(0, 0);
  EXPECT_EQ(TextAt(lines, 58, 30), "$2A");
  // $1AFF is byte 7 of the row labelled $1AF8.
  EXPECT_EQ(TextAt(lines, 58 + 32 * 7, 130), "$FF");
  EXPECT_EQ(TextAt(lines, 58 + 32 * 4, 70), "---");
  // Three bytes were set but the count rises by two, as $18FC keeps its "---" and shows no value.
  EXPECT_EQ(lines.size(), 18u);
}

TEST_F(PanelsTest, LogPanelRollsOver) {
  // One message more than the log holds before it rolls over.
  for (int m = 1; m <= 21; ++m) LogMessage("m" + std::to_string(m));
  const auto lines = LogPanelLines(10, 64);
  // The title and 21 rows, 10 pixels apart. Blank rows are returned too.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(TextAt(lines, 20, 74), "LOG");
  // m1 and m2 are gone and m3 has moved to the top row. m20 follows in row 17, then a blank row,
  // then m21 in row 19.
  EXPECT_EQ(TextAt(lines, 20, 94).rfind("m3 at $", 0), 0u);
  EXPECT_EQ(TextAt(lines, 20, 94 + 170).rfind("m20 at $", 0), 0u);
  EXPECT_EQ(TextAt(lines, 20, 94 + 180), "");
  EXPECT_EQ(TextAt(lines, 20, 94 + 190).rfind("m21 at $", 0), 0u);
  EXPECT_EQ(TextAt(lines, 20, 94 + 200), "");
}

TEST_F(PanelsTest, Visibility) {
  const struct {
    int full, step, monitor;
    bool cpu, uvi;
  } cases[] = {
      {0, 0, 0, false, false}, {0, 0, 1, true, true},  {0, 1, 0, true, false},
      {0, -1, 0, true, false}, {1, 0, 1, false, false}, {1, 2, 1, true, true},
      {1, 1, 0, true, false},  {0, 0, 2, false, false},
  };
  // In these cases the CPU panel appears in any step mode other than 0, even in full screen, and
  // otherwise with Monitor at 1 in a window. The UVI and RAM panels need Monitor at 1, and in full
  // screen a step mode as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.full) + " " + std::to_string(c.step) + " " +
                 std::to_string(c.monitor));
    Shell.FullScreen = c.full;
    Shell.StepMode = c.step;
    Shell.Monitor = c.monitor;
    EXPECT_EQ(CpuPanelShown(), c.cpu);
    EXPECT_EQ(UviAndRamPanelsShown(), c.uvi);
  }
  Shell.FullScreen = 0;
  EXPECT_FALSE(LogPanelShown());
  Toolbar.LogPanel = 1;
  EXPECT_TRUE(LogPanelShown());
  Shell.FullScreen = 1;
  Shell.StepMode = 1;
  // Stepping brings the CPU panel back in full screen, but not the log, even with its button on.
  EXPECT_FALSE(LogPanelShown());
}

TEST_F(PanelsTest, PanelsAreTranslucentWithAFrame) {
  auto& display = platform::display();
  // Black replaces the fixture's white, because a translucent white panel over white could not be
  // told from an opaque one.
  display.SetColour(0, 0, 0);
  display.FillRect(0, 0, 720, 651);
  Shell.Monitor = 1;
  LastBackground = 4;     // red frame for the CPU and UVI panels
  FrameBackground = 6;    // pink frame (panel colour 6) for the RAM panel
  Toolbar.LogPanel = 1;
  DrawDebuggerPanels();
  DrawLogPanel();
  // CPU panel at (720 - 454, 651 - 150).
  EXPECT_EQ(fakes_.display.CanvasPixel(266, 501), 0xFF0000u);
  // 443 pixels to the right of the panel's left edge, this is the frame's other side.
  EXPECT_EQ(fakes_.display.CanvasPixel(266 + 443, 600), 0xFF0000u);
  const uint32_t body = fakes_.display.CanvasPixel(266 + 200, 501 + 135);
  // 0.6 * 255 = 153. The tolerance of 2 leaves room for rounding in the blend.
  EXPECT_NEAR(static_cast<int>(body & 0xFF), 153, 2);   // 60 % white over black
  EXPECT_EQ(fakes_.display.CanvasPixel(720 - 330 + 1, 10 + 1), 0xFF80FFu);   // RAM
  EXPECT_EQ(fakes_.display.CanvasPixel(10, 64 + 100), 0x1414C8u);              // LOG
  const uint32_t log_body = fakes_.display.CanvasPixel(400, 64 + 240);
  // 0.7 * 255 = 178.5, so the log panel is a little more opaque than the CPU panel.
  EXPECT_NEAR(static_cast<int>(log_body & 0xFF), 179, 2);   // 70 %
  // Blend mode and colour are canvas state shared by later drawing, so the panels must leave them
  // solid and white.
  EXPECT_EQ(display.canvas().GetBlend(), platform::Blend::Solid);
  EXPECT_EQ(display.canvas().Colour(), 0xFFFFFFu);
}

}  // namespace
