// Snapshot layout, round trips and hostile snapshot files.
#include "shell/snapshot.h"

#include <random>

#include "shell/files.h"
#include "spine_fixture.h"

namespace spine {
namespace {

// Builds one known running game, whose values the layout and round-trip tests then look for in the
// file or in the restored state.
class SpineSnapshotTest : public SpineTest {
 protected:
  // Loads an image as a game would be, then gives it a running state.
  void RunningGame(size_t rom_size) {
    WriteBytes(dir_ / "game.bin", BlockImage(rom_size));
    LoadFile((dir_ / "game.bin").string());
    // Neighbouring values differ throughout, so two swapped registers, or the two bytes of an
    // address in the wrong order, cannot go unnoticed.
    Cpu.R = {1, 2, 3, 4, 5, 6, 7, 8};
    Cpu.IAR = 0x2345;
    Cpu.Page = 1;
    Cpu.PSU = 0x5B;  // Flag set, SP 3
    Cpu.PSL = 0xA5;
    Cpu.RAS = {0x0102, 0x0304, 0x2506, 0x0708, 0x4910, 0x1112, 0x1314, 0x7FFF};
    Shell.SwapControllers = 1;
    Shell.RomIndex = 17;
    // RAM is filled after LoadFile because a load clears it. A step of 7 gives 0, 7, 14 and so on
    // from $1800, and no value repeats within 256 bytes, so a shifted block shows.
    for (int a = 0x1800; a <= 0x1AFF; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a * 7);
  }
};

struct Block {
  int length, address;
};

// Walks the file as a reader would: two bytes of length and two of address, high byte first, then
// the data. For a 4096-byte ROM, 10 00 00 00 at 53 leads to 4153, where 03 00 18 00 announces 768
// bytes for $1800.
std::vector<Block> Blocks(const std::vector<uint8_t>& file) {
  std::vector<Block> blocks;
  size_t pos = kSnapshotHeaderSize;
  // Goes on only while a whole block header is left, so the four reads stay inside the file.
  while (pos + 4 <= file.size()) {
    const int length = file[pos] << 8 | file[pos + 1];
    blocks.push_back({length, file[pos + 2] << 8 | file[pos + 3]});
    pos += 4 + static_cast<size_t>(length);
  }
  // Catches both stray bytes after the last block and a length that runs past the end.
  EXPECT_EQ(pos, file.size());
  return blocks;
}

TEST_F(SpineSnapshotTest, HeaderFieldsSitWhereTheLayoutSays) {
  RunningGame(4096);
  const std::vector<uint8_t> f = SnapshotBytes();
  ASSERT_EQ(f.size(), 4925u);
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 5, f.begin() + 13),
            std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(f[13], 0xFF);
  EXPECT_EQ(f[14], 17);
  // The ROM size, 4096 = $1000, takes two bytes with the high one first, like the addresses
  // further on.
  EXPECT_EQ(f[15], 0x10);
  EXPECT_EQ(f[16], 0x00);
  EXPECT_EQ(f[17], 1);
  EXPECT_EQ(f[32], 0x23);
  EXPECT_EQ(f[33], 0x45);
  EXPECT_EQ(f[34], 1);
  EXPECT_EQ(f[35], 0x5B);
  // The eight return addresses fill bytes 37 to 52, two each, which brings the header to 53 bytes.
  EXPECT_EQ(f[36], 0xA5);
  EXPECT_EQ(f[37], 0x01);
  EXPECT_EQ(f[38], 0x02);
  EXPECT_EQ(f[51], 0x7F);
  EXPECT_EQ(f[52], 0xFF);
}

TEST_F(SpineSnapshotTest, BlocksFollowTheRomSize) {
  // Up to 4096 bytes the first block is as long as the ROM. Above that the first two are full,
  // even for 6144. From 8192 on a third holds the size less 8192, which makes it empty for 8192
  // itself. RAM comes last in each case.
  const std::vector<std::pair<size_t, std::vector<Block>>> cases = {
      {0, {{0, 0x0000}, {768, 0x1800}}},
      {2048, {{2048, 0x0000}, {768, 0x1800}}},
      {4096, {{4096, 0x0000}, {768, 0x1800}}},
      {6144, {{4096, 0x0000}, {4096, 0x2000}, {768, 0x1800}}},
      {8192, {{4096, 0x0000}, {4096, 0x2000}, {0, 0x4000}, {768, 0x1800}}},
      {12288, {{4096, 0x0000}, {4096, 0x2000}, {4096, 0x4000}, {768, 0x1800}}},
      {16384, {{4096, 0x0000}, {4096, 0x2000}, {8192, 0x4000}, {768, 0x1800}}},
  };
  for (const auto& [size, want] : cases) {
    SCOPED_TRACE("ROM of " + std::to_string(size) + " bytes");
    if (size == 0) {
      // Loading a file that does not exist leaves a ROM size of 0, which still writes a first
      // block, of length 0.
      LoadFile((dir_ / "none.bin").string());
    } else {
      RunningGame(size);
    }
    const std::vector<Block> got = Blocks(SnapshotBytes());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].length, want[i].length) << "block " << i;
      EXPECT_EQ(got[i].address, want[i].address) << "block " << i;
    }
  }
}

TEST_F(SpineSnapshotTest, RoundTripsRestoreTheGame) {
  for (size_t size : {size_t{4096}, size_t{8192}}) {
    SCOPED_TRACE("ROM of " + std::to_string(size) + " bytes");
    RunningGame(size);
    std::vector<uint8_t> before(ConsoleMemory, ConsoleMemory + 0x8000);
    // Loading 8 K also fills $4000 to $4FFF, but the snapshot's block for $4000 is empty at that
    // size. Those bytes come back as zeros, and the expected copy has to say so.
    if (size == 8192) std::fill(before.begin() + 0x4000, before.begin() + 0x5000, 0);  // no mirror
    const fs::path path = dir_ / "state.sna";
    ASSERT_TRUE(WriteSnapshot(path.string()));
    EXPECT_EQ(fs::file_size(path), size == 4096 ? 4925u : 53u + 4 + 4096 + 4 + 4096 + 4 + 4 + 768);

    // $33 stands for memory from some other game: a byte that is neither restored nor cleared
    // would keep it and fail the comparison at the end.
    std::memset(ConsoleMemory, 0x33, 0x8000);
    Cpu = CpuState{};
    Shell.SwapControllers = 0;
    Shell.RomSize = 0;
    Shell.SpriteView = 1;
    LoadFile(path.string());

    EXPECT_EQ(Cpu.R, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Cpu.IAR, 0x2345);
    EXPECT_EQ(Cpu.Page, 1);
    EXPECT_EQ(Cpu.PSU, 0x5B);
    // Has no byte of its own in the header; it follows from PSU, where $5B has bit $40 set.
    EXPECT_EQ(Cpu.FlagOut, 1);
    EXPECT_EQ(Cpu.PSL, 0xA5);
    EXPECT_EQ(Cpu.RAS, (std::array<int, 8>{0x0102, 0x0304, 0x2506, 0x0708, 0x4910, 0x1112,
                                            0x1314, 0x7FFF}));
    EXPECT_EQ(Shell.RomSize, static_cast<int>(size));
    EXPECT_EQ(Shell.RomIndex, 17);
    EXPECT_EQ(Shell.SwapControllers, 1);
    EXPECT_EQ(Shell.SpriteView, 0);
    EXPECT_EQ(Cpu.CycleAccumulator, 0.0f);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ConsoleMemory));
  }
}

TEST_F(SpineSnapshotTest, FillerBytesDoNotMatter) {
  RunningGame(4096);
  std::vector<uint8_t> f = SnapshotBytes();
  // The first restore sets the reference, so that both sides of the comparison have gone through
  // the same code.
  RestoreSnapshot(f.data(), f.size());
  const CpuState a = Cpu;
  const std::vector<uint8_t> mem_a(ConsoleMemory, ConsoleMemory + 0x10001);
  // Bytes 0 to 4 and 18 to 31 carry no field, so changing them must leave the restored state as it
  // was.
  for (int i : {0, 1, 2, 3, 4}) f[i] = 0xC3;
  for (int i = 18; i < 32; ++i) f[i] = static_cast<uint8_t>(i * 13);
  RestoreSnapshot(f.data(), f.size());
  EXPECT_EQ(Cpu.IAR, a.IAR);
  EXPECT_EQ(Cpu.RAS, a.RAS);
  EXPECT_TRUE(std::equal(mem_a.begin(), mem_a.end(), ConsoleMemory));
}

TEST_F(SpineSnapshotTest, HostileHeadersAreMaskedAndClamped) {
  // The fill also makes the marker at byte 13 valid, so the remaining fields are really taken
  // over. Each is cut to its range: $FFFF becomes $7FFF for an address and $4000 for the ROM size,
  // and page $FF becomes 3.
  std::vector<uint8_t> f(kSnapshotHeaderSize, 0xFF);  // every field at its top value
  RestoreSnapshot(f.data(), f.size());
  EXPECT_EQ(Shell.RomSize, 0x4000);
  EXPECT_EQ(Shell.RomIndex, 0);          // no library entry 255
  EXPECT_EQ(Shell.SwapControllers, 1);
  EXPECT_EQ(Cpu.IAR, 0x7FFF);
  EXPECT_EQ(Cpu.Page, 3);
  for (int entry : Cpu.RAS) EXPECT_EQ(entry, 0x7FFF);
  for (int r : Cpu.R) EXPECT_EQ(r, 0xFF);
}

TEST_F(SpineSnapshotTest, AWrongMarkerLoadsOnlyTheRegisters) {
  RunningGame(4096);
  std::vector<uint8_t> f = SnapshotBytes();
  f[13] = 0xFE;
  // A changed byte in RAM shows that refusing the file clears memory instead of leaving the old
  // game in it.
  ConsoleMemory[0x1800] = 0x11;
  RestoreSnapshot(f.data(), f.size());
  // The registers sit at bytes 5 to 12, before the marker, and so are already loaded when it is
  // found to be wrong.
  EXPECT_EQ(Cpu.R[0], 1);
  EXPECT_EQ(Cpu.IAR, 0);
  EXPECT_EQ(Shell.RomSize, 0);
  for (int a = 0; a < 0x8000; ++a) ASSERT_EQ(ConsoleMemory[a], 0) << a;
}

TEST_F(SpineSnapshotTest, TruncatedFilesStopCleanly) {
  RunningGame(4096);
  const std::vector<uint8_t> full = SnapshotBytes();
  // The lengths end on both sides of each boundary: the marker at 13, the header's end at 53, the
  // first block's data at 57. A cut at 1000 leaves 943 ROM bytes.
  for (size_t cut : {size_t{0}, size_t{4}, size_t{12}, size_t{13}, size_t{40}, size_t{52},
                     size_t{53}, size_t{55}, size_t{57}, size_t{1000}, full.size() - 1}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteBytes(dir_ / "cut.sna", std::vector<uint8_t>(full.begin(), full.begin() + cut));
    ReadSnapshot((dir_ / "cut.sna").string());
    // The header counts as a whole: a cut at 40 still holds both bytes of IAR, yet neither it nor
    // the ROM size is taken.
    if (cut < kSnapshotHeaderSize) {
      EXPECT_EQ(Cpu.IAR, 0);
      EXPECT_EQ(Shell.RomSize, 0);
    } else {
      EXPECT_EQ(Cpu.IAR, 0x2345);
      // Bytes of the first block up to the cut are in; the rest stays clear.
      const size_t in_block = cut > 57 ? cut - 57 : 0;
      for (size_t a = 0; a < 4096; ++a)
        ASSERT_EQ(ConsoleMemory[a], a < in_block ? full[57 + a] : 0) << a;
    }
  }
}

TEST_F(SpineSnapshotTest, RefusedOrPartlyReadFilesAreNamedInTheLog) {
  RunningGame(4096);
  const std::vector<uint8_t> full = SnapshotBytes();
  std::vector<uint8_t> bad_marker = full, trailing = full;
  bad_marker[13] = 0xFE;
  // Two bytes are too few for a block header, so all blocks load and the leftover is still
  // reported.
  trailing.insert(trailing.end(), {0x00, 0x10});
  const auto cut = [&](size_t n) { return std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(n)); };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string log;  // followed by the path; empty: no "ERR:" line
  } cases[] = {
      {"whole", full, ""},
      {"wrong marker", bad_marker, "ERR:Not a snapshot file "},
      {"shorter than the marker", cut(12), "ERR:Not a snapshot file "},
      {"header cut short", cut(40), "ERR:Snapshot read in part "},
      {"block cut short", cut(1000), "ERR:Snapshot read in part "},
      {"bytes after the last block", trailing, "ERR:Snapshot read in part "},
      {"missing", {}, "ERR:Cannot read file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / "t.sna";
    // The file of the case before must go, or the "missing" case would find one.
    fs::remove(path);
    if (std::string(c.name) != "missing") WriteBytes(path, c.bytes);
    ReadSnapshot(path.string());
    std::vector<std::string> errors;
    // Searches the whole log, so an error left over from an earlier case would also raise the
    // count.
    for (int i = 0; i < LogLines.Count; ++i)
      if (LogLines.Lines[static_cast<size_t>(i)].rfind("ERR:", 0) == 0)
        errors.push_back(LogLines.Lines[static_cast<size_t>(i)]);
    if (c.log.empty()) {
      // The message is built only when the check fails, so front() is not called on an empty list.
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].rfind(c.log + path.string(), 0), 0u) << errors[0];
    }
  }
}

TEST_F(SpineSnapshotTest, BlocksNeverWriteOutsideConsoleMemory) {
  std::vector<uint8_t> f(kSnapshotHeaderSize, 0);
  // Without the marker the reader would stop after the registers and reach no block at all.
  f[13] = 0xFF;
  // A block at $7FFF of 65,535 bytes: $7FFF-$FFFF are written, the rest skipped.
  f.insert(f.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  // Of these 65,535 bytes, 32,769 fit from $7FFF up to $FFFF. The other 32,766 still have to be
  // stepped over to find the next block.
  f.insert(f.end(), 0xFFFF, 0xAB);
  // And a block whose address has the top bit set lands below $8000.
  f.insert(f.end(), {0x00, 0x02, 0x98, 0x00, 0x12, 0x34});
  ConsoleMemory[0x10000] = 0x5A;  // the buffer's last byte
  RestoreSnapshot(f.data(), f.size());
  EXPECT_EQ(ConsoleMemory[0x7FFE], 0);
  EXPECT_EQ(ConsoleMemory[0x7FFF], 0xAB);
  EXPECT_EQ(ConsoleMemory[0xFFFF], 0xAB);
  EXPECT_EQ(ConsoleMemory[0x10000], 0x5A);
  // $9800 & $7FFF = $1800. The values arriving here also prove that the long block was skipped to
  // its exact end.
  EXPECT_EQ(ConsoleMemory[0x1800], 0x12);
  EXPECT_EQ(ConsoleMemory[0x1801], 0x34);
}

TEST_F(SpineSnapshotTest, RandomGarbageIsHarmless) {
  // A fixed seed repeats the same 300 files on each run, so a failure can be reproduced.
  std::mt19937 rng(20240115);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> f(rng() % 400);
    for (auto& b : f) b = static_cast<uint8_t>(rng());
    // By chance the marker would fit only once in 256 files. Setting it in odd rounds sends about
    // half of them on to the fields behind it; the size test keeps index 13 inside the file.
    if (f.size() > 13 && (round & 1)) f[13] = 0xFF;
    RestoreSnapshot(f.data(), f.size());
    ASSERT_LE(Cpu.IAR, 0x7FFF);
    ASSERT_LE(Cpu.Page, 3);
    ASSERT_LE(Shell.RomSize, 0x4000);
    ASSERT_LE(Shell.RomIndex, 53);
    for (int entry : Cpu.RAS) ASSERT_LE(entry, 0x7FFF);
  }
}

TEST_F(SpineSnapshotTest, SaveDialogAppendsTheExtensionWhenMissing) {
  EXPECT_EQ(SnapshotName("game"), "game.sna");
  EXPECT_EQ(SnapshotName("GAME.SNA"), "GAME.SNA");
  EXPECT_EQ(SnapshotName("x.Sna"), "x.Sna");
  // Only a dot followed by sna, in any letter case, counts as the extension; a file called just
  // sna, or one with another ending, has .sna added.
  EXPECT_EQ(SnapshotName("sna"), "sna.sna");
  EXPECT_EQ(SnapshotName("a.bin"), "a.bin.sna");

  RunningGame(4096);
  fakes_.dialogs.answers = {(dir_ / "saved").string()};
  SaveSnapshotDialog();
  ASSERT_EQ(fakes_.dialogs.requests.size(), 1u);
  EXPECT_TRUE(fakes_.dialogs.requests[0].save);
  EXPECT_EQ(fakes_.dialogs.requests[0].title, "Save Snapshot: Enter file name");
  EXPECT_EQ(fakes_.dialogs.requests[0].filters, "(*.SNA) Snap Shots:sna");
  EXPECT_EQ(fs::file_size(dir_ / "saved.sna"), 4925u);

  fakes_.dialogs.answers = {""};
  SaveSnapshotDialog();  // cancelled: nothing written
  // The two entries are game.bin from RunningGame and saved.sna from the first dialog.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace spine
