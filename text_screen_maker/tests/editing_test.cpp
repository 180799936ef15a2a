// Editing on the design model: typing, Backspace, cells and cursors of the
// two screens, colour lists, display option, New Project.
#include <gtest/gtest.h>

#include <string>

#include "text_screen_maker/design.h"

namespace {

// Drives the design procedures directly, with no window. Each test gets a fresh fixture, so s
// always begins in the state StartGlyphora leaves. The focused cell is a variable of the test,
// apart from the cursors in s, because the two can differ.
class GlyphoraEditingTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGlyphora(s); }

  // Types `keys` the way the window does: into the cell that has the focus,
  // which follows the procedure's focus moves.
  void Type(int screen, int& focus, const std::string& keys) {
    for (char c : keys) {
      // The cast keeps bytes above 0x7F positive; a plain char may be signed and would pass a
      // negative key.
      const KeyPressResult r = KeyPressCell(s, screen, focus, static_cast<unsigned char>(c));
      if (r.MoveFocus) focus = r.FocusIndex;
    }
  }

  GlyphoraState s;
};

// Pins black on white with both screens empty. "Majenta" is the spelling the colour table uses,
// and slot 8 exists but has an empty name, which matters for looking up an empty string.
TEST_F(GlyphoraEditingTest, StartState) {
  EXPECT_EQ(s.ForeColorIndex, 0);
  EXPECT_EQ(s.BackColorIndex, 7);
  EXPECT_EQ(s.Cursor1, 0);
  EXPECT_EQ(s.Cursor2, 0);
  EXPECT_TRUE(s.Screen2Visible);
  EXPECT_EQ(s.DesignCaption, "Text Design [Project: (None)]");
  for (int i = 0; i < kScreenCells; ++i) EXPECT_TRUE(s.Res1[i].empty() && s.Res2[i].empty());
  EXPECT_EQ(s.ColorSchemes[7].ColorName, "White");
  EXPECT_EQ(s.ColorSchemes[3].ColorName, "Majenta");
  EXPECT_EQ(s.ColorSchemes[8].ColorName, "");
}

TEST_F(GlyphoraEditingTest, LowerCaseTypesUpperCaseAndAdvances) {
  int focus = 0;
  Type(1, focus, "hello");
  EXPECT_EQ(s.Res1[0] + s.Res1[1] + s.Res1[2] + s.Res1[3] + s.Res1[4], "HELLO");
  EXPECT_EQ(s.Cursor1, 5);
  // The focus has followed the cursor one cell per letter, to the first cell after the word.
  EXPECT_EQ(focus, 5);
  EXPECT_TRUE(s.Res1[5].empty());
}

TEST_F(GlyphoraEditingTest, EveryAllowedCharacterLands) {
  int focus = 0;
  // These are 41 characters, so they fill cells 0 to 40 and leave the cursor at 41. The last is a
  // blank, which is stored as " " and is not the same as an empty cell.
  const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$,+. ";
  Type(1, focus, allowed);
  for (size_t i = 0; i < allowed.size(); ++i) EXPECT_EQ(s.Res1[i], allowed.substr(i, 1));
  EXPECT_EQ(s.Cursor1, static_cast<int>(allowed.size()));
}

TEST_F(GlyphoraEditingTest, CursorWrapsBothWays) {
  // Cell 207 is the last of 13 rows of 16, so the next step forward must lead to cell 0.
  ClickCell(s, 1, 207);
  int focus = 207;
  Type(1, focus, "Z");
  EXPECT_EQ(s.Res1[207], "Z");
  EXPECT_EQ(s.Cursor1, 0);
  EXPECT_EQ(focus, 0);
  // Backspace in the empty cell 0 moves back to 207.
  const KeyPressResult r = KeyPressCell(s, 1, 0, 8);
  EXPECT_EQ(s.Cursor1, 207);
  EXPECT_TRUE(r.MoveFocus);
  EXPECT_EQ(r.FocusIndex, 207);
  // Moving back only moves: the character in the cell reached survives.
  EXPECT_EQ(s.Res1[207], "Z");
}

TEST_F(GlyphoraEditingTest, BackspaceErasesThenMovesBack) {
  int focus = 0;
  Type(1, focus, "AB");
  // Typing left the cursor on the empty cell 2; the click brings it back to the "B", so the first
  // Backspace has something to erase.
  ClickCell(s, 1, 1);
  KeyPressResult r = KeyPressCell(s, 1, 1, 8);
  EXPECT_TRUE(s.Res1[1].empty());
  EXPECT_EQ(s.Cursor1, 1);
  EXPECT_FALSE(r.MoveFocus);
  EXPECT_FALSE(r.Beep);
  // The cell is now empty, so the same key moves to cell 0 and leaves its "A" alone.
  r = KeyPressCell(s, 1, 1, 8);
  EXPECT_EQ(s.Cursor1, 0);
  EXPECT_TRUE(r.MoveFocus);
  EXPECT_EQ(r.FocusIndex, 0);
  EXPECT_EQ(s.Res1[0], "A");
}

TEST_F(GlyphoraEditingTest, DisallowedKeysBeepAndChangeNothing) {
  // 'a' - 1 and 'z' + 1 sit just outside the lower-case range and catch an off-by-one in the
  // upper-case conversion. 13, 9 and 27 are control keys; 0x7F and 0xE9 lie above the printable
  // ASCII characters.
  for (int key : std::initializer_list<int>{'-', '!', '"', '@', 'a' - 1, 'z' + 1, 13, 9, 27, 0x7F, 0xE9}) {
    SCOPED_TRACE(key);
    // Sets the cursor anew for each key, so one failing key does not upset the checks for the
    // next.
    ClickCell(s, 1, 3);
    const KeyPressResult r = KeyPressCell(s, 1, 3, key);
    EXPECT_TRUE(r.Beep);
    EXPECT_EQ(r.KeyAscii, 0);
    EXPECT_FALSE(r.MoveFocus);
    EXPECT_EQ(s.Cursor1, 3);
    EXPECT_TRUE(s.Res1[3].empty());
  }
}

TEST_F(GlyphoraEditingTest, OccupiedCellKeepsItsCharacterButTypingMovesOn) {
  int focus = 0;
  Type(1, focus, "A");
  ClickCell(s, 1, 0);
  focus = 0;
  Type(1, focus, "B");
  // The "B" is dropped, not put into the next cell, yet the cursor moves on as if it had been
  // stored.
  EXPECT_EQ(s.Res1[0], "A");
  EXPECT_EQ(s.Cursor1, 1);
  EXPECT_TRUE(s.Res1[1].empty());
}

TEST_F(GlyphoraEditingTest, ScreensKeepTheirOwnCursors) {
  int focus1 = 0;
  Type(1, focus1, "AB");
  // Screen 2 starts at cell 20, so its cursor ends at 22 while that of screen 1 stays at 2.
  ClickCell(s, 2, 20);
  int focus2 = 20;
  Type(2, focus2, "xy");
  EXPECT_EQ(s.Res2[20], "X");
  EXPECT_EQ(s.Res2[21], "Y");
  EXPECT_EQ(s.Cursor2, 22);
  EXPECT_EQ(s.Cursor1, 2);
  EXPECT_TRUE(s.Res1[20].empty());
}

TEST_F(GlyphoraEditingTest, ProcedureUsesTheCursorWhileTheCharacterLandsInTheFocusedCell) {
  // The focus reached cell 10 without a Click (as by Tab): the cursor stays 4.
  ClickCell(s, 1, 4);
  // The letter goes into the focused cell 10, but the cursor advances from its own place, 4 to 5,
  // and takes the focus there, not to cell 11.
  const KeyPressResult r = KeyPressCell(s, 1, 10, 'q');
  EXPECT_EQ(s.Res1[10], "Q");
  EXPECT_TRUE(s.Res1[4].empty());
  EXPECT_EQ(s.Cursor1, 5);
  EXPECT_EQ(r.FocusIndex, 5);
}

TEST_F(GlyphoraEditingTest, ColourListsLookUpExactNames) {
  SelectBackColor(s, "Red");
  EXPECT_EQ(s.BackColorIndex, 2);
  SelectForeColor(s, "Majenta");
  EXPECT_EQ(s.ForeColorIndex, 3);
  // Wrong case, the usual spelling, an empty string and a trailing blank must all miss. The empty
  // one would match slot 8 if unnamed slots took part in the search. A miss keeps the earlier
  // choice, slot 2.
  for (const char* name : {"red", "Magenta", "", "White "}) {
    SelectBackColor(s, name);
    EXPECT_EQ(s.BackColorIndex, 2) << name;
  }
  // Colour values come in two kinds: red carries its own components, while white refers to a
  // system colour by index.
  const DisplayColor red = ResolveColorValue(s.ColorSchemes[2].ColorValue);
  EXPECT_FALSE(red.System);
  EXPECT_EQ(red.Red, 0xFF);
  EXPECT_EQ(red.Blue, 0);
  const DisplayColor white = ResolveColorValue(s.ColorSchemes[7].ColorValue);
  EXPECT_TRUE(white.System);
  EXPECT_EQ(white.SystemIndex, 5);
}

TEST_F(GlyphoraEditingTest, DisplayOptionHidesOnlyScreenTwo) {
  int focus = 0;
  ClickCell(s, 2, 0);
  Type(2, focus, "K");
  SelectDisplayOption(s, 0);
  EXPECT_FALSE(s.Screen2Visible);
  // Hiding the screen must not clear its cells; the text is there again when option 1 returns.
  EXPECT_EQ(s.Res2[0], "K");
  SelectDisplayOption(s, 1);
  EXPECT_TRUE(s.Screen2Visible);
}

// The path is cleared and the caption goes back to "(None)", but ProjectTitle keeps the last
// file's name, so the title cannot tell whether a project is open.
TEST_F(GlyphoraEditingTest, NewProjectResetsAllButTheTitle) {
  int focus = 0;
  Type(1, focus, "AB");
  ClickCell(s, 2, 9);
  SelectBackColor(s, "Green");
  SelectForeColor(s, "Yellow");
  s.ProjectPath = "/tmp/x.eal";
  s.ProjectTitle = "x.eal";
  s.DesignCaption = "Text Design [Project: x.eal]";
  NewProject(s);
  EXPECT_TRUE(s.Res1[0].empty());
  EXPECT_TRUE(s.ProjectPath.empty());
  EXPECT_EQ(s.ProjectTitle, "x.eal");
  EXPECT_EQ(s.DesignCaption, "Text Design [Project: (None)]");
  EXPECT_EQ(s.BackColorIndex, 7);
  EXPECT_EQ(s.ForeColorIndex, 0);
  EXPECT_EQ(s.Cursor1, 0);
  EXPECT_EQ(s.Cursor2, 0);
}

// For entries 0 to 39 the code is the index plus 16: "Z" at 35 gives 51, which is 33h. The blank
// at 40 breaks the pattern with 00h, the same code an empty cell gets in the data block.
TEST(GlyphoraEATextTest, TableMatchesTheConsoleCodes) {
  EATextTable t;
  DefineEAText(t);
  const struct {
    int index;
    const char* character;
    const char* code;
  } rows[] = {{0, "0", "10h"},  {9, "9", "19h"},  {10, "A", "1Ah"}, {15, "F", "1Fh"},
              {16, "G", "20h"}, {24, "O", "28h"}, {35, "Z", "33h"}, {36, ".", "34h"},
              {37, ",", "35h"}, {38, "+", "36h"}, {39, "$", "37h"}, {40, " ", "00h"}};
  for (const auto& r : rows) {
    EXPECT_EQ(t[r.index].Character, r.character) << r.index;
    EXPECT_EQ(t[r.index].CodeText, r.code) << r.index;
  }
}

TEST(GlyphoraTextsTest, HelpAndMessageLayout) {
  const std::string& help = HelpText();
  EXPECT_TRUE(help.starts_with("OVERVIEW:\n\nGlyphora allows quick and easy creation of a text-based "
                               "display screen"));
  // The odd spelling and the blanks before line ends belong to the text and are compared exactly.
  EXPECT_NE(help.find("erasing existing characters.\nWhen editing via the <Backspace> key, each "
                      "cell operates in one of two ways: \n         1. Backspaceing in an empty "
                      "cell moves to the previous cell\n         2. Backspaceing"),
            std::string::npos);
  EXPECT_NE(help.find("coded into the ASM file. \n\nProjects can be"), std::string::npos);
  EXPECT_TRUE(help.ends_with("the concept of an unfinished project needing to be updated."));
  // Counts separators, starting at one for the first paragraph, so 12 means 11 blank lines.
  // Stepping on by two keeps one pair of line ends from being counted twice.
  size_t paragraphs = 1;
  for (size_t p = help.find("\n\n"); p != std::string::npos; p = help.find("\n\n", p + 2))
    ++paragraphs;
  EXPECT_EQ(paragraphs, 12u);
  // The message text breaks its lines with CR LF, unlike the help text, which uses LF alone.
  EXPECT_EQ(WelcomeText(),
            "Welcome to Glyphora.  This program allows you to easily create text screens\r\n"
            "with full color control for the Emerson Arcadia 2001 Video game console.\r\n\r\n"
            "Glyphora defaults to a color scheme of Black on White.");
}

}  // namespace
