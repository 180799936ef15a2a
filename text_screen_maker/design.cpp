/*
 * Holds the fixed texts and character tables and carries out the editing commands on a
 * GlyphoraState that the caller owns. StartGlyphora must run first, because colour selection
 * searches the table it fills. Each screen has its own cells and cursor, reached through ScreenOf
 * and CursorOf; a click sets the cursor, and a key press may move it and may change a cell.
 * KeyPressCell reports what the caller should do about focus and sound.
 */
#include "text_screen_maker/design.h"

#include <vector>

namespace {

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// Accepts letters in upper case only; KeyPressCell folds a to z before asking.
bool AllowedKey(int key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == '$' || key == ',' ||
         key == '+' || key == '.' || key == ' ';
}

}  // namespace

const std::string& WelcomeText() {
  static const std::string text = JoinCrLf({
      "Welcome to Glyphora.  This program allows you to easily create text screens",
      "with full color control for the Emerson Arcadia 2001 Video game console.",
      "",
      "Glyphora defaults to a color scheme of Black on White.",
  });
  return text;
}

const std::string& NewProjectText() {
  static const std::string text = JoinCrLf({
      "Warning!  Creating a new project will erase all existing data that has not",
      "been saved and reset the foreground/background color scheme to",
      "Black on White.  Are you sure you want create a new project?",
      "Select <OK> to begin a new project, or <Cancel> to return",
      "to the existing project.",
  });
  return text;
}

const std::string& HelpText() {
  // Built once, on the first call; later calls return the same string, so the reference stays
  // valid.
  static const std::string text = [] {
    const std::vector<std::string> paragraphs = {
        "OVERVIEW:",
        "Glyphora allows quick and easy creation of a text-based "
        "display screen for the Emerson Arcadia 2001.  By simply typing "
        "the text into the cells on either or both of the display screens, "
        "both the text information as well as the placement of each individual "
        "character, may be easily controlled.",
        "Glyphora will generate a small hex-based ASM code block that can be copied "
        "directly into an ASM file for compiling.",
        "DETAILS:",
        "The display is divided into two parts, representing the two possible "
        "configurations of the Arcadia screen.  Clicking on any of the blocks "
        "will allow the text to be easily placed at that location.  Continued "
        "typing will automatically move to the next cell.",
        "The allowable Arcadia characters are displayed in the top window.  In "
        "addition, the <Backspace> key can be used for erasing existing characters.\n"
        "When editing via the <Backspace> key, each cell operates in one of two ways: \n"
        "         1. Backspaceing in an empty cell moves to the previous cell\n"
        "         2. Backspaceing in an occupied cell will erase the existing character",
        "When typing/editing, remember that a blank/space is a valid character, and is "
        "not visible.  A cell that seems unresponsive may actually contain a blank/space.",
        "The foreground and background of the character can be changed by selecting the "
        "desired color from the drop-down lists.  This color information is saved/loaded "
        "along with the project data, but is NOT included in the ASM code block, and "
        "must be specifically coded into the ASM file. ",
        "Projects can be created, loaded, or saved at any time.  The project data is viewable "
        "as a standard ASCII file, with each character separated by commas.  This data can "
        "be copied into the ASM file as a series of comments to match the Arcadia ASM hex data.",
        "Although Glyphora displays both Arcadia screen memory areas for editing, obviously "
        "both do not need to be used.  When only the primary screen display is needed, simply "
        "ignore the secondary screen data; do not copy the ASM hex data into the ASM file.",
        "Note#1: Glyphora will NOT PROMPT you to save your work.  If you exit the "
        "program without performing a <Save Project>, your work will be lost.",
        "Note#2: Glyphora will NOT CHECK for an existing file when performing a "
        "<Save Project>; the existing file will be overwritten.  This is consistent with "
        "the concept of an unfinished project needing to be updated.",
    };
    std::string all;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      if (i > 0) all += "\n\n";
      all += paragraphs[i];
    }
    return all;
  }();
  return text;
}

const std::array<std::string, kEATextEntries>& CharSetTexts() {
  static const std::array<std::string, kEATextEntries> texts = [] {
    std::array<std::string, kEATextEntries> t;
    // Letters come first here (0 to 25), then digits (26 to 35), while DefineEAText puts digits
    // first. An index into one table does not fit the other: A is 0 here and 10 there.
    for (int i = 0; i < 26; ++i) t[i] = std::string(1, static_cast<char>('A' + i));
    for (int i = 0; i < 10; ++i) t[26 + i] = std::string(1, static_cast<char>('0' + i));
    t[36] = "$";
    t[37] = ",";
    t[38] = "+";
    t[39] = ".";
    t[40] = "(space)";
    return t;
  }();
  return texts;
}

void DefineEAText(EATextTable& table) {
  static const char* kHex = "0123456789ABCDEF";
  // Writes the low byte as two hex digits and an h: 0x1A becomes 1Ah.
  auto code = [](int value) {
    return std::string{kHex[(value >> 4) & 15], kHex[value & 15], 'h'};
  };
  // The codes run on without a gap: 0 to 9 are 10h to 19h, A to Z are 1Ah to 33h, and the full
  // stop takes 34h.
  for (int i = 0; i < 10; ++i) table[i] = {std::string(1, static_cast<char>('0' + i)), code(0x10 + i)};
  for (int i = 0; i < 26; ++i)
    table[10 + i] = {std::string(1, static_cast<char>('A' + i)), code(0x1A + i)};
  table[36] = {".", "34h"};
  table[37] = {",", "35h"};
  table[38] = {"+", "36h"};
  table[39] = {"$", "37h"};
  table[40] = {" ", "00h"};
}

// Empties the cells alone; cursors, colours and path are left for the caller to reset.
void ClearData(GlyphoraState& s) {
  for (std::string& cell : s.Res1) cell.clear();
  for (std::string& cell : s.Res2) cell.clear();
}

void StartGlyphora(GlyphoraState& s) {
  DefineColorSchemes(s.ColorSchemes);
  DefineEAText(s.EAText);
  ClearData(s);
  s.ForeColorIndex = 0;
  s.BackColorIndex = 7;
  s.Cursor1 = 0;
  s.Cursor2 = 0;
  s.Screen2Visible = true;
  s.HelpShown = false;
}

void SelectBackColor(GlyphoraState& s, const std::string& listText) {
  const int slot = FindColorScheme(s.ColorSchemes, listText);
  // An unknown name gives -1, which must not reach the unsigned index, where it would become 255.
  if (slot >= 0) s.BackColorIndex = static_cast<uint8_t>(slot);
}

void SelectForeColor(GlyphoraState& s, const std::string& listText) {
  const int slot = FindColorScheme(s.ColorSchemes, listText);
  if (slot >= 0) s.ForeColorIndex = static_cast<uint8_t>(slot);
}

// Hiding the second screen leaves its cells in Res2 as they are.
void SelectDisplayOption(GlyphoraState& s, int index) { s.Screen2Visible = index != 0; }

// Any number other than 2 means screen 1, here and in CursorOf.
ScreenCells& ScreenOf(GlyphoraState& s, int screen) { return screen == 2 ? s.Res2 : s.Res1; }
const ScreenCells& ScreenOf(const GlyphoraState& s, int screen) {
  return screen == 2 ? s.Res2 : s.Res1;
}
int& CursorOf(GlyphoraState& s, int screen) { return screen == 2 ? s.Cursor2 : s.Cursor1; }

void ClickCell(GlyphoraState& s, int screen, int index) {
  if (index < 0 || index >= kScreenCells) return;
  CursorOf(s, screen) = index;
}

// The move starts from the screen's cursor, while the character goes to index, so the two should
// agree when a key arrives. For example, a typed in empty cell 207 with the cursor there stores A
// in 207 and moves the cursor and focus to 0. An occupied cell keeps its character, yet the focus
// still moves on.
KeyPressResult KeyPressCell(GlyphoraState& s, int screen, int index, int keyAscii) {
  ScreenCells& cells = ScreenOf(s, screen);
  // A reference, so the steps below change the state itself.
  int& cursor = CursorOf(s, screen);
  // A cursor outside the grid cannot arise from the commands; keep it in range anyway.
  if (cursor < 0 || cursor >= kScreenCells) cursor = 0;
  KeyPressResult r;
  r.KeyAscii = keyAscii;
  if (keyAscii >= 'a' && keyAscii <= 'z') r.KeyAscii = keyAscii - 32;

  if (AllowedKey(r.KeyAscii)) {
    cursor = cursor == kScreenCells - 1 ? 0 : cursor + 1;
    r.MoveFocus = true;
    r.FocusIndex = cursor;
  } else if (keyAscii == 8) {
    // An occupied cell is cleared and the focus stays; an empty one sends the cursor back, from 0
    // to 207, without erasing the cell it reaches. KeyAscii stays 8 and is kept out of the store
    // below.
    if (!cells[cursor].empty()) {
      cells[cursor].clear();
    } else {
      cursor = cursor == 0 ? kScreenCells - 1 : cursor - 1;
      r.MoveFocus = true;
      r.FocusIndex = cursor;
    }
  } else {
    // A refused key such as Enter (13) becomes 0, so the store below passes it by.
    r.KeyAscii = 0;
    r.Beep = true;
  }

  // The cell that raised the event receives the character; it holds at most one.
  if (r.KeyAscii != 0 && r.KeyAscii != 8 && index >= 0 && index < kScreenCells &&
      cells[index].empty())
    cells[index] = std::string(1, static_cast<char>(r.KeyAscii));
  return r;
}

// Goes back to StartGlyphora's colours and cursors but keeps the tables and the Screen2Visible
// choice. The old cell texts are lost at once, so any question to the user must come first.
void NewProject(GlyphoraState& s) {
  ClearData(s);
  s.ProjectPath.clear();
  s.DesignCaption = std::string("Text Design [Project: ") + "(None)]";
  s.ForeColorIndex = 0;
  s.BackColorIndex = 7;
  s.Cursor1 = 0;
  s.Cursor2 = 0;
}

void ShowHelp(GlyphoraState& s) { s.HelpShown = true; }
void CloseHelp(GlyphoraState& s) { s.HelpShown = false; }
