// The early snapshot layout: what the writer puts where, the round trip, and
// files that are short, garbled or point outside memory.
#include "early_emulator/snapshot.h"
#include "fixture.h"
#include "shell/video.h"

namespace {

class VarnossSnapshotTest : public VarnossTest {
 protected:
  // Gives neighbouring fields different values, so that a swapped or shifted byte shows up. RAS[i]
  // holds i in its high byte and 7 in its low one, and the memory pattern takes 256 different
  // values before it repeats.
  void SetState() {
    for (int i = 0; i < 7; ++i) Cpu.R[static_cast<size_t>(i)] = 0x10 + i;
    Cpu.IAR = 0x1234;
    Cpu.Page = 0;
    Cpu.PSU = 0x5A;
    Cpu.PSL = 0xC3;
    for (int i = 0; i < 8; ++i) Cpu.RAS[static_cast<size_t>(i)] = 0x100 * i + 7;
    for (int a = 0; a < 0x2000; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a * 7);
  }
};

TEST_F(VarnossSnapshotTest, WriterLayout) {
  SetState();
  ASSERT_TRUE(WriteVarnossSnapshot(Path("game")));   // ".sna" appended
  const auto bytes = ReadBytes(Path("game.sna"));
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kVarnossSnapshotSize));
  EXPECT_EQ(bytes[1], 0x11);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[9], 0xFE);
  for (int i = 10; i < 24; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0xFF) << i;
  // Words are stored high byte first: IAR $1234 gives $12, then $34.
  EXPECT_EQ(bytes[24], 0x12);
  EXPECT_EQ(bytes[25], 0x34);
  EXPECT_EQ(bytes[27], 0x5A);
  EXPECT_EQ(bytes[28], 0xC3);
  // The return stack starts at byte 29 with two bytes an entry, so RAS[3] = $0307 lies at 35 and
  // 36. Eight entries end at byte 44, and the memory block's length follows at 45.
  EXPECT_EQ(bytes[29 + 2 * 3], 0x03);      // RAS[3] high
  EXPECT_EQ(bytes[29 + 2 * 3 + 1], 0x07);
  EXPECT_EQ(bytes[45], 0x20);              // block length $2000
  EXPECT_EQ(bytes[46], 0x00);
  EXPECT_EQ(bytes[47], 0x00);              // block address $0000
  EXPECT_EQ(bytes[48], 0x00);
  // Block data starts at byte 49, after two bytes of length and two of address. The expected value
  // is the low byte of $1801 * 7 = $A807, which is $07.
  EXPECT_EQ(bytes[49 + 0x1801], static_cast<uint8_t>(0x1801 * 7));
  // An extension in capitals is accepted as it is, with nothing appended.
  ASSERT_TRUE(WriteVarnossSnapshot(Path("keep.SNA")));
  EXPECT_TRUE(std::filesystem::exists(Path("keep.SNA")));
}

TEST_F(VarnossSnapshotTest, RoundTripRestoresStateAndCountsRomSize) {
  SetState();
  // The saved PSU, $5A, has the flag bit $40 set, yet FlagOut is expected to be 0 after reading:
  // the reader does not derive the output from PSU.
  Cpu.FlagOut = 1;
  const CpuState saved = Cpu;
  ASSERT_TRUE(WriteVarnossSnapshot(Path("s.sna")));
  Cpu = CpuState{};
  Cpu.Variant = CoreVariant::Early;
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  // Filled with a value other than 0 to show that reading a snapshot clears old collision data.
  CollisionBuffer.fill(9);
  Shell.Paused = 1;
  ASSERT_TRUE(ReadVarnossSnapshot(Path("s.sna")));
  EXPECT_EQ(Cpu.R, saved.R);
  EXPECT_EQ(Cpu.IAR, saved.IAR);
  EXPECT_EQ(Cpu.PSU, saved.PSU);
  EXPECT_EQ(Cpu.PSL, saved.PSL);
  EXPECT_EQ(Cpu.RAS, saved.RAS);
  EXPECT_EQ(Cpu.FlagOut, 0);             // until the program next stores PSU
  EXPECT_EQ(Shell.Paused, 0);
  EXPECT_EQ(Shell.RomSize, 0x2000);
  EXPECT_EQ(ConsoleMemory[0x1FFF], static_cast<uint8_t>(0x1FFF * 7));
  EXPECT_EQ(CollisionBuffer[5], 0);
}

TEST_F(VarnossSnapshotTest, HostileFiles) {
  // 45 bytes reach exactly to the end of the return stack, so each case below can add its own
  // memory block, or part of one.
  std::vector<uint8_t> header(45, 0);
  header[0] = 0x21;
  header[8] = 0xFF;
  header[9] = 0xFE;
  header[24] = 0x01;   // IAR $0102
  header[25] = 0x02;
  // Expected to come out as page 3, within the range 0 to 3.
  header[26] = 0xFF;   // a page out of range

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool accepted;
    int romSize;
  };
  // Longer than the 45-byte header, so it has to be refused for its contents and not its length.
  std::vector<uint8_t> morvaLike(100, 0);
  morvaLike[13] = 0xFF;
  // Ends at byte 29, the first byte of the return stack.
  std::vector<uint8_t> shortHeader(header.begin(), header.begin() + 30);
  std::vector<uint8_t> cutBlock = header;
  // Announces $1000 bytes for $1800 but carries three. The file is accepted, and RomSize counts
  // the three bytes read.
  for (int b : {0x00, 0x10, 0x18, 0x00, 1, 2, 3}) cutBlock.push_back(static_cast<uint8_t>(b));
  std::vector<uint8_t> highBlock = header;
  // Address $FFF0 with 18 data bytes: the first 17 fill $FFF0 to $10000, and the 18th has no place
  // and is dropped.
  for (int b : {0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
    highBlock.push_back(static_cast<uint8_t>(b));
  std::vector<uint8_t> halfBlockHeader = header;
  halfBlockHeader.push_back(0x00);
  const std::vector<Case> cases = {
      {"empty", {}, false, 0},
      {"morva snapshot", morvaLike, false, 0},
      {"header cut inside the return stack", shortHeader, false, 0},
      {"block cut short", cutBlock, true, 3},
      {"block running past the end of memory", highBlock, true, 17},
      {"block header cut", halfBlockHeader, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Marker values are set again for each case, so a result cannot be left over from the one
    // before. Memory is not cleared between cases, which lets the checks after the loop look at
    // what two of them stored.
    Shell.RomSize = 77;
    Cpu.IAR = 0x4444;
    WriteBytes(Path("h.sna"), c.bytes);
    EXPECT_EQ(ReadVarnossSnapshot(Path("h.sna")), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(Cpu.IAR, 0x0102);
      EXPECT_EQ(Cpu.Page, 3);
      EXPECT_EQ(Shell.RomSize, c.romSize);
    } else {
      EXPECT_EQ(Shell.RomSize, 77);   // no memory block taken
    }
  }
  EXPECT_EQ(ConsoleMemory[0x1800], 1);   // from "block cut short"
  EXPECT_EQ(ConsoleMemory[0x10000], 17); // the last byte that fits
  EXPECT_FALSE(ReadVarnossSnapshot(Path("missing.sna")));
}

// A ROM whose main loop sits at file offset `at` (console address `loop`)
// and calls a routine in the first block, which stores $5A in $1800.
std::vector<uint8_t> LoopAt(size_t size, size_t at, int loop) {
  // `loop` must be below $8000, as the top bit of an absolute branch operand means indirection.
  // `at` must lie past the routine, which ends at $0015, and leave six bytes before `size`.
  std::vector<uint8_t> rom(size, 0);
  auto put = [&rom](size_t to, std::initializer_list<int> bytes) {
    for (int b : bytes) rom[to++] = static_cast<uint8_t>(b);
  };
  put(0x0000, {0x1F, loop >> 8, loop & 0xFF});                        // BCTA,UN loop
  put(0x0010, {0x04, 0x5A, 0xCC, 0x18, 0x00, 0x17});                  // LODI,R0 $5A; STRA,R0 $1800; RETC,UN
  // The call is repeated on every pass, so $1800 gets its value again even if it is cleared while
  // the loop is running.
  put(at, {0x3F, 0x00, 0x10, 0x1F, loop >> 8, loop & 0xFF});          // BSTA,UN $0010; BCTA,UN loop
  return rom;
}

TEST_F(VarnossSnapshotTest, RomsOfEverySizeResume) {
  ASSERT_TRUE(SetWindowMode(8));
  struct Case {
    size_t size;
    size_t at;   // the main loop in the last block: file offset, console address
    int loop;
  };
  // Past the first 4 KB, file offset and console address differ: offset $1000 is seen at $2000,
  // and $3000 at $5000. The loop must be placed by the first and branched to by the second.
  for (const Case& c : {Case{0x1000, 0x0F00, 0x0F00}, Case{0x2000, 0x1000, 0x2000},
                        Case{0x4000, 0x3000, 0x5000}}) {
    SCOPED_TRACE(c.size);
    WriteBytes(Path("rom.bin"), LoopAt(c.size, c.at, c.loop));
    LoadFile(Path("rom.bin"));
    for (int f = 0; f < 2; ++f) ASSERT_TRUE(RunVarnossFrame());
    ASSERT_EQ(ConsoleMemory[0x1800], 0x5A);
    // The larger games need a second block, four header bytes and $6000 of data. With the first
    // $2000 that makes $8000 bytes, enough to take in the loop at $5000.
    ASSERT_TRUE(WriteVarnossSnapshot(Path("s.sna")));
    // A 4 KB game keeps the one-block file.
    EXPECT_EQ(ReadBytes(Path("s.sna")).size(), c.size == 0x1000 ? size_t{kVarnossSnapshotSize}
                                                                 : size_t{kVarnossSnapshotSize + 4 + 0x6000});

    // A fresh start: memory cleared, then the snapshot read.
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    ResetConsole();
    ASSERT_TRUE(ReadVarnossSnapshot(Path("s.sna")));
    // The snapshot brought back the old $5A too. Clearing it means that only the resumed program
    // can make the last check pass.
    ConsoleMemory[0x1800] = 0;
    for (int f = 0; f < 2; ++f) ASSERT_TRUE(RunVarnossFrame());
    EXPECT_EQ(ConsoleMemory[0x1800], 0x5A) << "the game did not run on";
  }
}

TEST_F(VarnossSnapshotTest, SaveDialog) {
  // The empty answer cancels the first dialog, so no file may appear until the second, which
  // appends ".sna".
  fakes.dialogs.answers = {"", Path("picked")};
  SaveSnapshotDialog();
  EXPECT_FALSE(std::filesystem::exists(Path("picked.sna")));
  SaveSnapshotDialog();
  EXPECT_TRUE(std::filesystem::exists(Path("picked.sna")));
  ASSERT_EQ(fakes.dialogs.requests.size(), 2u);
  EXPECT_EQ(fakes.dialogs.requests[0].title, "Select file name for save");
  EXPECT_EQ(fakes.dialogs.requests[0].filters, "(*.SNA) Snap Shots:sna");
}

}  // namespace
