// The 133-byte test ROM: its bytes, its file name, and the program run on the
// 2650 core.
#include <unistd.h>

#include <cstring>

#include "cpu/cpu.h"
#include "shell/state.h"
#include "sprite_designer/tests/fake_ui.h"

namespace {

// The start-up program as the 2650 instructions it is made of.
const std::vector<std::vector<uint8_t>> kProgram = {
    {0x77, 0x02},       {0x76, 0x40},       {0x04, 0x80},       {0x05, 0xFF},       {0x06, 0xFF},
    {0xCD, 0x78, 0x00}, {0xCD, 0x3A, 0x00}, {0xE5, 0xD0},       {0x18, 0x02},       {0x1B, 0x74},
    {0x04, 0xEE},       {0xCC, 0x18, 0xFC}, {0x20},             {0x05, 0xFF},       {0x06, 0xFF},
    {0x0D, 0x20, 0x65}, {0xE5, 0x20},       {0x18, 0x05},       {0xCE, 0x39, 0x80}, {0x1B, 0x74},
    {0x04, 0x40},       {0xCC, 0x18, 0xF1}, {0x04, 0x90},       {0xCC, 0x18, 0xF0}, {0x04, 0x50},
    {0xCC, 0x18, 0xF3}, {0x04, 0x90},       {0xCC, 0x18, 0xF2}, {0x04, 0x60},       {0xCC, 0x18, 0xF5},
    {0x04, 0x90},       {0xCC, 0x18, 0xF4}, {0x04, 0x70},       {0xCC, 0x18, 0xF7}, {0x04, 0x90},
    {0xCC, 0x18, 0xF6}, {0x04, 0x20},       {0xCC, 0x19, 0xFB}, {0x04, 0x32},       {0xCC, 0x19, 0xFA},
    {0x04, 0x03},       {0xCC, 0x19, 0xF9}, {0x1B, 0x7E}};

// Flattens the instruction list in order, so a byte's place in the result is its address once the
// ROM sits at 0. The lengths add up to 101, and the pattern bytes follow from offset 101 (0x65),
// the address that the copy loop's {0x0D, 0x20, 0x65} reads from.
std::vector<uint8_t> Template() {
  std::vector<uint8_t> bytes;
  for (const auto& instruction : kProgram) bytes.insert(bytes.end(), instruction.begin(), instruction.end());
  return bytes;
}

TEST(PixaloonTestRom, NewProjectBytes) {
  Designer d;
  const std::vector<uint8_t> rom = d.p.TestRom();
  ASSERT_EQ(rom.size(), 133u);
  std::vector<uint8_t> expected = Template();
  ASSERT_EQ(expected.size(), 101u);
  // Offsets 85, 90 and 95 are the operands of the loads {0x04, 0x20}, {0x04, 0x32} and {0x04,
  // 0x03}, whose values are stored at 0x19FB, 0x19FA and 0x19F9. A new project gives 0x3F, which
  // is 7 * 8 | 7, for both sprite pairs and 0 for the background.
  expected[85] = 0x3F;
  expected[90] = 0x3F;
  expected[95] = 0x00;
  // Four sprites of eight rows are 32 bytes, zero while nothing is drawn: 101 + 32 = 133.
  expected.resize(133, 0);
  EXPECT_EQ(rom, expected);
}

TEST(PixaloonTestRom, ColoursAndPatterns) {
  Designer d;
  Pixaloon& p = d.p;
  p.OptColorClick(2);
  p.SpriteColorClick(0);
  p.OptColorClick(4);
  p.SpriteColorClick(1);
  p.OptColorClick(6);
  p.SpriteColorClick(2);
  p.OptColorClick(0);
  p.SpriteColorClick(3);
  p.OptColorClick(1);
  p.SetBGndClick();
  p.SpriteBlockClick(1, 0);                 // sprite 1 row 0 = 80
  // Sprite 4 went black while the screen was black, so the blue screen left
  // all its cells in its colour: a click clears one and the row reads FE.
  p.SpriteBlockClick(4, 63);
  // Row texts are set directly to reach the conversion's odd cases: one digit fills both halves (F
  // gives FF, 9 gives 99), a lower-case e counts as 0 (7e gives 70), and an empty text or xx gives
  // 00.
  p.Sprite[1].Hex = {"A5", "7e", "", "F", "9", "FF", "0A", "xx"};
  const std::vector<uint8_t> rom = p.TestRom();
  // A sprite pair's colours share a byte as first * 8 | second: 2 * 8 | 4 = 0x14 and 6 * 8 | 0 =
  // 0x30.
  EXPECT_EQ(rom[85], 0x14);
  EXPECT_EQ(rom[90], 0x30);
  EXPECT_EQ(rom[95], 0x01);
  EXPECT_EQ(rom[101], 0x80);
  const std::vector<uint8_t> sprite2(rom.begin() + 109, rom.begin() + 117);
  EXPECT_EQ(sprite2, (std::vector<uint8_t>{0xA5, 0x70, 0x00, 0xFF, 0x99, 0xFF, 0x0A, 0x00}));
  EXPECT_EQ(rom[132], 0xFE);
}

TEST(PixaloonTestRom, FileNextToTheProject) {
  const auto dir = ScratchDir();
  Designer d;
  // No project yet.
  d.p.FileCreateBinary();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{"Project error: No project file has been chosen!"});
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  const std::string project = (dir / "demo.eap").string();
  d.ui.boxes.clear();
  d.ui.dialogAnswers = {project};
  d.p.FileSaveProject();
  WriteBytes(dir / "demo.bin", std::string(1000, 'x'));  // replaced by exactly 133 bytes
  // Changed after the save, so the binary must come from the design in memory; sprite 2 starts at
  // 101 + 8 = 109.
  d.p.SpriteBlockClick(2, 0);
  d.p.FileCreateBinary();
  EXPECT_TRUE(d.ui.boxes.empty());
  const std::string bytes = ReadBytes(dir / "demo.bin");
  ASSERT_EQ(bytes.size(), 133u);
  const std::vector<uint8_t> rom = d.p.TestRom();
  EXPECT_EQ(bytes, std::string(rom.begin(), rom.end()));
  EXPECT_EQ(static_cast<uint8_t>(bytes[109]), 0x80);
  EXPECT_EQ(d.p.DesignCaption, "Sprite Design [Project: demo.eap]");

  // After New Project there is no project again.
  d.p.FileNewProject();
  d.ui.boxes.clear();
  d.p.FileCreateBinary();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{"Project error: No project file has been chosen!"});
}

TEST(PixaloonTestRom, FileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/demo.eap", "/a/b/demo.bin"},
      {"/a/b/sprites", "/a/b/spr.bin"},   // four characters give way whatever they are
      {"/a/b/abcd", "/a/b/.bin"},
      {"/a/b/abc", ""},                    // the cut would reach into the folder
      {"/a/b/game.bin", ""},               // would replace the project itself
      {"abc", ""},
      {"", ""},
  };
  for (const auto& [project, rom] : cases) EXPECT_EQ(Pixaloon::TestRomPath(project), rom) << project;

  const auto dir = ScratchDir();
  Designer d;
  // The path is set directly, without a save. TestRomPath gives an empty name for it, so the
  // project file must survive untouched.
  d.p.ProjectPath = (dir / "game.bin").string();
  WriteBytes(d.p.ProjectPath, "keep");
  d.p.FileCreateBinary();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
  EXPECT_EQ(ReadBytes(dir / "game.bin"), "keep");

  d.ui.boxes.clear();
  // Here the name is usable, but the folder does not exist, so the write itself fails with the
  // same box.
  d.p.ProjectPath = (dir / "missing_folder" / "x.eap").string();
  d.p.FileCreateBinary();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
}

// The ROM loaded at console address 0 and run on the processor core for a few
// PAL frames leaves the design in the console's registers.
TEST(PixaloonTestRom, RunsOnTheProcessor) {
  Designer d;
  Pixaloon& p = d.p;
  const int colors[4] = {2, 4, 6, 3};
  for (int k = 0; k < 4; ++k) {
    p.OptColorClick(colors[k]);
    p.SpriteColorClick(k);
  }
  p.OptColorClick(5);
  p.SetBGndClick();
  for (int k = 1; k <= 4; ++k) {
    // Steps of 3, 4, 5 and 6 cells give the four sprites different patterns, so a mixed-up sprite
    // order would show.
    for (int i = 0; i < 64; i += k + 2) p.SpriteBlockClick(k, i);
  }
  const std::vector<uint8_t> rom = p.TestRom();

  ResetShellState();
  Shell.LibraryShown = 0;
  // Zeroed so that bytes the program should leave alone can be checked as 0 afterwards.
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  std::memcpy(ConsoleMemory, rom.data(), rom.size());
  ResetConsole();
  for (int frame = 0; frame < 3; ++frame) {
    for (int line = 0; line < 312; ++line) {
      for (int step = 0; step < 28; ++step) StepCpu(12.0f);
    }
  }
  // 0x63 is 99, where the last instruction {0x1B, 0x7E} branches back by 2 onto itself.
  EXPECT_EQ(Cpu.IAR, 0x63);  // looping on itself
  for (int k = 0; k < 4; ++k) {
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(ConsoleMemory[0x1980 + 8 * k + r], RowByte(p.Sprite[k].Hex[r])) << k << " " << r;
    }
  }
  // The copy loop stops when its index reaches 32, so the last pattern byte lands at 0x199F.
  for (int a = 0x19A0; a < 0x19C0; ++a) EXPECT_EQ(ConsoleMemory[a], 0) << std::hex << a;
  EXPECT_EQ(ConsoleMemory[0x19FB], 2 * 8 | 4);
  EXPECT_EQ(ConsoleMemory[0x19FA], 6 * 8 | 3);
  EXPECT_EQ(ConsoleMemory[0x19F9], 5);
  EXPECT_EQ(ConsoleMemory[0x18FC], 0xEE);
  const uint8_t positions[8] = {0x90, 0x40, 0x90, 0x50, 0x90, 0x60, 0x90, 0x70};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ConsoleMemory[0x18F0 + i], positions[i]) << i;
  // The fill loop's index starts at 0xFF. Each pass stores at 0x1800 plus the index, then adds 1
  // and stores at 0x1A00 plus the new index, until that is 0xD0. So the first pass writes 0x18FF
  // and 0x1A00, the last 0x18CF and 0x1AD0.
  for (int a = 0x1800; a <= 0x18CF; ++a) ASSERT_EQ(ConsoleMemory[a], 0x80) << std::hex << a;
  for (int a = 0x1A00; a <= 0x1AD0; ++a) ASSERT_EQ(ConsoleMemory[a], 0x80) << std::hex << a;
  EXPECT_EQ(ConsoleMemory[0x18FF], 0x80);
  EXPECT_EQ(ConsoleMemory[0x1AD1], 0);
}

}  // namespace
