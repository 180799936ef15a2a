/*
 * Builds each panel as a list of placed text lines, then paints it: the line builders read the
 * live processor, video, sound, memory and log globals without touching the display,
 * DrawPanelFrame lays the box, and DrawLines plots the text over it. FillPanelFont has to run
 * before text can show, since the font starts as zeros and zero rows plot nothing. UnpackBits
 * leaves its result in the shared Panels.UnpackedBits, which Bits reads straight back.
 */
#include "shell/panels.h"

#include <algorithm>
#include <cstdio>

#include "cpu/cpu.h"
#include "platform/display.h"
#include "platform/embed.h"
#include "shell/sound.h"
#include "shell/sprites.h"
#include "shell/state.h"
#include "shell/toolbar.h"
#include "shell/video.h"

#if __has_include("embed/morva_files.h")
#include "embed/morva_files.h"
#define MORVA_HAS_EMBEDDED_FILES 1
#endif

PanelState Panels;

namespace {

struct Rgb {
  int r, g, b;
};

// PanelColour's range check must change along with the length of this table.
constexpr Rgb kPanelColours[9] = {
    {255, 255, 255}, {255, 255, 0}, {0, 240, 255}, {0, 255, 0},   {255, 0, 0},
    {0, 0, 255},     {255, 128, 255}, {0, 0, 0},   {128, 128, 128},
};

// Both integers are passed on every call; a format with one conversion ignores the second, so
// callers give 0 for it.
std::string Format(const char* fmt, int a, int b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, a, b);
  return buffer;
}

// "$HHHH:decimal" and "$HH:decimal".
std::string Hex4(int v) { return Format("$%04X:%d", v & 0xFFFF, v); }
// Only the hex part is masked: 300 gives "$2C:300".
std::string Hex2(int v) { return Format("$%02X:%d", v & 0xFF, v); }

// $41 prints as "01000001"; a value outside 0-255 unpacks to zeros and prints as "00000000".
std::string Bits(int v) {
  UnpackBits(v);
  std::string s;
  for (int b = 7; b >= 0; --b) s += Panels.UnpackedBits[b] ? '1' : '0';
  return s;
}

std::string Bit(int v, int b) { return ((v >> b) & 1) ? "1" : "0"; }

// Translucent body in white, then a solid frame of 3-pixel bars.
void DrawPanelFrame(int x, int y, int w, int h, float alpha, void (*frame_colour)(int), int arg) {
  auto& display = platform::display();
  display.SetColour(255, 255, 255);
  display.SetBlend(platform::Blend::Alpha);
  display.SetAlpha(alpha);
  display.FillRect(x, y, w, h);
  // Without this return to solid the bars would be translucent too.
  display.SetBlend(platform::Blend::Solid);
  display.SetAlpha(1.0f);
  // PanelColour ignores an index outside 0-8, so the frame then keeps the white of the body.
  frame_colour(arg);
  display.FillRect(x, y, 3, h);
  display.FillRect(x, y, w, 3);
  display.FillRect(x + w - 3, y, 3, h);
  // Unlike the other three bars this one lies below the body, so a panel 140 high covers 143 rows.
  display.FillRect(x, y + h, w, 3);
}

void DrawLines(const std::vector<PanelLine>& lines) {
  for (const PanelLine& line : lines) DrawPanelText(3, line.x, line.y, line.text);
  platform::display().SetColour(255, 255, 255);
}

// The argument is there only to match DrawPanelFrame's callback; this frame does not follow the
// background.
void LogFrameColour(int) { platform::display().SetColour(20, 20, 200); }

// Four pixels below the menu bar, whose height RunPass sets to 0, 29 or 59 for these modes.
int MenuBottom() {
  switch (Shell.MenuMode) {
    case 0: return 4;
    case 1: return 33;
    default: return 63;
  }
}

}  // namespace

void FillPanelFont() {
#ifdef MORVA_HAS_EMBEDDED_FILES
  SuiteEmbedRegister_morva_files();
#endif
  // Clearing first leaves the glyphs past the end of a short file blank instead of keeping old
  // rows; a longer file is cut at the font's size.
  Panels.Font.fill(0);
  const auto bytes = platform::FindEmbedded("panelfont.bin");
  std::copy_n(bytes.begin(), std::min(bytes.size(), Panels.Font.size()), Panels.Font.begin());
}

void DrawPanelText(int flag, int x, int y, const std::string& text) {
  auto& canvas = platform::display().canvas();
  if (flag == 0) canvas.SetColour(255, 255, 255);
  else canvas.SetColour(0, 0, 0);
  for (const char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    // 'A' (65) starts at byte 264. Code 10 wraps to 234, byte 1872, and code 128 gives byte 768;
    // the test below rejects both, while 127 ends exactly at 768.
    const int i = ((code - 32) & 255) * 8;
    if (i + 8 <= kPanelFontSize) {
      for (int r = 0; r < 8; ++r) {
        const int row = Panels.Font[static_cast<size_t>(i + r)];
        if (row == 0) continue;
        // Bit 7 is the leftmost pixel, so row $81 plots x and x + 7.
        for (int b = 0; b < 8; ++b)
          if ((row >> b) & 1) canvas.Plot(x + 7 - b, y + r);
      }
    }
    x += 8;
  }
  canvas.SetColour(255, 255, 255);
}

void UnpackBits(int v) {
  for (int b = 0; b < 8; ++b) Panels.UnpackedBits[b] = (v >= 0 && v <= 255) ? (v >> b) & 1 : 0;
}

void PanelColour(int index) {
  if (index < 0 || index > 8) return;
  const Rgb& c = kPanelColours[index];
  platform::display().SetColour(c.r, c.g, c.b);
}

void PlaceLogPanel(int top) { Panels.LogPanelTop = top; }

std::vector<PanelLine> CpuPanelLines(int x, int y) {
  const char* status = Shell.StepMode == 1 ? "PAUSED"
                       : Shell.StepMode == 2 ? "STEP MODE"
                                             : "RUNNING OK";
  // Indexed by PSL bits 7-6: $80 gives 2, "lt".
  static const char* const kConditions[4] = {"eq", "gt", "lt", "error"};
  const int psl = Cpu.PSL;
  std::vector<PanelLine> lines = {
      {x + 10, y + 10, "CPU: Signetics 2650"},
      {x + 10, y + 30, std::string("Status :") + status},
      {x + 10, y + 50, "IAR  " + Hex4(Cpu.IAR)},
      {x + 10, y + 60, "PSU " + Bits(Cpu.PSU) + " " + Hex2(Cpu.PSU)},
      {x + 10, y + 70, "PSL " + Bits(psl) + " " + Hex2(psl)},
      {x + 10, y + 80, std::string("ADR13 PIN :") + ((Cpu.Page & 1) ? "high" : "low")},
      {x + 10, y + 90, std::string("ADR14 PIN :") + ((Cpu.Page & 2) ? "high" : "low")},
      {x + 10, y + 100, std::string("FLAG  PIN :") + (Cpu.FlagOut == 1 ? "high" : "low")},
      {x + 10, y + 110, "SENSE PIN :-"},
      {x + 10, y + 120, "INTERUPTS :disabled"},
      {x + 188, y + 30, "Registers"},
  };
  for (int i = 0; i <= 6; ++i)
    lines.push_back({x + 188, y + 50 + 10 * i, "R" + std::to_string(i) + " " + Hex2(Cpu.R[i])});
  lines.push_back({x + 280, y + 30, "ALU"});
  lines.push_back({x + 280, y + 50, "COM:" + Bit(psl, 1)});
  lines.push_back({x + 280, y + 60, std::string("CC :") + kConditions[(psl >> 6) & 3]});
  lines.push_back({x + 280, y + 70, "IDC:" + Bit(psl, 5)});
  lines.push_back({x + 280, y + 80, "OVF:" + Bit(psl, 2)});
  lines.push_back({x + 280, y + 90, "WC :" + Bit(psl, 3)});
  lines.push_back({x + 280, y + 100, "C  :" + Bit(psl, 0)});
  lines.push_back({x + 350, y + 30, "STACK :" + std::to_string(Cpu.PSU & kPsuStackPointer)});
  // The mask turns 8 into 0, so slots 1-7 come first and slot 0 is the bottom row.
  for (int i = 1; i <= 8; ++i)
    lines.push_back({x + 350, y + 40 + 10 * i, Hex4(Cpu.RAS[static_cast<size_t>(i & 7)])});
  return lines;
}

std::vector<PanelLine> UviPanelLines(int x, int y) {
  // One above LastLine; three hex digits leave room past 255, so LastLine 255 reads "$100:256".
  const int raster = Video.LastLine + 1;
  auto n = [](int v) { return std::to_string(v); };
  return {
      {x + 10, y + 10, "UVI: Signetics 2637"},
      {x + 10, y + 30, "RASTER   " + Format("$%03X:%d", raster, raster)},
      {x + 10, y + 40, "Pixels colliding:" + n(Sprites.CollidingPixelCount)},
      {x + 10, y + 60, std::string("Bitmap mode  :") + (Video.GlyphSet == 1 ? "on" : "off")},
      {x + 10, y + 70, std::string("resolution   :") + (Video.RowHeightCode == 2 ? "lo" : "hi")},
      {x + 10, y + 80, "rows         :" + n(Video.Mode26 ? 26 : 13)},
      {x + 10, y + 100, "v offset     :" + n(BandStart)},
      {x + 10, y + 110, "h offset     :" + n(Video.HOffset)},
      {x + 10, y + 120, "bg color     :" + n(LastBackground)},
      {x + 10, y + 140, "Sound enable :" + n(Sound.ToneOn)},
      {x + 10, y + 150, "Noise enable :" + n(Sound.NoiseOn)},
      {x + 10, y + 160, "sound pitch  :" + n(Sound.PreviousPitch)},
      {x + 10, y + 170, "Volume       :" + n(Sound.PreviousVolume)},
  };
}

std::vector<PanelLine> RamPanelLines(int x, int y) {
  // Listed rather than counted because the rows have gaps: $18F0-$18F7 and $1900-$1ACF are passed
  // over.
  static constexpr int kRows[11] = {0x18D0, 0x18D8, 0x18E0, 0x18E8, 0x18F8, 0x1AD0,
                                    0x1AD8, 0x1AE0, 0x1AE8, 0x1AF0, 0x1AF8};
  std::vector<PanelLine> lines = {{x + 10, y + 10, "RAM"}};
  for (int r = 0; r < 11; ++r) {
    const int address = kRows[r];
    const int row_y = y + 30 + 10 * r;
    lines.push_back({x + 10, row_y, Format("$%04X", address, 0)});
    for (int i = 0; i < 8; ++i) {
      // The five-character address ends at x + 50, and each 24-pixel value leaves 8 pixels before
      // the next column.
      const int cell_x = x + 58 + 32 * i;
      if (address == 0x18F8 && i >= 4) {   // $18FC-$18FF are registers
        lines.push_back({cell_x, row_y, "---"});
        continue;
      }
      const int value = ConsoleMemory[address + i];
      // A blank cell therefore means the byte is 0.
      if (value != 0) lines.push_back({cell_x, row_y, Format("$%02X", value, 0)});
    }
  }
  return lines;
}

std::vector<PanelLine> LogPanelLines(int x, int y) {
  std::vector<PanelLine> lines = {{x + 10, y + 10, "LOG"}};
  for (int k = 0; k < LogState::kSlots; ++k)
    lines.push_back({x + 10, y + 30 + 10 * k, LogLines.Lines[static_cast<size_t>(k)]});
  return lines;
}

// A StepMode above 0 brings this panel up even in full screen and with Monitor bit 0 clear; the
// UVI and RAM panels need that bit in either case.
bool CpuPanelShown() {
  return (Shell.FullScreen == 0 || Shell.StepMode > 0) &&
         ((Shell.Monitor & 1) != 0 || Shell.StepMode != 0);
}

bool UviAndRamPanelsShown() {
  return (Shell.FullScreen == 0 || Shell.StepMode > 0) && (Shell.Monitor & 1) != 0;
}

bool LogPanelShown() { return Toolbar.LogPanel != 0 && Shell.FullScreen == 0; }

void DrawDebuggerPanels() {
  if (CpuPanelShown()) {
    // Ten pixels in from the right edge; a window 400 wide would give -54, so the panel starts at
    // 4 instead.
    const int x = std::max(4, Shell.WindowWidth - 454);
    // In a low window the menu wins: height 200 in menu mode 2 gives 50, raised to 63.
    const int y = std::max(Shell.WindowHeight - 150, MenuBottom());
    DrawPanelFrame(x, y, 444, 140, 0.6f, PanelColour, LastBackground);
    DrawLines(CpuPanelLines(x, y));
  }
  if (UviAndRamPanelsShown()) {
    const int ux = 10, uy = Shell.WindowHeight - 200;
    DrawPanelFrame(ux, uy, 180, 190, 0.6f, PanelColour, LastBackground);
    DrawLines(UviPanelLines(ux, uy));
    // RunPass updates MenuBarHeight before it draws the panels, so this one moves with the menu in
    // the same pass.
    const int rx = Shell.WindowWidth - 330, ry = Shell.MenuBarHeight + 10;
    DrawPanelFrame(rx, ry, 320, 150, 0.7f, PanelColour, FrameBackground);
    DrawLines(RamPanelLines(rx, ry));
  }
}

void DrawLogPanel() {
  if (!LogPanelShown()) return;
  const int x = 10, y = Panels.LogPanelTop;
  DrawPanelFrame(x, y, 462, 250, 0.7f, LogFrameColour, 0);
  DrawLines(LogPanelLines(x, y));
}
