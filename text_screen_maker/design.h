// glyphora's design state and editing, without a window. The window keeps
// one `GlyphoraState` and calls these procedures from its event handlers,
// then shows what changed (cell texts, colours, caption, focus). A cell
// holds at most one character (one byte of text); an empty cell is "".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "text_screen_maker/colors.h"

constexpr int kScreenColumns = 16;
constexpr int kScreenRows = 13;
constexpr int kScreenCells = kScreenColumns * kScreenRows;  // 208
constexpr int kEATextEntries = 41;

struct EATextEntry {
  std::string Character;
  std::string CodeText;
};
using EATextTable = std::array<EATextEntry, kEATextEntries>;

// Cell texts of one screen, index = row x 16 + column.
using ScreenCells = std::array<std::string, kScreenCells>;

struct GlyphoraState {
  ColorSchemeTable ColorSchemes;
  EATextTable EAText;
  uint8_t ForeColorIndex = 0;
  uint8_t BackColorIndex = 7;
  int Cursor1 = 0;
  int Cursor2 = 0;
  std::string ProjectPath;
  std::string ProjectTitle;
  ScreenCells Res1;  // txtRes1
  ScreenCells Res2;  // txtRes2
  std::string DesignCaption = "Text Design [Project: (None)]";
  bool Screen2Visible = true;  // fmeScreenRes2
  bool HelpShown = false;      // fmeHelp in front, menus disabled
};

inline constexpr const char* kColorNames[8] = {"Black", "Blue",  "Red",    "Majenta",
                                               "Green", "Cyan", "Yellow", "White"};
inline constexpr const char* kWelcomeTitle = "Welcome";
inline constexpr const char* kNewProjectTitle = "New Project Creation";
const std::string& WelcomeText();
const std::string& NewProjectText();
const std::string& HelpText();
// The characters of the "Valid Character Set" boxes, txtText1 0-40.
const std::array<std::string, kEATextEntries>& CharSetTexts();

void DefineEAText(EATextTable& table);
void ClearData(GlyphoraState& s);

// The form's Load event: tables, empty cells, Black on White, cursors 0,
// both screens visible. (The welcome box is the window's business.)
void StartGlyphora(GlyphoraState& s);

// Click of cmbBkGColor / cmbFrGColor with the list's current text.
void SelectBackColor(GlyphoraState& s, const std::string& listText);
void SelectForeColor(GlyphoraState& s, const std::string& listText);

// Click of optDisplayOpt(index).
void SelectDisplayOption(GlyphoraState& s, int index);

// Click or DblClick of a cell of screen 1 or 2.
void ClickCell(GlyphoraState& s, int screen, int index);

// KeyPress of the cell `index` of `screen` (the cell with the focus).
struct KeyPressResult {
  int KeyAscii = 0;     // what the cell receives; 0 = nothing
  bool Beep = false;
  bool MoveFocus = false;
  int FocusIndex = 0;   // cell of the same screen that takes the focus
};
// Runs the key procedure on the screen's cursor, then lets the cell that
// raised the event receive the (possibly changed) character: it lands only
// in an empty cell.
KeyPressResult KeyPressCell(GlyphoraState& s, int screen, int index, int keyAscii);

// New Project after OK.
void NewProject(GlyphoraState& s);

// Help shown / closed.
void ShowHelp(GlyphoraState& s);
void CloseHelp(GlyphoraState& s);

ScreenCells& ScreenOf(GlyphoraState& s, int screen);
const ScreenCells& ScreenOf(const GlyphoraState& s, int screen);
int& CursorOf(GlyphoraState& s, int screen);
