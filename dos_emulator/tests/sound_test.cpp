// AdLib detection, instrument and per-frame register writes, on the fake
// machine's OPL2 ports.
#include "fixture.h"

namespace pmemu::testing {
namespace {

class PmemuSoundTest : public PmemuTest {
 protected:
  void SetUp() override {
    PmemuTest::SetUp();
    ResetMachineState();
    g.emu.ADLIBPORT = 0x388;
  }
  // (register, value) pairs written to the card since the last ClearWrites.
  std::vector<std::pair<int, int>> Registers() const {
    std::vector<std::pair<int, int>> out;
    int index = -1;
    for (const auto& w : machine.Writes()) {
      if (w.port == 0x388) index = w.value;
      if (w.port == 0x389) out.push_back({index, w.value});
    }
    return out;
  }
};

TEST_F(PmemuSoundTest, DetectionFindsTheCardAndLoadsTheInstrument) {
  InitSound();
  EXPECT_TRUE(g.card_present);
  std::vector<std::pair<int, int>> expected = {
      {0x01, 0x00}, {0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF}, {0x04, 0x21},
      {0x04, 0x60}, {0x04, 0x80}, {0x08, 0x00}, {0xBD, 0x00}, {0x20, 0x23},
      {0x23, 0x21}, {0x40, 0x1E}, {0x43, 0x00}, {0x60, 0xFF}, {0x63, 0xFF},
      {0x80, 0x08}, {0x83, 0x08}, {0xE0, 0x00}, {0xE3, 0x00}, {0xC0, 0x0A},
      {0x43, 63}};  // carrier silent
  EXPECT_EQ(Registers(), expected);
  EXPECT_EQ(machine.Opl().regs[0x20], 0x23);
}

TEST_F(PmemuSoundTest, NoCardMeansNoFurtherWrites) {
  g.emu.ADLIBPORT = 0x220;  // nothing answers there
  InitSound();
  EXPECT_FALSE(g.card_present);
  size_t after_detection = machine.Writes().size();
  EXPECT_EQ(after_detection, 6u);  // three register writes, then the status test failed
  g.memory[0x18FD] = 0x40;
  g.memory[0x18FE] = 0x0F;
  UpdateSound();
  SilenceSound();
  EXPECT_EQ(machine.Writes().size(), after_detection);
}

TEST_F(PmemuSoundTest, PortZeroIsNoCard) {
  g.emu.ADLIBPORT = 0;  // no configuration file
  InitSound();
  UpdateSound();
  EXPECT_FALSE(g.card_present);
  EXPECT_TRUE(machine.Writes().empty());
}

TEST_F(PmemuSoundTest, SoundRegistersToCardRegisters) {
  InitSound();
  struct Case { uint8_t pitch, sound; int a0, b0, attenuation; };
  const Case cases[] = {
      {0x40, 0x0B, 0x0C, 0x35, 8},    // F-number 268, block 5, volume 11
      {0x40, 0x03, 0x0C, 0x35, 63},   // below 4: silent
      {0x40, 0x04, 0x0C, 0x35, 22},
      {0x00, 0x0F, 0xE4, 0x38, 63},   // pitch 0: silent
      {0x40, 0xF7, 0x0C, 0x35, 16},   // only the low four bits
      {0xFF, 0xFF, 0xF0, 0x30, 0},
  };
  for (const Case& c : cases) {
    machine.ClearWrites();
    g.memory[0x18FD] = c.pitch;
    g.memory[0x18FE] = c.sound;
    UpdateSound();
    std::vector<std::pair<int, int>> expected = {{0xA0, c.a0}, {0xB0, c.b0}, {0x43, c.attenuation}};
    EXPECT_EQ(Registers(), expected) << int(c.pitch) << " " << int(c.sound);
    machine.ClearWrites();
    UpdateSound();  // unchanged: nothing written
    EXPECT_TRUE(machine.Writes().empty());
  }
}

TEST_F(PmemuSoundTest, FirstFrameAfterResetPlaysPitch255) {
  InitSound();
  machine.ClearWrites();
  UpdateSound();  // $18FD and $18FE hold $FF, the last values 0
  std::vector<std::pair<int, int>> expected = {{0xA0, 0xF0}, {0xB0, 0x30}, {0x43, 0}};
  EXPECT_EQ(Registers(), expected);
  SilenceSound();
  EXPECT_EQ(Registers().back(), (std::pair<int, int>{0x43, 63}));
}

TEST_F(PmemuSoundTest, PitchTableRows) {
  struct Row { int pitch, a0, b0; };
  const Row rows[] = {{0, 0xE4, 0x38},   {1, 0xE1, 0x38},   {23, 0xB6, 0x38}, {24, 0x68, 0x35},
                      {64, 0x0C, 0x35},  {100, 0xD9, 0x34}, {138, 0xB5, 0x34}, {139, 0x69, 0x31},
                      {200, 0x1E, 0x31}, {254, 0xF1, 0x30}, {255, 0xF0, 0x30}};
  for (const Row& r : rows) {
    EXPECT_EQ(PitchTable(r.pitch).a0, r.a0) << r.pitch;
    EXPECT_EQ(PitchTable(r.pitch).b0, r.b0) << r.pitch;
  }
  // The tone falls steadily with the pitch value, as 1 / (pitch + 91.4).
  double last = 1e9;
  for (int p = 0; p < 256; ++p) {
    int fnum = PitchTable(p).a0 | ((PitchTable(p).b0 & 3) << 8);
    int block = (PitchTable(p).b0 >> 2) & 7;
    double hz = fnum * 49716.0 / (1 << (20 - block));
    EXPECT_LE(hz, last) << p;
    EXPECT_NEAR(hz * (p + 91.4), 63115.0, 63115.0 * 0.003) << p;
    EXPECT_TRUE(PitchTable(p).b0 & 0x20);  // keyed on
    last = hz;
  }
}

}  // namespace
}  // namespace pmemu::testing
