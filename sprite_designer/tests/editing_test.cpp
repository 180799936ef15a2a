// Colour table, HexToDec and the window's editing commands on the model.
#include <unistd.h>

#include "sprite_designer/tests/fake_ui.h"

namespace {

// Drives the design model through its event methods and checks the public fields that a front end
// would mirror, with no window involved. Colour work takes two steps in a fixed order:
// OptColorClick picks a colour, then SetBGndClick or SpriteColorClick applies it to the screen or
// a sprite. SpriteBlockClick counts sprites from 1, while the other commands and the arrays count
// from 0. Most tests start from Designer, which has already run FormLoad and dropped the welcome
// box, so ui.boxes then holds just what the test itself caused.
constexpr uint32_t kBlack = 0x000000, kWhite = kWindowBackground, kRed = 0x0000FF, kGreen = 0x00FF00,
                   kBlue = 0xFF0000, kCyan = 0xFFFF80;

TEST(PixaloonColorSchemes, TableAsDefined) {
  ColorTable table{};
  DefineColorSchemes(table);
  struct Row {
    const char* name;
    double value;
  };
  const Row rows[] = {{"Black", 0x000000}, {"Blue", 0xFF0000},  {"Red", 0x0000FF},    {"Majenta", 0xFF80FF},
                      {"Green", 0x00FF00}, {"Cyan", 0xFFFF80},  {"Yellow", 0x00FFFF}, {"White", -2147483643.0}};
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(table[slot].ColorName, rows[slot].name);
    EXPECT_EQ(table[slot].ColorValue, rows[slot].value);
    // Code and slot number must agree, because the model uses a colour code directly as an index
    // into ColorSchemes.
    EXPECT_EQ(table[slot].ColorCode, slot);
  }
  // These two slots still hold what `table{}` gave them. The project reader test relies on the
  // same emptiness when a colour digit of 9 ends up as black.
  for (int slot : {8, 9}) {
    EXPECT_EQ(table[slot].ColorName, "");
    EXPECT_EQ(table[slot].ColorValue, 0);
    EXPECT_EQ(table[slot].ColorCode, 0);
  }
  // White is stored as a negative double, and ColorOf has to wrap it to 32 bits: -2147483643 +
  // 4294967296 = 2147483653, which is 0x80000005.
  EXPECT_EQ(ColorOf(table[7].ColorValue), 0x80000005u);
}

TEST(PixaloonHexToDec, DigitsLettersAndEverythingElse) {
  // Letters count just as a single capital A to F, so "a" and "AB" fall through to the decimal
  // reading and give 0. That is why a lower-case row digit adds nothing to a pattern byte.
  const std::pair<std::string, double> cases[] = {
      {"0", 0}, {"7", 7}, {"9", 9}, {"A", 10}, {"C", 12}, {"F", 15}, {"a", 0}, {"f", 0}, {"G", 0},
      {"", 0},  {" ", 0}, {"-", 0}, {"AB", 0}, {"12x", 12}, {" 42", 42}, {"1.5", 1.5}, {"-3", -3}};
  for (const auto& [text, value] : cases) EXPECT_EQ(HexToDec(text), value) << "\"" << text << "\"";
}

TEST(PixaloonEditing, StartState) {
  FakeUi ui;
  Pixaloon p(ui);
  p.FormLoad();
  // ASSERT rather than EXPECT, since boxes[0] below must not be read from an empty vector.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0],
            "Welcome: Welcome to pixaloon.  This program allows you to easily create up to 4\r\n"
            "sprites with full color control for the Emerson Arcadia 2001 Video game console.\r\n\r\n"
            "pixaloon defaults to a color scheme of White on Black.");
  EXPECT_EQ(p.BackGroundValue, "0");
  EXPECT_EQ(p.CurrentColor, 0);
  EXPECT_EQ(p.ScreenColor, 0);
  EXPECT_FALSE(p.HelpVisible);
  EXPECT_EQ(p.DesignCaption, "Sprite Design [Project: (None)]");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p.SpriteColor[k], 7);
    EXPECT_EQ(p.Sprite[k].ForeGroundValue, "7");
    // White is the system-colour reference 0x80000005 here, not 0xFFFFFF, so cells must be
    // compared with kWhite.
    EXPECT_EQ(p.Sprite[k].FGColor, kWhite);
    EXPECT_EQ(p.Sprite[k].Name, "Sprite" + std::to_string(k + 1));
    for (const auto& row : p.Sprite[k].Hex) EXPECT_EQ(row, "00");
    for (uint32_t cell : p.Sprite[k].Block) EXPECT_EQ(cell, kBlack);
  }
  for (uint32_t cell : p.BlockThumbNail) EXPECT_EQ(cell, kBlack);
  EXPECT_EQ(p.ThumbNailColor, kBlack);
}

TEST(PixaloonEditing, CellClicksToggleAndSetRowValues) {
  Designer d;
  Pixaloon& p = d.p;
  // A cell index is row * 8 + column, and column 0 is the highest bit. Cell 0 therefore gives 80
  // and cell 7 gives 01.
  p.SpriteBlockClick(1, 0);
  EXPECT_EQ(p.Sprite[0].Block[0], kWhite);
  EXPECT_EQ(p.Sprite[0].Hex[0], "80");
  p.SpriteBlockClick(1, 0);
  EXPECT_EQ(p.Sprite[0].Block[0], kBlack);
  EXPECT_EQ(p.Sprite[0].Hex[0], "00");
  p.SpriteBlockClick(1, 7);
  EXPECT_EQ(p.Sprite[0].Hex[0], "01");
  // Cells 0 to 6 add FE to the 01 already set by cell 7, giving FF.
  for (int c = 0; c < 7; ++c) p.SpriteBlockClick(1, c);
  EXPECT_EQ(p.Sprite[0].Hex[0], "FF");
  // Row 2 of sprite 3: columns 4 and 6 give 0A.
  p.SpriteBlockClick(3, 20);
  p.SpriteBlockClick(3, 22);
  // Cell 20 is 2 * 8 + 4, the bit worth 8; cell 22 is 2 * 8 + 6, the bit worth 2.
  EXPECT_EQ(p.Sprite[2].Hex[2], "0A");
  EXPECT_EQ(p.Sprite[1].Hex[0], "00");
  // Out-of-range indices do nothing.
  p.SpriteBlockClick(0, 0);
  p.SpriteBlockClick(5, 0);
  p.SpriteBlockClick(1, 64);
  p.SpriteBlockClick(1, -1);
  EXPECT_EQ(p.Sprite[0].Hex[0], "FF");
}

TEST(PixaloonEditing, ChoosingAColourAloneChangesNothingVisible) {
  Designer d;
  Pixaloon& p = d.p;
  p.SpriteBlockClick(1, 9);
  // The copy is a snapshot of the state, but its ui_ reference is bound to the same FakeUi as the
  // original.
  const Pixaloon before = p;
  p.OptColorClick(4);
  EXPECT_EQ(p.CurrentColor, 4);
  EXPECT_EQ(p.ChosenOption, 4);
  EXPECT_EQ(p.Sprite[0].Block, before.Sprite[0].Block);
  EXPECT_EQ(p.Sprite[0].FGColor, before.Sprite[0].FGColor);
  EXPECT_EQ(p.BackGroundValue, "0");
  // Index 8 lies inside the ten-slot ColorTable, so the range check has to stop at the last colour
  // code, 7, and not at the table's size.
  p.OptColorClick(8);  // no such option
  EXPECT_EQ(p.CurrentColor, 4);
}

TEST(PixaloonEditing, SpriteColourRecoloursSetCellsOnly) {
  Designer d;
  Pixaloon& p = d.p;
  p.SpriteBlockClick(2, 0);
  p.OptColorClick(2);
  // Index 1 is the sprite that SpriteBlockClick calls 2.
  p.SpriteColorClick(1);
  EXPECT_EQ(p.SpriteColor[1], 2);
  EXPECT_EQ(p.Sprite[1].FGColor, kRed);
  EXPECT_EQ(p.Sprite[1].ForeGroundValue, "2");
  EXPECT_EQ(p.Sprite[1].Block[0], kRed);
  EXPECT_EQ(p.Sprite[1].Block[1], kBlack);
  EXPECT_EQ(p.Sprite[0].FGColor, kWhite);
  // Clicking now toggles with the red colour.
  p.SpriteBlockClick(2, 1);
  EXPECT_EQ(p.Sprite[1].Block[1], kRed);
  // The old cell counts as set after the recolouring because it was repainted too: 80 + 40 = C0.
  EXPECT_EQ(p.Sprite[1].Hex[0], "C0");
}

TEST(PixaloonEditing, SpriteColourEqualToScreenHidesThePatternButKeepsRows) {
  Designer d;
  Pixaloon& p = d.p;
  p.SpriteBlockClick(1, 0);
  p.OptColorClick(0);
  p.SpriteColorClick(0);  // sprite 1 black on black
  for (uint32_t cell : p.Sprite[0].Block) EXPECT_EQ(cell, kBlack);
  // The row text is held apart from the cell colours, so the pattern survives although the cells
  // can no longer show it.
  EXPECT_EQ(p.Sprite[0].Hex[0], "80");
  // Any click now fills the whole row value.
  p.SpriteBlockClick(1, 12);
  EXPECT_EQ(p.Sprite[0].Block[12], kBlack);
  // Cell 12 is in row 1, where every cell now equals the sprite colour and so counts as set: 255,
  // or FF.
  EXPECT_EQ(p.Sprite[0].Hex[1], "FF");
}

TEST(PixaloonEditing, ScreenColourRepaintsBackgroundCells) {
  Designer d;
  Pixaloon& p = d.p;
  p.SpriteBlockClick(1, 0);
  p.ThumbNailClick(0);
  p.OptColorClick(1);
  p.SetBGndClick();
  EXPECT_EQ(p.ScreenColor, 1);
  EXPECT_EQ(p.BackGroundValue, "1");
  // The view's background follows the screen colour at once, unlike its cells, which are checked
  // below.
  EXPECT_EQ(p.ThumbNailColor, kBlue);
  EXPECT_EQ(p.Sprite[0].Block[0], kWhite);
  EXPECT_EQ(p.Sprite[0].Block[1], kBlue);
  EXPECT_EQ(p.Sprite[3].Block[63], kBlue);
  // The view keeps the old colours until View is clicked again.
  EXPECT_EQ(p.BlockThumbNail[1], kBlack);
  p.ThumbNailClick(0);
  EXPECT_EQ(p.BlockThumbNail[1], kBlue);
  EXPECT_EQ(p.BlockThumbNail[0], kWhite);

  // A screen colour equal to a sprite's colour paints all its cells in it.
  p.OptColorClick(7);
  p.SetBGndClick();
  for (uint32_t cell : p.Sprite[0].Block) EXPECT_EQ(cell, kWhite);
  // Sprite 1 still has its starting colour 7, so its cells no longer tell the pattern; the row
  // text does.
  EXPECT_EQ(p.Sprite[0].Hex[0], "80");
}

TEST(PixaloonEditing, ClearAndView) {
  Designer d;
  Pixaloon& p = d.p;
  p.SpriteBlockClick(1, 5);
  p.SpriteBlockClick(2, 6);
  p.OptColorClick(4);
  p.SetBGndClick();
  // The view is a copy taken at this moment, after the green screen was set, so clearing sprite 1
  // afterwards must not touch it.
  p.ThumbNailClick(1);
  p.SpriteClearClick(0);
  // Clearing paints with the current screen colour, not with the black of a new design.
  for (uint32_t cell : p.Sprite[0].Block) EXPECT_EQ(cell, kGreen);
  for (const auto& row : p.Sprite[0].Hex) EXPECT_EQ(row, "00");
  EXPECT_EQ(p.Sprite[1].Hex[0], "02");
  EXPECT_EQ(p.BlockThumbNail[6], kWhite);  // the view shows sprite 2
  // Cell 5 is set in sprite 1 but not in sprite 2, so this tells which of the two was copied.
  EXPECT_EQ(p.BlockThumbNail[5], kGreen);
  EXPECT_EQ(p.Sprite[0].Name, "Sprite1");
}

TEST(PixaloonEditing, NamesKeepEightCharacters) {
  Designer d;
  d.p.SetSpriteName(2, "Spaceship");
  EXPECT_EQ(d.p.Sprite[2].Name, "Spaceshi");
  // Names are indexed 0 to 3, so 4 is the first index to be ignored.
  d.p.SetSpriteName(4, "x");
  EXPECT_EQ(d.p.Sprite[3].Name, "Sprite4");
}

TEST(PixaloonEditing, NewProjectAsksAndResets) {
  Designer d;
  Pixaloon& p = d.p;
  p.SpriteBlockClick(1, 0);
  p.OptColorClick(5);
  p.SetBGndClick();
  p.SpriteColorClick(2);
  p.SetSpriteName(1, "Ship");
  p.ThumbNailClick(0);
  // The project fields are set by hand to give New Project something to reset without writing a
  // file.
  p.ProjectPath = "/tmp/x.eap";
  p.ProjectTitle = "x.eap";
  p.DesignCaption = "Sprite Design [Project: x.eap]";

  // One refusal is queued. The first FileNewProject consumes it, and the second finds the queue
  // empty, which FakeUi answers with OK.
  d.ui.boxAnswers = {false};
  const Pixaloon before = p;
  p.FileNewProject();
  ASSERT_EQ(d.ui.boxes.size(), 1u);
  EXPECT_EQ(d.ui.boxes[0],
            "New Project Creation: Warning!  Creating a new project will erase all existing data that has not\r\n"
            "been saved and reset the foreground/background color scheme to\r\n"
            "White on Black.  Are you sure you want create a new project?\r\n"
            "Select <OK> to begin a new project, or <Cancel> to return\r\n"
            "to the existing project.");
  EXPECT_EQ(p.ProjectPath, before.ProjectPath);
  EXPECT_EQ(p.DesignCaption, before.DesignCaption);
  EXPECT_EQ(p.Sprite[0].Block, before.Sprite[0].Block);
  EXPECT_EQ(p.ScreenColor, 5);

  p.FileNewProject();  // OK
  EXPECT_EQ(p.ProjectPath, "");
  EXPECT_EQ(p.DesignCaption, "Sprite Design [Project: (None)]");
  EXPECT_EQ(p.CurrentColor, 0);
  EXPECT_EQ(p.ChosenOption, 0);
  EXPECT_EQ(p.ScreenColor, 0);
  EXPECT_EQ(p.BackGroundValue, "0");
  EXPECT_EQ(p.ThumbNailColor, kBlack);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p.SpriteColor[k], 7);
    EXPECT_EQ(p.Sprite[k].ForeGroundValue, "7");
    EXPECT_EQ(p.Sprite[k].FGColor, kWhite);
    EXPECT_EQ(p.Sprite[k].Name, "Sprite" + std::to_string(k + 1));
    for (const auto& row : p.Sprite[k].Hex) EXPECT_EQ(row, "00");
    for (uint32_t cell : p.Sprite[k].Block) EXPECT_EQ(cell, kBlack);
  }
  for (uint32_t cell : p.BlockThumbNail) EXPECT_EQ(cell, kBlack);
}

TEST(PixaloonEditing, HelpDisablesMenusUntilClosed) {
  Designer d;
  Pixaloon& p = d.p;
  p.HelpClick();
  EXPECT_TRUE(p.HelpVisible);
  EXPECT_FALSE(p.MenusEnabled);
  // rfind with position 0 can match just at the start, so this checks that the text begins with
  // the heading.
  EXPECT_EQ(p.HelpText.rfind("OVERVIEW:\r\n\r\n", 0), 0u);
  EXPECT_NE(p.HelpText.find("\r\n\r\nDETAILS:\r\n\r\n"), std::string::npos);
  EXPECT_NE(p.HelpText.find("Save Project overwrites"), std::string::npos);
  p.CloseHelpClick();
  EXPECT_FALSE(p.HelpVisible);
  EXPECT_TRUE(p.MenusEnabled);
  p.FileExit();
  EXPECT_TRUE(p.Ended);
}

// Unused colours are still distinct from the ones in use.
TEST(PixaloonEditing, CyanScreenWithCyanOption) {
  Designer d;
  d.p.OptColorClick(5);
  d.p.SetBGndClick();
  // Sprite 4 and cell 63 are the highest accepted values. Cell 63 is row 7, column 7, the lowest
  // bit, hence 01; its neighbour 62 still shows the screen colour.
  d.p.SpriteBlockClick(4, 63);
  EXPECT_EQ(d.p.Sprite[3].Block[62], kCyan);
  EXPECT_EQ(d.p.Sprite[3].Hex[7], "01");
}

}  // namespace
