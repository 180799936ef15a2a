// pixaloon's colour table, editing commands, project file and test ROM.
#include "sprite_designer/pixaloon.h"

#include <cstdio>
#include <memory>

#include "common/atomic_file.h"

namespace {

constexpr const char* kCrLf = "\r\n";
// `ReadProjectText` cuts this prefix off by length, not by content. If the text changes,
// `kDataPrefixLength` must change with it, and files saved before would no longer be read
// correctly.
constexpr const char* kDataPrefix = "      db          ";  // 18 characters
constexpr size_t kDataPrefixLength = 18;
// Longer files are not project files: 13 lines of a design take a few hundred bytes.
constexpr size_t kMaxProjectBytes = 64 * 1024;

std::string Decimal(int value) { return std::to_string(value); }

// Two uppercase digits of the low eight bits, so 10 gives "0A". Uppercase matters, because
// `HexToDec` knows only the letters A to F in that form.
std::string Hex2(int value) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

std::string FirstChar(const std::string& s) { return s.substr(0, 1); }
std::string LastChar(const std::string& s) { return s.empty() ? std::string() : s.substr(s.size() - 1); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits text into lines ended by CR LF, CR or LF; a last line without an end
// counts when `complete` (the whole file was read).
std::vector<std::string> SplitLines(const std::string& text, bool complete) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Steps over the LF of a CR LF pair. Without this each line end would add an empty line and
      // shift the fixed line positions that `ReadProjectText` relies on.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty() && complete) lines.push_back(line);
  return lines;
}

std::string FileTitle(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Each entry's position equals its `ColorCode`. Code elsewhere depends on that: a code read from a
// project file is stored in `SpriteColor` and then used as an index into this table.
void DefineColorSchemes(ColorTable& table) {
  table[7] = {"White", static_cast<double>(static_cast<int32_t>(kWindowBackground)), 7};
  table[6] = {"Yellow", 0x00FFFF, 6};
  table[5] = {"Cyan", 0xFFFF80, 5};
  table[4] = {"Green", 0x00FF00, 4};
  table[3] = {"Majenta", 0xFF80FF, 3};
  table[2] = {"Red", 0x0000FF, 2};
  table[1] = {"Blue", 0xFF0000, 1};
  table[0] = {"Black", 0x000000, 0};
}

// Turns one hex digit into its value: "A" to "F" give 10 to 15, and other text is read as a
// leading decimal number that ends at the first character that does not fit. Empty text gives 0,
// so an empty row counts as blank.
double HexToDec(const std::string& HexDigit) {
  static const char* const letters[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) {
    if (HexDigit == letters[i]) return 10 + i;
  }
  // The leading decimal number, as the number reader takes it.
  size_t i = 0;
  while (i < HexDigit.size() && (HexDigit[i] == ' ' || HexDigit[i] == '\t')) ++i;
  double sign = 1;
  if (i < HexDigit.size() && (HexDigit[i] == '-' || HexDigit[i] == '+')) {
    if (HexDigit[i] == '-') sign = -1;
    ++i;
  }
  double value = 0, scale = 0;
  for (; i < HexDigit.size(); ++i) {
    const char c = HexDigit[i];
    if (IsDigit(c)) {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      // A nonzero `scale` marks that the point has been passed, so a second point ends the number.
      // "12.5" gives 12, then adds 5 * 0.1.
      scale = 0.1;
    } else {
      break;
    }
  }
  return sign * value;
}

// Goes through a signed 64-bit value because a table colour can be negative, and converting a
// negative double straight to an unsigned type is undefined. -1 comes out as 0xFFFFFFFF.
uint32_t ColorOf(double colorValue) { return static_cast<uint32_t>(static_cast<int64_t>(colorValue)); }

// Combines the first and last characters as high and low digit: "3C" gives 16 * 3 + 12 = 60. One
// character yields at most 15, so the sum never exceeds 255. A single-character row serves as both
// digits, so "5" gives 0x55.
uint8_t RowByte(const std::string& text) {
  return static_cast<uint8_t>(16 * HexToDec(FirstChar(text)) + HexToDec(LastChar(text)));
}

// 101 bytes written as hex pairs. `TestRom` overwrites bytes 85, 90 and 95 and appends the sprite
// rows directly after the end, so inserting or removing a pair moves all of these positions.
const char kTestRomTemplate[] =
    "77027640048005FF06FFCD7800CD3A00E5D018021B7404EECC18FC2005FF06FF0D2065E5201805CE39801B74"
    "0440CC18F10490CC18F00450CC18F30490CC18F20460CC18F50490CC18F40470CC18F70490CC18F60420CC19"
    "FB0432CC19FA0403CC19F91B7E";

Pixaloon::Pixaloon(PixaloonUi& ui) : ui_(ui) {
  // The table must be filled first, because `ResetDesign` takes its cell colours from it.
  DefineColorSchemes(ColorSchemes);
  ResetDesign();
}

// --- window and editing ---------------------------------------------------------

void Pixaloon::ResetDesign() {
  // The blank design, shared by the constructor and `FileNewProject`. The project path, the
  // caption and the help state are not touched; callers deal with those themselves.
  ChosenOption = 0;
  CurrentColor = 0;
  SpriteColor = {7, 7, 7, 7};
  ScreenColor = 0;
  BackGroundValue = "0";
  ThumbNailColor = ScreenColorValue();
  for (int k = 1; k <= 4; ++k) {
    SpriteControls& s = Sprite[k - 1];
    s.Block.fill(ColorOf(ColorSchemes[0].ColorValue));
    s.Hex.fill("00");
    s.Name = "Sprite" + Decimal(k);
    s.FGColor = ColorOf(ColorSchemes[7].ColorValue);
    s.ForeGroundValue = "7";
  }
  BlockThumbNail.fill(ColorOf(ColorSchemes[0].ColorValue));
}

// Sets the colour choices again but leaves cells, rows and names as the constructor made them.
void Pixaloon::FormLoad() {
  DefineColorSchemes(ColorSchemes);
  SpriteColor = {7, 7, 7, 7};
  ScreenColor = 0;
  CurrentColor = 0;
  for (auto& s : Sprite) s.ForeGroundValue = "7";
  ui_.MsgBox(std::string("Welcome to pixaloon.  This program allows you to easily create up to 4") + kCrLf +
                 "sprites with full color control for the Emerson Arcadia 2001 Video game console." + kCrLf +
                 kCrLf + "pixaloon defaults to a color scheme of White on Black.",
             "Welcome", false);
  HelpVisible = false;
}

// Only selects the active colour; nothing is recoloured until it is applied to the screen or to a
// sprite. The range check matters because `CurrentColor` is later used as a table index.
void Pixaloon::OptColorClick(int index) {
  if (index < 0 || index > 7) return;
  ChosenOption = index;
  CurrentColor = index;
}

void Pixaloon::SpriteBlockClick(int sprite, int index) {
  if (sprite < 1 || sprite > 4 || index < 0 || index > 63) return;
  SpriteControls& s = Sprite[sprite - 1];
  const uint32_t screen = ScreenColorValue();
  const uint32_t color = SpriteColorValue(sprite);
  // A cell has no separate on/off flag: its colour is its state. Anything that is not the screen
  // colour is switched off by a click, and a screen-coloured cell is switched on.
  s.Block[index] = s.Block[index] == screen ? color : screen;
  const int row = index / 8;
  int value = 0;
  // The row byte is rebuilt from all eight cells, with the leftmost as bit 7. With only the first
  // and last cell set, the value is 128 + 1 = 129, shown as "81".
  for (int c = 0; c < 8; ++c) {
    if (s.Block[row * 8 + c] == color) value += 1 << (7 - c);
  }
  s.Hex[row] = Hex2(value);
}

void Pixaloon::SetBGndClick() {
  ScreenColor = CurrentColor;
  const uint32_t screen = ScreenColorValue();
  ThumbNailColor = screen;
  BackGroundValue = Decimal(ColorSchemes[ScreenColor].ColorCode);
  // Sprites may have different colours, so each is tested against its own: a cell not in that
  // colour is background and takes the new screen colour. The pattern itself does not change, so
  // the hex rows are left alone.
  for (int k = 1; k <= 4; ++k) {
    const uint32_t color = SpriteColorValue(k);
    for (uint32_t& cell : Sprite[k - 1].Block) {
      if (cell != color) cell = screen;
    }
  }
}

void Pixaloon::SpriteColorClick(int index) {
  if (index < 0 || index > 3) return;
  SpriteColor[index] = CurrentColor;
  SpriteControls& s = Sprite[index];
  // The old sprite colour is not needed and may already be overwritten, because the loop below
  // finds foreground cells as those that differ from the screen colour.
  const uint32_t color = SpriteColorValue(index + 1);
  s.FGColor = color;
  s.ForeGroundValue = Decimal(ColorSchemes[CurrentColor].ColorCode);
  const uint32_t screen = ScreenColorValue();
  for (uint32_t& cell : s.Block) {
    if (cell != screen) cell = color;
  }
}

void Pixaloon::SpriteClearClick(int index) {
  if (index < 0 || index > 3) return;
  Sprite[index].Block.fill(ScreenColorValue());
  Sprite[index].Hex.fill("00");
}

void Pixaloon::ThumbNailClick(int index) {
  if (index < 0 || index > 3) return;
  // Takes a copy, so later edits to the sprite do not reach the thumbnail until View is clicked
  // again. A new screen colour changes only `ThumbNailColor`, the frame around it.
  BlockThumbNail = Sprite[index].Block;
}

// Called for each change of the name box. The text is Latin-1 by now, so cutting at `kNameLength`
// bytes cannot split a character.
void Pixaloon::SetSpriteName(int index, const std::string& text) {
  if (index < 0 || index > 3) return;
  Sprite[index].Name = text.substr(0, kNameLength);
}

void Pixaloon::FileNewProject() {
  const std::string text =
      std::string("Warning!  Creating a new project will erase all existing data that has not") + kCrLf +
      "been saved and reset the foreground/background color scheme to" + kCrLf +
      "White on Black.  Are you sure you want create a new project?" + kCrLf +
      "Select <OK> to begin a new project, or <Cancel> to return" + kCrLf + "to the existing project.";
  // Cancel leaves the design and the project path as they were.
  if (!ui_.MsgBox(text, "New Project Creation", true)) return;
  // With no path, `FileCreateBinary` refuses to run until the new project has been saved or
  // another one loaded.
  ProjectPath.clear();
  ProjectTitle.clear();
  DesignCaption = kNoProjectCaption;
  ResetDesign();
}

// Only raises the flag; the window unloads itself when it next mirrors the model.
void Pixaloon::FileExit() { Ended = true; }

// The menus stay disabled while the help is open, so no project command can start behind it;
// `CloseHelpClick` enables them again.
void Pixaloon::HelpClick() {
  MenusEnabled = false;
  HelpVisible = true;
  HelpText = HelpPage();
}

void Pixaloon::CloseHelpClick() {
  HelpVisible = false;
  MenusEnabled = true;
}

std::string Pixaloon::HelpPage() {
  const char* const paragraphs[] = {
      "OVERVIEW:",
      "pixaloon is a tool for designing sprite or character shapes for the Emerson Arcadia 2001 video game "
      "console. A shape is made by clicking the blocks of a sprite in the Sprite Design window. The Sprite View "
      "shows a thumbnail of the finished sprite, and the sprite and background colours can be chosen to compare "
      "colour combinations. Up to four sprites make one project, which can be saved and reloaded at any stage. "
      "The project file can be copied straight into an assembler source file, and a small binary file can be made "
      "to try the designs in a cartridge or an emulator.",
      "DETAILS:",
      "Clicking one of a sprite's 64 blocks toggles it between the foreground and the background colour. "
      "Foreground blocks are opaque and background blocks are transparent on the console screen.",
      "To choose a sprite's colour, click a colour in Color Select, then the Color button of one or more "
      "sprites. The colour may be changed at any time: the blocks follow at once, and a small square of the "
      "colour is shown left of the View button.",
      "All blocks of a sprite can be set to the background colour by a Screen Color before any block is "
      "selected.",
      "To choose the screen colour, click a colour in Color Select, then the Screen Color button. The screen "
      "colour is common to all sprites.",
      "A click on a colour in Color Select only makes it the active colour: nothing changes until the Color "
      "button of a sprite or the Screen Color button is clicked.",
      "When the background and foreground colours have been made identical, change the sprite's colour, set at "
      "least one block, then change the background colour again.",
      "The Clear button resets all of a sprite's bits to the background colour.",
      "The View button shows a sprite in the Sprite View window in its colour on the common background. All 8 "
      "colours of the console are supported. Changing the background colour recolours only the frame around the "
      "Sprite View until View is clicked again; a disorganised Sprite View is reset by changing the background "
      "colour and clicking View.",
      "Each sprite should have a unique name of at most 8 characters.",
      "Making a binary file for a ROM or an emulator needs a project: a New Project that is then saved, or a "
      "project opened by Load Project. A project may be saved at any time. The saved project file is assembler "
      "text whose sprite bytes use the DB directive. The binary file is made by Create Binary under File, and "
      "a binary with blank sprites is valid.",
      "Note 1: the program does not ask to save the work before it ends. Note 2: Save Project overwrites an "
      "existing file without asking.",
  };
  std::string page;
  for (const char* p : paragraphs) {
    // Puts an empty line between paragraphs, but none before the first.
    if (!page.empty()) page += std::string(kCrLf) + kCrLf;
    page += p;
  }
  return page;
}

// --- project file ---------------------------------------------------------------

void Pixaloon::FileError() { ui_.MsgBox("File error", "File Error", false); }

// Writes three lines: the name with a colon, a comment ending in the colour code, and the data.
// `ReadProjectText` finds its values by position (it drops the name's last character and takes the
// colour line's last one), so the two must change together.
void Pixaloon::CompileSprite(int sprite, std::string& out) const {
  if (sprite < 1 || sprite > 4) return;
  const SpriteControls& s = Sprite[sprite - 1];
  const ColorScheme& scheme = ColorSchemes[SpriteColor[sprite - 1]];
  out += s.Name + ":" + kCrLf;
  out += ";" + scheme.ColorName + "-" + Decimal(scheme.ColorCode) + kCrLf;
  std::string line = kDataPrefix;
  for (int r = 0; r < 8; ++r) {
    const std::string& t = s.Hex[r];
    // An assembler number has to start with a digit, so a row beginning with a letter gets a
    // leading zero: "A5" is written as "0A5h", while "3C" becomes "3Ch".
    line += (HexToDec(FirstChar(t)) > 9 ? "0" + t : t) + "h";
    if (r < 7) line += ",";
  }
  out += line + kCrLf;
}

std::string Pixaloon::ProjectText() const {
  const ColorScheme& screen = ColorSchemes[ScreenColor];
  std::string out = ";Screen-" + screen.ColorName + "-" + Decimal(screen.ColorCode) + kCrLf;
  CompileSprite1(out);
  CompileSprite2(out);
  CompileSprite3(out);
  CompileSprite4(out);
  return out;
}

void Pixaloon::FileSaveProject() {
  const std::string path = ui_.ShowSaveDialog(kFilter);
  if (path.empty()) return FileError();
  ProjectPath = path;
  ProjectTitle = FileTitle(path);
  const std::string text = ProjectText();
  if (!suite::WriteFileAtomically(ProjectPath, text)) return FileError();
  // Reached only after a successful write, so the caption does not announce a project whose save
  // failed.
  DesignCaption = "Sprite Design [Project: " + ProjectTitle + "]";
}

// Reads everything into local values and changes the design only after the last check, so a
// rejected file leaves the current work as it was.
bool Pixaloon::ReadProjectText(const std::string& bytes, bool complete) {
  const std::vector<std::string> lines = SplitLines(bytes, complete);
  // One screen line plus three lines for each of four sprites. Further lines are ignored.
  if (lines.size() < 13) return false;
  // Line 1: the screen colour's code is its last character.
  const std::string screenLine = lines[0];
  // A first line that does not end in a digit leaves the screen colour at 0, black.
  int screen = 0;
  if (!screenLine.empty() && IsDigit(screenLine.back())) screen = screenLine.back() - '0';
  if (screen > 7) return false;  // no colour option to choose
  struct Read {
    std::string name;
    int color = 0;
    std::array<std::string, 8> rows;
  };
  std::array<Read, 4> read;
  for (int k = 0; k < 4; ++k) {
    const std::string& nameLine = lines[1 + 3 * k];
    const std::string& colorLine = lines[2 + 3 * k];
    const std::string& dataLine = lines[3 + 3 * k];
    if (nameLine.empty()) return false;
    read[k].name = nameLine.substr(0, nameLine.size() - 1).substr(0, kNameLength);
    if (colorLine.empty() || !IsDigit(colorLine.back())) return false;
    read[k].color = ColorSchemes[colorLine.back() - '0'].ColorCode;
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
      const size_t comma = dataLine.find(',', start);
      pieces.push_back(dataLine.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      // Stops at a ninth piece, so a line with many commas is not split any further; only the
      // first eight values are used.
      if (comma == std::string::npos || pieces.size() > 8) break;
      start = comma + 1;
    }
    // The length check must come before the cut, since `substr` throws when the start lies past
    // the end.
    if (pieces.size() < 8 || pieces[0].size() < kDataPrefixLength) return false;
    pieces[0] = pieces[0].substr(kDataPrefixLength);
    for (int r = 0; r < 8; ++r) {
      std::string item = pieces[r];
      if (item.empty()) return false;
      item.pop_back();  // the "h"
      // Removes the zero added for the assembler: "0A5h" has become "0A5" and is now "A5". "3Ch"
      // is already "3C" and stays as it is.
      if (item.size() == 3) item = item.substr(1);
      read[k].rows[r] = item;
    }
  }
  ScreenColor = screen;
  for (int k = 0; k < 4; ++k) {
    Sprite[k].Name = read[k].name;
    SpriteColor[k] = read[k].color;
    Sprite[k].Hex = read[k].rows;
  }
  // Cells are derived data and are not in the file. This has to follow the assignments above,
  // because it works from the rows, the sprite colours and the screen colour.
  ParseProjectSprites();
  BackGroundValue = Decimal(ColorSchemes[ScreenColor].ColorCode);
  for (int k = 0; k < 4; ++k) Sprite[k].ForeGroundValue = Decimal(SpriteColor[k]);
  ThumbNailColor = ScreenColorValue();
  // The loaded screen colour also becomes the active colour, so the option button and the next
  // Color click agree with it.
  ChosenOption = ScreenColor;
  CurrentColor = ScreenColor;
  return true;
}

void Pixaloon::FileLoadProject() {
  const std::string path = ui_.ShowOpenDialog(kFilter);
  if (path.empty()) return FileError();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return FileError();
  std::string bytes(kMaxProjectBytes, '\0');
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  // A full buffer alone does not tell whether the file ended there, so one more byte is tried. If
  // there is more, `complete` is false and the last, possibly cut line is not used.
  const bool complete = got < bytes.size() || std::fgetc(f) == EOF;
  // Must be asked before `fclose`, after which the stream may no longer be used.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  bytes.resize(got);
  if (failed || !ReadProjectText(bytes, complete)) return FileError();
  ProjectPath = path;
  ProjectTitle = FileTitle(path);
  DesignCaption = "Sprite Design [Project: " + ProjectTitle + "]";
}

void Pixaloon::ParseProjectSprites() {
  ParseSprite1();
  ParseSprite2();
  ParseSprite3();
  ParseSprite4();
}

void Pixaloon::ParseSprite(int sprite) {
  if (sprite < 1 || sprite > 4) return;
  SpriteControls& s = Sprite[sprite - 1];
  const uint32_t color = SpriteColorValue(sprite);
  const uint32_t screen = ScreenColorValue();
  for (int r = 0; r < 8; ++r) {
    const int value = RowByte(s.Hex[r]);
    // The reverse of the sum in `SpriteBlockClick`: bit 7 is the leftmost cell, so "81" sets the
    // first and the last cell of the row.
    for (int c = 0; c < 8; ++c) s.Block[r * 8 + c] = (value >> (7 - c)) & 1 ? color : screen;
  }
  s.FGColor = color;
}

// --- test ROM -------------------------------------------------------------------

std::vector<uint8_t> Pixaloon::TestRom() const {
  std::vector<uint8_t> rom;
  rom.reserve(kTestRomSize);
  const std::string hex = kTestRomTemplate;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    rom.push_back(static_cast<uint8_t>(16 * HexToDec(hex.substr(i, 1)) + HexToDec(hex.substr(i + 1, 1))));
  }
  // Two colour codes share a byte, the first sprite of the pair in bits 5-3 and the second in bits
  // 2-0. White and red give 7 * 8 | 2 = 58. These bytes must already exist, so the template is
  // unpacked first.
  rom[85] = static_cast<uint8_t>(SpriteColor[0] * 8 | SpriteColor[1]);
  rom[90] = static_cast<uint8_t>(SpriteColor[2] * 8 | SpriteColor[3]);
  rom[95] = static_cast<uint8_t>(ScreenColor);
  // Adds 4 * 8 = 32 bytes, sprite by sprite and top row first, which brings the image to 133
  // bytes.
  for (const SpriteControls& s : Sprite) {
    for (const std::string& t : s.Hex) rom.push_back(RowByte(t));
  }
  return rom;
}

std::string Pixaloon::TestRomPath(const std::string& projectPath) {
  // The last four characters give way to ".bin", but never reach into the
  // folder, and the project itself is never replaced.
  if (projectPath.size() < 4) return "";
  const std::string base = projectPath.substr(0, projectPath.size() - 4);
  // Detects a slash among the four characters removed. "/a/ship.asm" becomes "/a/ship.bin", but
  // "/a/b.c" would lose its whole file name and gives an empty path, which the caller reports as
  // an error.
  if (projectPath.find('/', base.size()) != std::string::npos) return "";
  const std::string path = base + ".bin";
  return path == projectPath ? "" : path;
}

void Pixaloon::FileCreateBinary() {
  if (ProjectPath.empty()) {
    ui_.MsgBox("No project file has been chosen!", "Project error", false);
    return;
  }
  const std::string path = TestRomPath(ProjectPath);
  if (path.empty()) return FileError();
  // Built from the design in memory, not from the saved file, so edits made since the last save
  // are included.
  const std::vector<uint8_t> rom = TestRom();
  if (!suite::WriteFileAtomically(path, rom.data(), rom.size())) FileError();
}
