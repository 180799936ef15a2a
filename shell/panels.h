// The debugger panels laid over the window: CPU (processor), UVI (video
// chip), RAM (free console RAM) and LOG (`LogLines`), each a translucent white
// rectangle with a coloured frame and black text in the program's own 8 x 8
// panel font, plotted pixel by pixel. Redrawn every pass from the live state
// by `DrawDebuggerPanels` and `DrawLogPanel`; they keep no state of their own
// but the log panel's place. Text never reads outside the 768-byte font.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPanelFontSize = 768;   // 96 glyphs of 8 rows, codes 32-127

struct PanelState {
  std::array<uint8_t, kPanelFontSize> Font{};
  std::array<int, 8> UnpackedBits{};          // bit 0 .. bit 7 of the last UnpackBits value
  int LogPanelTop = 64;                       // set by PlaceLogPanel
};

extern PanelState Panels;

// Fills the panel font from the embedded "panelfont.bin" (zeros where it is short).
void FillPanelFont();

// Text in the panel font from (x, y), 8 pixels a character; black, or white
// when flag is 0. Codes outside 32-127 draw nothing but still advance. The
// colour is white afterwards.
void DrawPanelText(int flag, int x, int y, const std::string& text);

// Sets the eight unpacked flags to the bits of v when 0 <= v <= 255, else all to 0.
void UnpackBits(int v);

// Sets the drawing colour from the panel colour table (0-8); other indices
// leave it unchanged.
void PanelColour(int index);

// The log panel's top edge (SetWindowMode puts it 64 pixels down).
void PlaceLogPanel(int top);

// One line of panel text, relative to nothing: window coordinates.
struct PanelLine {
  int x;
  int y;
  std::string text;
};

// The text of each panel placed at (x, y), as DrawDebuggerPanels draws it.
std::vector<PanelLine> CpuPanelLines(int x, int y);
std::vector<PanelLine> UviPanelLines(int x, int y);
std::vector<PanelLine> RamPanelLines(int x, int y);
std::vector<PanelLine> LogPanelLines(int x, int y);

// Visibility rules of the panels.
bool CpuPanelShown();
bool UviAndRamPanelsShown();
bool LogPanelShown();

// CPU, UVI and RAM panels (each when shown).
void DrawDebuggerPanels();
// The LOG panel when the log toggle is on and not in full screen.
void DrawLogPanel();
