// Keyboard interrupt, key state table and the console input registers.
#include "fixture.h"

namespace pmemu::testing {
namespace {

// Shared by the tests below: a key reaches the program as a scan code through the installed
// interrupt handler, and the tests then check the key table, the console registers or the
// listed-key wait.
class PmemuInputTest : public PmemuTest {
 protected:
  void SetUp() override {
    // Must come first, as it resets the globals and selects the fake machine that the handler is
    // then installed on.
    PmemuTest::SetUp();
    InstallKeyboardHandler();
  }
};

TEST_F(PmemuInputTest, InterruptKeepsTheKeyTable) {
  machine.Press(scan::W);
  EXPECT_EQ(g.KeyStateTable[scan::W], 0x80);
  machine.Release(scan::W);
  EXPECT_EQ(g.KeyStateTable[scan::W], 0x00);
  // One end of interrupt for the press and one for the release.
  EXPECT_EQ(machine.EndOfInterrupts(), 2);
  // Grey keys: the E0 prefix only clears entry $60.
  g.KeyStateTable[0x60] = 0x80;
  // $E0 has bit 7 set like a release code, and $E0 & $7F = $60, which is why that entry is
  // cleared.
  machine.Press(0xE0);
  machine.Press(scan::Up);
  EXPECT_EQ(g.KeyStateTable[0x60], 0);
  EXPECT_EQ(g.KeyStateTable[scan::Up], 0x80);
}

TEST_F(PmemuInputTest, InstallAndRestoreTheVector) {
  RestoreKeyboardHandler();
  EXPECT_EQ(machine.GetKeyboardVector(), nullptr);
  machine.Press(scan::A);
  EXPECT_EQ(g.KeyStateTable[scan::A], 0);
}

TEST_F(PmemuInputTest, KeypadBits) {
  struct Case { std::vector<uint8_t> keys; uint8_t r1900, r1901, r1902; };
  const Case cases[] = {
      {{scan::W, scan::S}, 0, 0x06, 0},
      {{scan::Space, scan::D2}, 0, 0x08, 0},
      {{scan::D1, scan::Q, scan::A, scan::Z}, 0x0F, 0, 0},
      {{scan::D3, scan::E, scan::D, scan::C}, 0, 0, 0x0F},
      {{scan::X}, 0, 0x01, 0},
      {{scan::B}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (uint8_t k : c.keys) machine.Press(k);
    // Filled with $FF so that an expected 0 can only come from a write by UpdateControls.
    std::fill(g.memory + 0x1900, g.memory + 0x1910, 0xFF);
    UpdateControls();
    EXPECT_EQ(g.memory[0x1900], c.r1900);
    EXPECT_EQ(g.memory[0x1901], c.r1901);
    EXPECT_EQ(g.memory[0x1902], c.r1902);
    // $1905 has to repeat $1901.
    EXPECT_EQ(g.memory[0x1905], c.r1901);
    EXPECT_EQ(g.memory[0x1904], 0);
    EXPECT_EQ(g.memory[0x1906], 0);
    EXPECT_EQ(g.memory[0x190F], 0);
    for (uint8_t k : c.keys) machine.Release(k);
  }
}

TEST_F(PmemuInputTest, ButtonsPulseOncePerPress) {
  machine.Press(scan::F1);
  UpdateControls();
  EXPECT_EQ(g.memory[0x1908], 0x01);
  // F1 stays down here, so the bit must not come back until a release and a new press.
  for (int i = 0; i < 5; ++i) {
    UpdateControls();
    EXPECT_EQ(g.memory[0x1908], 0x00);
  }
  machine.Release(scan::F1);
  UpdateControls();
  EXPECT_EQ(g.memory[0x1908], 0x00);
  machine.Press(scan::F1);
  machine.Press(scan::F3);
  UpdateControls();
  // Two presses before one update share the byte: F1 gives $01 and F3 $04.
  EXPECT_EQ(g.memory[0x1908], 0x05);
}

TEST_F(PmemuInputTest, PotsAlternateBetweenAxes) {
  struct Case { std::vector<uint8_t> keys; uint8_t even, odd; };
  // $70 is the rest value. Even frames take Left/Right and odd frames Up/Down; with both keys of
  // an axis held, $F0 wins over $10.
  const Case cases[] = {
      {{}, 0x70, 0x70},
      {{scan::Left, scan::Right}, 0xF0, 0x70},
      {{scan::Left}, 0x10, 0x70},
      {{scan::Up}, 0x70, 0x10},
      {{scan::Up, scan::Down}, 0x70, 0xF0},
  };
  for (const Case& c : cases) {
    for (uint8_t k : c.keys) machine.Press(k);
    g.emu.frame_counter = 10;
    UpdateControls();
    EXPECT_EQ(g.memory[0x19FF], c.even);
    EXPECT_EQ(g.memory[0x19FE], c.even);
    g.emu.frame_counter = 11;
    UpdateControls();
    EXPECT_EQ(g.memory[0x19FF], c.odd);
    EXPECT_EQ(g.memory[0x19FE], c.odd);
    for (uint8_t k : c.keys) machine.Release(k);
  }
}

TEST_F(PmemuInputTest, WaitForListedKeyTakesTheRelease) {
  // The 0 ends the list; results are indexes into it, so B gives 1, and $FF means none is held.
  static const uint8_t list[] = {scan::A, scan::B, 0};
  EXPECT_EQ(FindPressedListedKey(list), 0xFF);
  machine.Press(scan::B);
  EXPECT_EQ(FindPressedListedKey(list), 1);
  // B is held when the wait starts: it must be released first, then A is
  // pressed and released.
  int step = 0;
  machine.on_idle = [&](dos::FakeMachine& m) {
    switch (step++) {
      case 0: m.Release(scan::B); break;
      case 2: m.Press(scan::C); break;   // not listed
      case 3: m.Press(scan::A); break;
      case 5: m.Release(scan::A); break;
      default: break;
    }
  };
  EXPECT_EQ(WaitForListedKey(list), 0);
  // The release of A comes at step 5, so a count of 6 or more shows that the wait did not return
  // on the press.
  EXPECT_GE(step, 6);
}

TEST_F(PmemuInputTest, WaitForListedKeyTakesATapBetweenTwoLooks) {
  static const uint8_t list[] = {scan::A, scan::B, 0};
  // A press from before the wait does not count.
  machine.Press(scan::A);
  machine.Release(scan::A);
  int step = 0;
  machine.on_idle = [&](dos::FakeMachine& m) {
    if (step++ != 1) return;
    // Ctrl+B pressed and released while the program does not look.
    m.Press(scan::Ctrl);
    // B is already up when the callback returns, so a look at the key table alone would miss this
    // tap.
    m.Press(scan::B);
    m.Release(scan::B);
    m.Release(scan::Ctrl);
  };
  EXPECT_EQ(WaitForListedKey(list), 1);
  // Ctrl is up again too, so its state must be kept from the time of the tap.
  EXPECT_TRUE(g.listed_key_with_ctrl);
  step = 0;
  machine.on_idle = [&](dos::FakeMachine& m) {
    if (step++ == 0) m.Press(scan::A);
    else m.Release(scan::A);
  };
  EXPECT_EQ(WaitForListedKey(list), 0);
  EXPECT_FALSE(g.listed_key_with_ctrl);
}

}  // namespace
}  // namespace pmemu::testing
