// ROM image mapping, the loader dispatch by extension and the open dialog.
#include "shell/files.h"

#include "spine_fixture.h"

namespace spine {
namespace {

// Checks how files get into the console: where ROM image blocks land in ConsoleMemory, which
// loader an extension selects, and what the open dialog does with its answer. Most tests write a
// file into the fixture's folder and pass its path to LoadFile, then inspect ConsoleMemory, Cpu,
// Shell and the log. LoadFile resets the console before loading images and assembler source, so
// tests plant marker values first to see whether they are wiped or kept.
class SpineFilesTest : public SpineTest {
 protected:
  // Loads `bytes` through LoadFile as `name` in the test folder.
  void LoadImageNamed(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(dir_ / name, bytes);
    LoadFile((dir_ / name).string());
  }
};

struct MappingCase {
  size_t size;
  int rom_size;
  // Console ranges and the file offset that should be found at their start
  // (-1: the range stays zero).
  struct Range {
    // Both ends are inclusive.
    int first, last;
    long offset;
  };
  std::vector<Range> ranges;
};

TEST_F(SpineFilesTest, RomImagesAreLaidOutInFourKilobyteBlocks) {
  // Blocks go to $0000, $2000, $4000 and $5000 in turn. At 8192 bytes the second block also
  // appears at $4000, and at 20480 a fifth block lands at $6000 while RomSize stays at 16384. A
  // single byte is too short to be placed.
  const std::vector<MappingCase> cases = {
      {1, 0, {{0x0000, 0x7FFF, -1}}},
      {2048, 2048, {{0x0000, 0x07FF, 0}, {0x0800, 0x7FFF, -1}}},
      {4096, 4096, {{0x0000, 0x0FFF, 0}, {0x1000, 0x7FFF, -1}}},
      {8192, 8192,
       {{0x0000, 0x0FFF, 0}, {0x1000, 0x1FFF, -1}, {0x2000, 0x2FFF, 0x1000},
        {0x3000, 0x3FFF, -1}, {0x4000, 0x4FFF, 0x1000}, {0x5000, 0x7FFF, -1}}},
      {12288, 12288,
       {{0x0000, 0x0FFF, 0}, {0x1000, 0x1FFF, -1}, {0x2000, 0x2FFF, 0x1000},
        {0x3000, 0x3FFF, -1}, {0x4000, 0x4FFF, 0x2000}, {0x5000, 0x7FFF, -1}}},
      {16384, 16384,
       {{0x0000, 0x0FFF, 0}, {0x2000, 0x2FFF, 0x1000}, {0x4000, 0x4FFF, 0x2000},
        {0x5000, 0x5FFF, 0x3000}, {0x6000, 0x7FFF, -1}}},
      {20480, 16384,
       {{0x0000, 0x0FFF, 0}, {0x1000, 0x1FFF, -1}, {0x2000, 0x2FFF, 0x1000},
        {0x3000, 0x3FFF, -1}, {0x4000, 0x6FFF, 0x2000}, {0x7000, 0x7FFF, -1}}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE("image of " + std::to_string(c.size) + " bytes");
    std::memset(ConsoleMemory, 0xEE, 0x8000);  // LoadFile must clear what was there
    const std::vector<uint8_t> image = BlockImage(c.size);
    LoadImageNamed("game.bin", image);
    EXPECT_EQ(Shell.RomSize, c.rom_size);
    EXPECT_EQ(Shell.RomIndex, 0);
    for (const auto& r : c.ranges) {
      for (int a = r.first; a <= r.last; ++a) {
        // Address $2005 in a range that starts at $2000 with offset 0x1000 expects image byte
        // 0x1005, which is 1 * 16 + 1 + 5 = 22.
        const int want = r.offset < 0 ? 0 : image[static_cast<size_t>(r.offset + (a - r.first))];
        if (ConsoleMemory[a] != want) {
          ADD_FAILURE() << "address $" << std::hex << a << " holds " << int(ConsoleMemory[a])
                        << ", expected " << want;
          // One report per range is enough; a shifted block would otherwise print thousands.
          break;
        }
      }
    }
  }
}

TEST_F(SpineFilesTest, LongImagesWrapAndNeverTouchTheHoles) {
  // 64 KB: the address wraps past $7FFF; $1000-$1FFF and $3000-$3FFF stay as they were.
  ConsoleMemory[0x1800] = 0x55;
  ConsoleMemory[0x3456] = 0x66;
  // Marks everything from $8000 up to and including $10000, so a write past the wrap point shows
  // up.
  std::memset(ConsoleMemory + 0x8000, 0x77, 0x8001);
  // Called directly because LoadFile would clear the memory and the markers in the holes with it.
  PlaceRomImage(BlockImage(0x10000).data(), 0x10000);
  EXPECT_EQ(Shell.RomSize, 0x4000);
  EXPECT_EQ(ConsoleMemory[0x1800], 0x55);
  EXPECT_EQ(ConsoleMemory[0x3456], 0x66);
  for (int a = 0x8000; a <= 0x10000; ++a) ASSERT_EQ(ConsoleMemory[a], 0x77) << a;
  // Every $6000 bytes the address comes round to $0000: offset $C000 is there last.
  EXPECT_EQ(ConsoleMemory[0x0000], BlockImage(0x10000)[0xC000]);
}

TEST_F(SpineFilesTest, LoadingResetsTheConsoleFirst) {
  Cpu.IAR = 0x1234;
  Cpu.R[1] = 9;
  Shell.Paused = 1;
  Shell.RomIndex = 12;
  LoadImageNamed("x.bin", CountingProgram(4096));
  EXPECT_EQ(Cpu.IAR, 0);
  EXPECT_EQ(Cpu.R[1], 0);
  EXPECT_EQ(Shell.Paused, 0);
  EXPECT_EQ(Shell.RomIndex, 0);
  // A load that succeeds logs the reset and nothing more.
  EXPECT_EQ(LogLines.Count, 1);
  EXPECT_EQ(LogLines.Lines[0].rfind("OK: Arcadia 2001 console RESET applied", 0), 0u);
}

TEST_F(SpineFilesTest, TheLoaderIsChosenByTheLastFourCharacters) {
  // Names with an unknown ending, no dot or fewer than four characters are loaded as ROM images
  // too.
  for (const char* name : {"GAME.BIN", "game.Bin", "game.obj", "cart", "a.b"}) {
    SCOPED_TRACE(name);
    std::memset(ConsoleMemory, 0, 0x8000);
    LoadImageNamed(name, {0x12, 0x34, 0x56});
    EXPECT_EQ(Shell.RomSize, 3);
    EXPECT_EQ(ConsoleMemory[2], 0x56);
  }
  // Sprite files leave the running game's memory and registers alone.
  ConsoleMemory[0x0100] = 0xAB;
  Cpu.IAR = 0x0100;
  for (const char* name : {"s.UDG", "s.eap"}) {
    LoadImageNamed(name, {1, 2, 3, 4});
    EXPECT_EQ(Shell.SpriteView, 2) << name;
    EXPECT_EQ(ConsoleMemory[0x0100], 0xAB) << name;
    EXPECT_EQ(Cpu.IAR, 0x0100) << name;
  }
  EXPECT_EQ(FileExtension("notes.TXT"), ".txt");
  EXPECT_EQ(FileExtension("x.SNA"), ".sna");
  // A name shorter than four characters comes back whole.
  EXPECT_EQ(FileExtension("ab"), "ab");
}

TEST_F(SpineFilesTest, AssemblerSourceIsAssembledIntoAClearedConsole) {
  std::memset(ConsoleMemory, 0xEE, 0x8000);
  Cpu.IAR = 0x0200;
  WriteText(dir_ / "prog.ASM", "        LODI,R0 $2A\n        STRA,R0 $18D0\n");
  LoadFile((dir_ / "prog.ASM").string());
  // Two bytes for LODI and three for STRA; the sixth is 0 and not 0xEE, which shows that memory
  // was cleared before assembling.
  EXPECT_EQ(std::vector<uint8_t>(ConsoleMemory, ConsoleMemory + 6),
            std::vector<uint8_t>({0x04, 0x2A, 0xCC, 0x18, 0xD0, 0x00}));
  EXPECT_EQ(ConsoleMemory[0x2000], 0);
  EXPECT_EQ(Cpu.IAR, 0);
  EXPECT_EQ(Shell.RomIndex, 0);
}

TEST_F(SpineFilesTest, AMissingFileLeavesAResetConsoleAndSaysSo) {
  ConsoleMemory[0] = 0x99;
  LoadFile((dir_ / "nothing.bin").string());
  EXPECT_EQ(ConsoleMemory[0], 0);
  EXPECT_EQ(Shell.RomSize, 0);
  // The reset is logged first and the error second, because the console is reset before the file
  // turns out to be missing.
  ASSERT_EQ(LogLines.Count, 2);
  EXPECT_EQ(LogLines.Lines[1].rfind("ERR:", 0), 0u);
}

TEST_F(SpineFilesTest, OpenDialogAskedWithTheFilterAndCancelledChangesNothing) {
  Shell.Paused = 1;
  Shell.Recording = 1;
  ConsoleMemory[0x10] = 0x42;
  // An empty answer stands for a cancelled dialog.
  fakes_.dialogs.answers = {""};
  OpenFileDialog();
  ASSERT_EQ(fakes_.dialogs.requests.size(), 1u);
  EXPECT_FALSE(fakes_.dialogs.requests[0].save);
  EXPECT_EQ(fakes_.dialogs.requests[0].title, "Load File: Enter file name");
  EXPECT_EQ(fakes_.dialogs.requests[0].filters,
            "(*.BIN)(*.SNA)(*.REC)(*.ASM)(*.UDG)(*.OBJ):bin,sna,rec,asm,udg,obj,eap;"
            "(*.BIN) ROM Image Files:bin;(*.SNA) Snap Shots:sna;(*.REC) Movie Recording:rec;"
            "(*.ASM) Assembler Pelto compatible:asm;(*.UDG) Sprites:udg;"
            "(*.OBJ) Compiler Source Code:obj;(*.*) All files:*.*");
  EXPECT_EQ(Shell.Paused, 1);
  EXPECT_EQ(Shell.Recording, 1);
  EXPECT_EQ(ConsoleMemory[0x10], 0x42);
  // One frame is shown even though the dialog was cancelled.
  EXPECT_EQ(fakes_.display.flips, 1);

  WriteBytes(dir_ / "g.bin", CountingProgram(4096));
  fakes_.dialogs.answers = {(dir_ / "g.bin").string()};
  OpenFileDialog();
  // Choosing a file ends both the pause and the recording, which the cancelled dialog had left
  // alone.
  EXPECT_EQ(Shell.Paused, 0);
  EXPECT_EQ(Shell.Recording, 0);
  EXPECT_EQ(Shell.RomSize, 4096);
  EXPECT_EQ(ConsoleMemory[0], 0x04);
}

}  // namespace
}  // namespace spine
