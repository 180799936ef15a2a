// Sprite files (.udg), the designer's project files (.eap), the pattern list
// and the sprite panel with its cell edits.
#include "shell/sprite_editor.h"

#include <algorithm>

#include "shell/files.h"
#include "spine_fixture.h"

namespace spine {
namespace {

constexpr int kTop = 59;  // menu bar of menu mode 2
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kRed = 0xFF0000;

// The four patterns of tests/data/sprites_project.eap, Sprite1 first.
const std::vector<SpritePattern> kProject = {
    {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
};

std::string ProjectFile() { return std::string(TEST_DATA_DIR) + "/sprites_project.eap"; }

std::vector<uint8_t> Memory(int first, int end) {
  return std::vector<uint8_t>(ConsoleMemory + first, ConsoleMemory + end);
}

// Pattern bytes 8n .. 8n + 7 of n patterns, each byte telling its place.
std::vector<uint8_t> Patterns(int n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 8);
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(k * 7 + (k >> 8));
  return bytes;
}

class SpritesFilesTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    ResetSpriteList();
    ASSERT_TRUE(fakes_.display.Open({720, 651, false, 60, platform::Driver::OpenGL}));
    Shell.MenuBarHeight = kTop;
  }
  void TearDown() override {
    ResetSpriteList();
    SpineTest::TearDown();
  }

  void LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(dir_ / name, bytes);
    LoadFile((dir_ / name).string());
  }

  static uint32_t Pixel(int x, int y) { return platform::display().CanvasPixel(x, y); }

  // Centre of the cell of pattern n (grid position), line l, column m.
  static int CellX(int n, int m) { return 40 + 72 * (n % 4) + 8 * m + 4; }
  static int CellY(int n, int l) { return kTop + 16 + 36 * (n / 4) + 4 * l + 2; }

  // The panel's cells of grid pattern n against a pattern and the colour of a set bit.
  static void ExpectCells(int n, const SpritePattern& p, uint32_t on) {
    for (int l = 0; l < 8; ++l)
      for (int m = 0; m < 8; ++m)
        ASSERT_EQ(Pixel(CellX(n, m), CellY(n, l)), (p[l] & (0x80 >> m)) ? on : 0u)
            << "pattern " << n << " line " << l << " column " << m;
  }

  static void FillCanvas(uint32_t rgb) {
    platform::display().SetColour(rgb);
    platform::display().FillRect(0, 0, 720, 651);
  }

  static void Click(int x, int y) {
    Loop.MouseX = x;
    Loop.MouseY = y;
    Loop.LeftPresses = 1;
    DrawSpriteEditor();
    Loop.LeftPresses = 0;
  }
};

TEST_F(SpritesFilesTest, ProjectFileFillsPatternMemoryAndTheList) {
  ConsoleMemory[0x0100] = 0xAB;
  Cpu.IAR = 0x0100;
  LoadFile(ProjectFile());
  EXPECT_EQ(Shell.SpriteView, 2);
  EXPECT_EQ(Shell.SpriteListCount, 4);
  std::vector<uint8_t> want;
  for (const SpritePattern& p : kProject) want.insert(want.end(), p.begin(), p.end());
  EXPECT_EQ(Memory(0x1980, 0x19A0), want);
  EXPECT_EQ(Memory(0x19A0, 0x19C0), std::vector<uint8_t>(32, 0));
  for (int e = 1; e <= 4; ++e) EXPECT_EQ(SpriteListEntry(e), kProject[static_cast<size_t>(4 - e)]);
  EXPECT_EQ(ConsoleMemory[0x0100], 0xAB);  // the game is left alone
  EXPECT_EQ(Cpu.IAR, 0x0100);

  // One row of four, newest first, in green.
  FillCanvas(kRed);
  DrawSpriteEditor();
  EXPECT_EQ(Pixel(32, kTop + 8), kGrey);
  EXPECT_EQ(Pixel(327, kTop + 8 + 43), kGrey);
  EXPECT_EQ(Pixel(327, kTop + 8 + 44), kRed);
  for (int n = 0; n < 4; ++n) ExpectCells(n, kProject[static_cast<size_t>(3 - n)], kGreen);
  EXPECT_EQ(platform::display().canvas().Colour(), 0xFFFFFFu);

  // Loading it again adds up: two rows, the older four in blue.
  LoadFile(ProjectFile());
  EXPECT_EQ(Shell.SpriteListCount, 8);
  DrawSpriteEditor();
  EXPECT_EQ(Pixel(327, kTop + 8 + 79), kGrey);
  for (int n = 0; n < 4; ++n) ExpectCells(n, kProject[static_cast<size_t>(3 - n)], kGreen);
  for (int n = 4; n < 8; ++n) ExpectCells(n, kProject[static_cast<size_t>(7 - n)], kBlue);
}

// Labels that point outside the pattern area reach only the list.
TEST_F(SpritesFilesTest, ProjectTextWritesNothingButSpritePatterns) {
  std::memset(ConsoleMemory, 0xEE, sizeof ConsoleMemory);
  const std::vector<uint8_t> before(ConsoleMemory, ConsoleMemory + sizeof ConsoleMemory);
  WriteText(dir_ / "odd.eap",
            "h;White\r\n"
            "sprite0:\r\n db 11h,22h,33h,44h,55h,66h,77h,88h\r\n"
            "sprite :\r\n db 99h\r\n"
            "SPRITEz:\r\n db 0ABCh,1h,2h,3h,4h,5h,6h,7h\r\n"
            "spritE5:\r\n db 12h,xyh\r\n");
  LoadFile((dir_ / "odd.eap").string());
  for (size_t a = 0; a < sizeof ConsoleMemory; ++a)
    if ((a < 0x1980 || a >= 0x19C0) && ConsoleMemory[a] != before[a])
      ADD_FAILURE() << "$" << std::hex << a << " changed";
  EXPECT_EQ(ConsoleMemory[0x1980], 0x00);  // the lone "h" at the start
  EXPECT_EQ(ConsoleMemory[0x19A0], 0x12);
  EXPECT_EQ(ConsoleMemory[0x19A1], 0x00);  // "xy" are no digits
  EXPECT_EQ(Shell.SpriteListCount, 4);
  EXPECT_EQ(SpriteListEntry(1), (SpritePattern{0xBC, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
  EXPECT_EQ(SpriteListEntry(2), (SpritePattern{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
}

TEST_F(SpritesFilesTest, SpriteFileRoundTrip) {
  const std::vector<uint8_t> bytes = Patterns(9);
  LoadBytes("nine.udg", bytes);
  EXPECT_EQ(Shell.SpriteView, 2);
  EXPECT_EQ(Shell.SpriteListCount, 9);
  EXPECT_EQ(Memory(0x1980, 0x19C0), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64));
  EXPECT_EQ(ConsoleMemory[0x19C0], 0);

  // Two rows of the newest eight; the ninth is not drawn.
  FillCanvas(kRed);
  DrawSpriteEditor();
  for (int n = 0; n < 8; ++n) {
    SpritePattern p;
    std::copy_n(bytes.begin() + 8 * (8 - n), 8, p.begin());
    ExpectCells(n, p, n < 4 ? kGreen : kBlue);
  }
  EXPECT_EQ(Pixel(CellX(8, 0), CellY(8, 0)), kRed);

  fakes_.dialogs.answers = {(dir_ / "saved").string()};
  SaveSprites();
  ASSERT_EQ(fakes_.dialogs.requests.size(), 1u);
  EXPECT_TRUE(fakes_.dialogs.requests[0].save);
  EXPECT_EQ(fakes_.dialogs.requests[0].title, "Save Sprites: Enter file name");
  EXPECT_EQ(fakes_.dialogs.requests[0].filters, "(*.UDG) Sprites:udg");
  EXPECT_EQ(ReadBytes(dir_ / "saved.udg"), bytes);

  // Reading the saved file into an empty list gives the same list.
  const std::vector<uint8_t> saved = SpriteFileBytes();
  ResetSpriteList();
  LoadFile((dir_ / "saved.udg").string());
  EXPECT_EQ(SpriteFileBytes(), saved);
}

TEST_F(SpritesFilesTest, TheListKeepsTheNewest1024Patterns) {
  const std::vector<uint8_t> bytes = Patterns(1030);
  LoadBytes("many.udg", bytes);
  EXPECT_EQ(Shell.SpriteListCount, 1024);
  EXPECT_EQ(SpriteFileBytes(), std::vector<uint8_t>(bytes.begin() + 48, bytes.end()));
  DrawSpriteEditor();  // 256 rows, most below the window
}

TEST_F(SpritesFilesTest, SavingWithoutAListAndOddFiles) {
  // An empty list saves the eight patterns of pattern memory.
  for (int a = 0x1980; a < 0x19C0; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a);
  fakes_.dialogs.answers = {(dir_ / "mem.UDG").string(), ""};
  SaveSprites();
  EXPECT_EQ(ReadBytes(dir_ / "mem.UDG"), Memory(0x1980, 0x19C0));
  SaveSprites();  // cancelled
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // A pattern cut short is not counted; a missing file adds nothing.
  const std::vector<uint8_t> two = Patterns(2);
  const std::vector<uint8_t> twelve(two.begin(), two.begin() + 12);
  ResetSpriteList();
  LoadBytes("twelve.udg", twelve);
  EXPECT_EQ(Shell.SpriteListCount, 1);
  EXPECT_EQ(Memory(0x1980, 0x198C), twelve);
  const auto last_log = [] { return LogLines.Lines[static_cast<size_t>(LogLines.Count - 1)]; };
  EXPECT_EQ(last_log().rfind("ERR:Sprite file read in part ", 0), 0u) << last_log();
  LoadFile((dir_ / "none.udg").string());
  EXPECT_EQ(last_log().rfind("ERR:Cannot read file ", 0), 0u) << last_log();
  LoadFile((dir_ / "none.eap").string());
  EXPECT_EQ(last_log().rfind("ERR:Cannot read file ", 0), 0u) << last_log();
  WriteBytes(dir_ / "plain.eap", {'h', 'e', 'l', 'l', 'o'});
  LoadFile((dir_ / "plain.eap").string());
  EXPECT_EQ(last_log().rfind("ERR:No sprites in file ", 0), 0u) << last_log();
  EXPECT_EQ(Shell.SpriteListCount, 1);

  // After a reset emptied the list, patterns dropped by it do not show again.
  LoadBytes("three.udg", Patterns(3));
  ResetConsole();
  EXPECT_EQ(Shell.SpriteListCount, 0);
  LoadBytes("one.udg", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Shell.SpriteListCount, 1);
  DrawSpriteEditor();
  ExpectCells(0, SpritePattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kGreen);
  for (int n = 1; n < 4; ++n) ExpectCells(n, SpritePattern{}, kGreen);
}

// A click toggles one cell; clicks between patterns or outside the drawn
// rows change nothing.
TEST_F(SpritesFilesTest, ClicksToggleOneCell) {
  const struct {
    const char* name;
    int x, y;
    int address;  // byte of pattern memory that toggles, 0 for none
    int bit;
  } cases[] = {
      {"pattern 1, line 2, column 3", CellX(1, 3), CellY(1, 2), 0x1988 + 2, 0x10},
      {"pattern 7, line 7, column 7", CellX(7, 7), CellY(7, 7), 0x19B8 + 7, 0x01},
      {"pattern 0, line 0, column 0", 41, kTop + 17, 0x1980, 0x80},
      {"gap right of pattern 0", 40 + 64 + 3, CellY(0, 3), 0, 0},
      {"gap below pattern row 0", CellX(2, 2), kTop + 16 + 33, 0, 0},
      {"right of the grid", 40 + 72 * 4 + 3, CellY(0, 0), 0, 0},
      {"below the drawn rows", CellX(0, 0), CellY(8, 0), 0, 0},
      {"left edge", 40, CellY(0, 0), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSpriteList();
    std::memset(ConsoleMemory + 0x1900, 0x00, 0x200);
    const std::vector<uint8_t> memory(ConsoleMemory, ConsoleMemory + sizeof ConsoleMemory);
    Click(c.x, c.y);
    std::vector<uint8_t> want = memory;
    if (c.address) {
      want[static_cast<size_t>(c.address)] ^= static_cast<uint8_t>(c.bit);
      // The list entry of that place takes the same edit.
      SpritePattern& entry = SpriteListEntry((c.address - 0x1980) / 8 + 1);
      SpritePattern edited{};
      edited[static_cast<size_t>((c.address - 0x1980) % 8)] = static_cast<uint8_t>(c.bit);
      EXPECT_EQ(entry, edited);
      entry = SpritePattern{};
    }
    EXPECT_TRUE(std::equal(want.begin(), want.end(), ConsoleMemory));
    EXPECT_TRUE(SpriteList.Ring == SpriteListState{}.Ring);  // no other entry changed
    EXPECT_EQ(Shell.SpriteListCount, 0);
    DrawSpriteEditor();  // the next pass shows the edited memory
    if (c.address) {
      const int n = (c.address - 0x1980) / 8;
      SpritePattern p;
      std::copy_n(ConsoleMemory + 0x1980 + 8 * n, 8, p.begin());
      ExpectCells(n, p, kGreen);
    }
  }

  // With a list the edit stays in the list.
  LoadFile(ProjectFile());
  const std::vector<uint8_t> memory = Memory(0x1800, 0x1B00);
  Click(CellX(2, 0), CellY(2, 1));  // list entry 3 (Sprite2), line 1, column 0
  EXPECT_EQ(Memory(0x1800, 0x1B00), memory);
  SpritePattern edited = kProject[1];
  edited[1] ^= 0x80;
  EXPECT_EQ(SpriteListEntry(3), edited);
  Click(40 + 72 * 2 + 66, CellY(2, 1));  // the gap beside it
  EXPECT_EQ(SpriteListEntry(3), edited);
  EXPECT_EQ(SpriteListEntry(4), kProject[0]);
}

TEST_F(SpritesFilesTest, TheCellUnderThePointerBlinks) {
  const int x = CellX(1, 3) - 4;  // cell's top left
  const int y = CellY(1, 2) - 2;
  Loop.MouseX = x + 1;
  Loop.MouseY = y + 1;
  Loop.BlinkCounter = 36;
  DrawSpriteEditor();
  EXPECT_EQ(Pixel(x, y - 1), 0xFFFFFFu);      // top bar
  EXPECT_EQ(Pixel(x + 7, y + 5), 0xFFFFFFu);  // bottom bar
  EXPECT_EQ(Pixel(x - 1, y + 3), 0xFFFFFFu);  // left
  EXPECT_EQ(Pixel(x + 9, y), 0xFFFFFFu);      // right
  EXPECT_EQ(Pixel(x + 4, y + 2), 0u);         // the cell itself
  Loop.BlinkCounter = 35;
  DrawSpriteEditor();
  EXPECT_EQ(Pixel(x, y - 1), 0u);
}

}  // namespace
}  // namespace spine
