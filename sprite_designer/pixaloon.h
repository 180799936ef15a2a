// pixaloon's design window as plain state and commands, with no window of its
// own. `Pixaloon` holds what the form holds: the colour table, the colour
// choices, the project file, and a model of every control the design lives in
// (a cell's state is its background colour, a row's byte is the text of its
// row box, a sprite's name the text of its name box). Each event procedure is a
// method; dialogs and message boxes go through `PixaloonUi`, which the wx front
// end implements and tests fake. The front end mirrors the model into its
// controls after each event.
//
// Kept true: every index reaching a command is range-checked; the screen colour
// and every sprite colour are codes 0..7; a failed Load changes nothing, not
// even the project path, so Create Binary and Save never write a half-read
// design that the window does not show under a project it does not name.
// Texts (names, row values, paths) are bytes as the project file holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One colour of the makers' colour table.
struct ColorScheme {
  std::string ColorName;
  double ColorValue = 0;  // 32-bit colour (red in bits 0-7) or system-colour reference
  uint8_t ColorCode = 0;  // console colour code, black 0 .. white 7
};

using ColorTable = std::array<ColorScheme, 10>;

// The system colour of window backgrounds, the White entry's colour value.
inline constexpr uint32_t kWindowBackground = 0x80000005u;

// Fills slots 0..7 of `table` (slot 7 first, slot 0 last); slots 8 and 9 keep
// what they hold.
void DefineColorSchemes(ColorTable& table);

// "A".."F" give 10..15; any other text its leading decimal number (0 if none).
double HexToDec(const std::string& HexDigit);

// A colour value as a control's 32-bit colour.
uint32_t ColorOf(double colorValue);

// The 101-byte start-up program of the test ROM, two hex digits a byte.
extern const char kTestRomTemplate[];
inline constexpr int kTestRomSize = 133;

// Dialogs and message boxes of the form.
class PixaloonUi {
 public:
  virtual ~PixaloonUi() = default;
  // Full path of the chosen file, "" when the dialog is cancelled.
  virtual std::string ShowSaveDialog(const std::string& filter) = 0;
  virtual std::string ShowOpenDialog(const std::string& filter) = 0;
  // Shows a box; with `okCancel` the user may cancel. True for OK.
  virtual bool MsgBox(const std::string& text, const std::string& title, bool okCancel) = 0;
};

// The controls of one sprite.
struct SpriteControls {
  std::array<uint32_t, 64> Block{};    // picSpriteBlockN: cell colours
  std::array<std::string, 8> Hex{};    // rtbSpriteNHex: row values
  std::string Name;                    // rtbSpriteName
  uint32_t FGColor = 0;                // picSpriteFGColor
  std::string ForeGroundValue;         // lblForeGroundValue
};

class Pixaloon {
 public:
  static constexpr int kNameLength = 8;
  static constexpr const char* kFilter = "Emerson Arcadia Project (*.eap)|*.eap";
  static constexpr const char* kNoProjectCaption = "Sprite Design [Project: (None)]";

  explicit Pixaloon(PixaloonUi& ui);

  // Form state.
  ColorTable ColorSchemes{};
  int CurrentColor = 0;
  std::array<int, 4> SpriteColor{7, 7, 7, 7};
  int ScreenColor = 0;
  std::string ProjectPath;
  std::string ProjectTitle;

  // Controls.
  std::array<SpriteControls, 4> Sprite{};
  std::array<uint32_t, 64> BlockThumbNail{};  // picBlockThumbNail
  uint32_t ThumbNailColor = 0;                // picThumbNail
  std::string BackGroundValue = "0";          // lblBackGroundValue
  int ChosenOption = 0;                       // the chosen optColor element
  std::string DesignCaption = kNoProjectCaption;  // fmeSpriteGen
  bool HelpVisible = false;                   // fmeHelp
  std::string HelpText;                       // rtbHelp
  bool MenusEnabled = true;                   // mnuFile and mnuHelp
  bool Ended = false;                         // the form is unloaded

  // Events.
  void FormLoad();
  void OptColorClick(int index);
  void SpriteBlockClick(int sprite, int index);  // sprite 1..4, cell 0..63
  void SetBGndClick();
  void SpriteColorClick(int index);
  void SpriteClearClick(int index);
  void ThumbNailClick(int index);
  void FileNewProject();
  void FileLoadProject();
  void FileSaveProject();
  void FileCreateBinary();
  void FileExit();
  void HelpClick();
  void CloseHelpClick();
  // Text typed into a name box: kept to the box's eight characters.
  void SetSpriteName(int index, const std::string& text);

  // Plain procedures.
  void ParseProjectSprites();
  void ParseSprite(int sprite);
  void ParseSprite1() { ParseSprite(1); }
  void ParseSprite2() { ParseSprite(2); }
  void ParseSprite3() { ParseSprite(3); }
  void ParseSprite4() { ParseSprite(4); }
  // Appends sprite k's three project lines to `out`.
  void CompileSprite(int sprite, std::string& out) const;
  void CompileSprite1(std::string& out) const { CompileSprite(1, out); }
  void CompileSprite2(std::string& out) const { CompileSprite(2, out); }
  void CompileSprite3(std::string& out) const { CompileSprite(3, out); }
  void CompileSprite4(std::string& out) const { CompileSprite(4, out); }

  // The whole project file text of the current design.
  std::string ProjectText() const;
  // Reads a project file's bytes into the design; false (nothing changed) when
  // it is not a project file.
  bool ReadProjectText(const std::string& bytes, bool complete = true);
  // The 133 bytes of the test ROM of the current design.
  std::vector<uint8_t> TestRom() const;
  // The test ROM's path for a project path; "" when it cannot be formed.
  static std::string TestRomPath(const std::string& projectPath);
  static std::string HelpPage();

  uint32_t ScreenColorValue() const { return ColorOf(ColorSchemes[ScreenColor].ColorValue); }
  uint32_t SpriteColorValue(int sprite) const {
    return ColorOf(ColorSchemes[SpriteColor[sprite - 1]].ColorValue);
  }

 private:
  void FileError();
  void ResetDesign();
  PixaloonUi& ui_;
};

// Pattern byte of a row value: 16 x digit(first) + digit(last).
uint8_t RowByte(const std::string& text);
