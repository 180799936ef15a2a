// ROM -> F11 source -> assembler: a ROM image loaded from a file, exported and
// the export opened again writes an image with the ROM's own bytes. Random
// images of every shipped size, every opcode with every operand form, the
// suite's example ROMs and morva's library images; and a program the
// assembler placed, exported and assembled again.
#include <filesystem>
#include <random>

#include "early_emulator/assembler.h"
#include "early_emulator/rom_export.h"
#include "fixture.h"

namespace {

using Image = std::vector<uint8_t>;

class VarnossRoundTripTest : public VarnossTest {
 protected:
  // Opens `rom` as a file, exports it with F11's writer, opens the export and
  // compares the image the assembler wrote beside it.
  void RoundTrip(const Image& rom, const std::string& name) {
    SCOPED_TRACE(name);
    WriteBytes(Path("rom.bin"), rom);
    LoadFile(Path("rom.bin"));
    ExpectExportAssemblesTo(rom);
  }

  void ExpectExportAssemblesTo(const Image& expected) {
    std::filesystem::remove(Path("export.bin"));
    fakes.dialogs.answers = {Path("export.asm")};
    ExportRomAsm();
    LoadFile(Path("export.asm"));
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    fakes.dialogs.messages.clear();
    const Image back = ReadBytes(Path("export.bin"));
    ASSERT_EQ(back.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      if (back[k] != expected[k]) {
        char where[64];
        std::snprintf(where, sizeof where, "offset $%04zX is $%02X, expected $%02X", k, back[k],
                      expected[k]);
        ADD_FAILURE() << where;
        return;
      }
  }

  static std::vector<std::filesystem::path> RomsIn(const std::string& folder) {
    std::vector<std::filesystem::path> roms;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.path().extension() == ".bin") roms.push_back(entry.path());
    std::sort(roms.begin(), roms.end());
    return roms;
  }
};

TEST_F(VarnossRoundTripTest, RandomImages) {
  std::mt19937 random(20240611);
  for (size_t size : {2u, 3u, 0x800u, 0x1000u, 0x1001u, 0x1802u, 0x2000u, 0x3000u, 0x4000u}) {
    Image rom(size);
    for (uint8_t& b : rom) b = static_cast<uint8_t>(random());
    RoundTrip(rom, "random " + std::to_string(size));
  }
}

TEST_F(VarnossRoundTripTest, EveryOpcodeAndOperandForm) {
  // Each opcode with operand bytes that set and clear the indirect and index
  // bits, reach both ways and sit on both sides of the block and page ends.
  Image rom;
  for (int op = 0; op < 256; ++op)
    for (int b : {op, 0xFF, 0xFF, op, 0x80, 0x00, op, 0x3F, 0x7F, op, 0x40, 0x01, op, 0x20, 0x10,
                  op, 0xC1, 0x02})
      rom.push_back(static_cast<uint8_t>(b));
  rom.resize(0x4000, 0x1B);   // relative branches back 27 bytes up to the end
  for (size_t at : {0x0FFDu, 0x0FFEu, 0x0FFFu, 0x1FFEu, 0x3FFEu}) rom[at] = 0x1B;
  rom[0x1FFF] = 0x40;
  RoundTrip(rom, "opcodes");
}

TEST_F(VarnossRoundTripTest, ExampleRoms) {
  const auto roms = RomsIn(EXAMPLE_ROMS_DIR);
  ASSERT_FALSE(roms.empty()) << EXAMPLE_ROMS_DIR;
  for (const auto& path : roms) RoundTrip(ReadBytes(path.string()), path.filename().string());
}

TEST_F(VarnossRoundTripTest, LibraryImages) {
  const auto roms = RomsIn(MORVA_ROMS_DIR);
  ASSERT_FALSE(roms.empty()) << MORVA_ROMS_DIR;
  for (const auto& path : roms) RoundTrip(ReadBytes(path.string()), path.filename().string());
}

TEST_F(VarnossRoundTripTest, AssembledProgramLongerThanOneBlock) {
  // The assembler places code linearly; its export reads it from there.
  std::string source = "START:\nLODI,R0 5\n";
  for (int i = 0; i < 1100; ++i) source += "DB 1,2,3,4\n";
  source += "BACK:\nBCTR,UN BACK\nBCTA,UN START\nLODA,R0 *1234H,R1+\n";
  WriteText(Path("prog.asm"), source);
  LoadFile(Path("prog.asm"));
  const Image image = ReadBytes(Path("prog.bin"));
  ASSERT_EQ(image.size(), 2u + 4400u + 2u + 3u + 3u);
  ExpectExportAssemblesTo(image);
}

}  // namespace
