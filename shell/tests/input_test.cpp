// Console input: keys, joystick, pulses, auto-fire, swap and pots into the
// registers $1900-$1908 and $19FE-$19FF.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "platform/fake/backends.h"
#include "shell/files.h"
#include "shell/input.h"
#include "shell/recording.h"
#include "shell/state.h"

namespace {

namespace vk = platform::vk;

constexpr int kXMode = 0x40;  // $19F9 bit 6: the pots read X

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.Install();
    fakes.input.ResetState();
    fakes.input.joysticks.clear();
    ResetShellState();
    ResetInputState();
    ResetRecorderState();  // no recording left named by an earlier test
    FillDefaultKeyMap();
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  }
  // The fakes die with the fixture: leave no backend pointing at them.
  void TearDown() override { platform::Use({}); }


  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) ConsoleInputStep();
  }

  static std::vector<int> Keypads() {
    return std::vector<int>(ConsoleMemory + 0x1900, ConsoleMemory + 0x1908);
  }

  static int Mem(int address) { return ConsoleMemory[address]; }

  platform::fake::FakeBackends fakes;
};

// Every keypad key of both players, alone, sets exactly its register bits.
TEST_F(InputTest, KeyTableToRegisterBits) {
  struct Case {
    int key;
    std::vector<int> keypads;  // expected $1900-$1907
  };
  const Case cases[] = {
      // player A ($1900-$1903)
      {'Z', {1, 0, 0, 0, 0, 0, 0, 0}},
      {'A', {2, 0, 0, 0, 0, 0, 0, 0}},
      {'Q', {4, 0, 0, 0, 0, 0, 0, 0}},
      {'1', {8, 0, 0, 0, 0, 0, 0, 0}},
      {'X', {0, 1, 0, 0, 0, 0, 0, 0}},
      {'S', {0, 2, 0, 0, 0, 0, 0, 0}},
      {'W', {0, 4, 0, 0, 0, 0, 0, 0}},
      {'2', {0, 8, 0, 0, 0, 0, 0, 0}},
      {'C', {0, 0, 1, 0, 0, 0, 0, 0}},
      {'D', {0, 0, 2, 0, 0, 0, 0, 0}},
      {'E', {0, 0, 4, 0, 0, 0, 0, 0}},
      {'3', {0, 0, 8, 0, 0, 0, 0, 0}},
      {'V', {0, 0, 0, 1, 0, 4, 0, 0}},  // extra key 1, and the fire of set 2
      {'F', {0, 0, 0, 2, 0, 0, 0, 0}},
      {'R', {0, 0, 0, 4, 0, 0, 0, 0}},
      {'4', {0, 0, 0, 8, 0, 0, 0, 0}},
      {vk::MButton, {0, 0, 0, 0, 0, 4, 0, 0}},  // fires the other keypad only
      // player B ($1904-$1907)
      {vk::Numpad0 + 1, {0, 0, 0, 0, 1, 0, 0, 0}},
      {vk::Numpad0 + 4, {0, 0, 0, 0, 2, 0, 0, 0}},
      {vk::Numpad0 + 7, {0, 0, 0, 0, 4, 0, 0, 0}},
      {vk::Numpad0 + 2, {0, 0, 0, 0, 0, 1, 0, 0}},
      {vk::Numpad0 + 5, {0, 0, 0, 0, 0, 2, 0, 0}},
      {vk::Numpad0 + 8, {0, 0, 0, 0, 0, 4, 0, 0}},
      {vk::Multiply, {0, 0, 0, 0, 0, 8, 0, 0}},
      {vk::Numpad0 + 3, {0, 0, 0, 0, 0, 0, 1, 0}},
      {vk::Numpad0 + 6, {0, 0, 0, 0, 0, 0, 2, 0}},
      {vk::Numpad0 + 9, {0, 0, 0, 0, 0, 0, 4, 0}},
      {vk::Subtract, {0, 0, 0, 0, 0, 0, 8, 0}},
      {vk::Numpad0, {0, 4, 0, 0, 0, 0, 0, 1}},  // extra key 1, and the fire of set 1
      {vk::Decimal, {0, 0, 0, 0, 0, 0, 0, 2}},
      {vk::Return, {0, 0, 0, 0, 0, 0, 0, 4}},
      {vk::Add, {0, 0, 0, 0, 0, 0, 0, 8}},
      {vk::Space, {0, 4, 0, 0, 0, 0, 0, 0}},
      // direction keys and keys outside the map touch no keypad bit
      {'I', {0, 0, 0, 0, 0, 0, 0, 0}},
      {vk::Left, {0, 0, 0, 0, 0, 0, 0, 0}},
      {'G', {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key $" << std::hex << c.key);
    fakes.input.ResetState();
    fakes.input.Press(c.key);
    std::memset(ConsoleMemory + 0x1900, 0xFF, 9);  // rewritten whatever was there
    Step();
    EXPECT_EQ(Keypads(), c.keypads);
    EXPECT_EQ(Mem(0x1908), 0);
  }
}

TEST_F(InputTest, PlayerBHasNoBottomLeftKey) {
  EXPECT_EQ(KeyMap[1][10], 0);
  fakes.input.FeedKey(0, true);  // code 0 is never a key
  Step();
  EXPECT_EQ(Keypads(), std::vector<int>(8, 0));
}

TEST_F(InputTest, DigitalPotsFollowDirectionKeys) {
  struct Case {
    std::vector<int> keys;
    int colours;     // $19F9
    int pot_fe, pot_ff;
  };
  const Case cases[] = {
      {{}, kXMode, 0x70, 0x70},
      {{}, 0, 0x70, 0x70},
      {{'J'}, kXMode, 0x00, 0x70},            // player A left: set 2 feeds $19FE
      {{'L'}, kXMode, 0xFE, 0x70},
      {{'J'}, 0, 0x70, 0x70},                 // Y mode ignores X
      {{'I'}, 0, 0x00, 0x70},
      {{'K'}, 0, 0xFE, 0x70},
      {{vk::Left}, kXMode, 0x70, 0x00},       // player B: set 1 feeds $19FF
      {{vk::Right}, kXMode, 0x70, 0xFE},
      {{vk::Up}, 0, 0x70, 0x00},
      {{vk::Down}, 0xBF, 0x70, 0xFE},         // only bit 6 counts
      {{'J', 'L'}, kXMode, 0xFE, 0x70},       // towards $FE wins
      {{'J', vk::Down}, 0, 0x70, 0xFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << c.keys.size() << " colours " << c.colours);
    fakes.input.ResetState();
    for (int k : c.keys) fakes.input.Press(k);
    ConsoleMemory[0x19F9] = static_cast<uint8_t>(c.colours);
    Step();
    EXPECT_EQ(Mem(0x19FE), c.pot_fe);
    EXPECT_EQ(Mem(0x19FF), c.pot_ff);
  }
}

TEST_F(InputTest, AnaloguePotsMoveFourAFrameWithinRange) {
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode == 0 ? "per-game flag" : "debugger toggle");
    SetUp();
    (mode == 0 ? Shell.AnaloguePots : ConsoleInput.AnaloguePotsToggle) = 1;
    ConsoleMemory[0x19F9] = kXMode;
    Step();
    EXPECT_EQ(Mem(0x19FE), 0);  // positions start at 0, not centred
    fakes.input.Press('L');
    Step(40);
    EXPECT_EQ(Mem(0x19FE), 0xA0);
    Step(24);
    EXPECT_EQ(Mem(0x19FE), 0xFE);
    Step(10);
    EXPECT_EQ(Mem(0x19FE), 0xFE);
    fakes.input.Release('L');
    Step(5);
    EXPECT_EQ(Mem(0x19FE), 0xFE);  // stays put without a key
    fakes.input.Press('J');
    Step(63);
    EXPECT_EQ(Mem(0x19FE), 2);
    Step(3);
    EXPECT_EQ(Mem(0x19FE), 0);
    fakes.input.Release('J');

    // Each of the four positions is its own: Y of set 2 did not move.
    ConsoleMemory[0x19F9] = 0;
    Step();
    EXPECT_EQ(Mem(0x19FE), 0);
    fakes.input.Press(vk::Down);
    Step(3);
    EXPECT_EQ(Mem(0x19FF), 12);
  }
}

TEST_F(InputTest, AutoFirePulsesOneFrameInSeven) {
  Shell.AutoFire = 1;
  std::vector<int> fired;
  for (int frame = 1; frame <= 21; ++frame) {
    Step();
    const bool first = Mem(0x1901) & 4;
    const bool second = Mem(0x1905) & 4;
    EXPECT_EQ(first, second);
    if (first) fired.push_back(frame);
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 8, 15}));
  EXPECT_EQ(ConsoleInput.LastFrame.Buttons, 0);  // the pulse is not recorded

  Shell.AutoFire = 0;
  Step();
  EXPECT_EQ(ConsoleInput.AutoFirePhase, 0);
  Shell.AutoFire = 1;
  Shell.Playback = 1;  // off during playback
  for (int frame = 0; frame < 8; ++frame) {
    Step();
    EXPECT_EQ(Mem(0x1901) & 4, 0);
  }
}

TEST_F(InputTest, SwapExchangesKeypadsAndPots) {
  ConsoleMemory[0x19F9] = kXMode;
  fakes.input.Press('Z');          // player A keypad 1
  fakes.input.Press('J');          // player A left
  fakes.input.Press(vk::Space);    // player B's fire of the other keypad

  struct Case {
    int f7, per_game;
    int a_keypad;   // where player A's keypad lands
    int a_pot;      // where player A's pot lands
  };
  const Case cases[] = {{0, 0, 0x1900, 0x19FE}, {1, 0, 0x1904, 0x19FF},
                        {0, 1, 0x1904, 0x19FF}, {1, 1, 0x1900, 0x19FE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F7 " << c.f7 << " SwapControllers " << c.per_game);
    ConsoleInput.ControllerSwap = c.f7;
    Shell.SwapControllers = c.per_game;
    Step();
    const int b_keypad = c.a_keypad == 0x1900 ? 0x1904 : 0x1900;
    EXPECT_EQ(Mem(c.a_keypad), 1);
    EXPECT_EQ(Mem(b_keypad), 0);
    EXPECT_EQ(Mem(c.a_keypad + 1), 4);  // B's slot 20 fires A's keypad, not its own
    EXPECT_EQ(Mem(b_keypad + 1), 0);
    EXPECT_EQ(Mem(c.a_pot), 0);
    EXPECT_EQ(Mem(c.a_pot == 0x19FE ? 0x19FF : 0x19FE), 0x70);
  }
}

TEST_F(InputTest, JoystickFeedsSetOne) {
  fakes.input.joysticks.resize(1);
  CountJoysticks();
  ConsoleMemory[0x19F9] = kXMode;

  struct Case {
    float x, y;
    bool button;
    int pot_ff, keypad_fire;  // $19FF and $1901 bit 2
    uint8_t direction;
  };
  const Case cases[] = {
      {0.0f, 0.0f, false, 0x70, 0, 0x00},  // centred: nothing
      {-0.1f, 0.1f, false, 0x70, 0, 0x00}, // dead zone edges
      {-0.5f, 0.0f, false, 0x00, 0, 0x01},
      {0.11f, 0.0f, false, 0xFE, 0, 0x02},
      {0.0f, -1.0f, false, 0x70, 0, 0x04},
      {0.0f, 1.0f, true, 0x70, 4, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
    fakes.input.joysticks[0].axes[0] = c.x;
    fakes.input.joysticks[0].axes[1] = c.y;
    fakes.input.joysticks[0].buttons[3] = c.button;
    Step();
    EXPECT_EQ(Mem(0x19FF), c.pot_ff);
    EXPECT_EQ(Mem(0x19FE), 0x70);
    EXPECT_EQ(Mem(0x1901) & 4, c.keypad_fire);
    EXPECT_EQ(ConsoleInput.LastFrame.Direction, c.direction);
    EXPECT_EQ(ConsoleInput.LastFrame.Buttons, c.button ? 1 : 0);
  }
}

TEST_F(InputTest, SecondJoystickOnlyForSwappedGames) {
  fakes.input.joysticks.resize(2);
  fakes.input.joysticks[1].axes[0] = -1.0f;
  CountJoysticks();
  ConsoleMemory[0x19F9] = kXMode;
  Step();
  EXPECT_EQ(Mem(0x19FF), 0x70);  // joystick 0 is centred
  Shell.SwapControllers = 1;
  Step();
  EXPECT_EQ(Mem(0x19FE), 0x00);  // joystick 1, set 1, pots swapped

  // The count is taken once: a joystick plugged in later is not read.
  ResetInputState();
  fakes.input.joysticks.resize(0);
  CountJoysticks();
  fakes.input.joysticks.resize(1);
  fakes.input.joysticks[0].axes[0] = -1.0f;
  Shell.SwapControllers = 0;
  Step();
  EXPECT_EQ(Mem(0x19FF), 0x70);
}

TEST_F(InputTest, ConsoleButtonsFromKeysAndToolbarPulses) {
  struct Case {
    std::vector<int> keys;
    int buttons;
  };
  const Case cases[] = {{{vk::F1}, 1}, {{vk::F1 + 1}, 2}, {{vk::F1 + 2}, 4},
                        {{vk::F1, vk::F1 + 2}, 5}, {{vk::F1 + 3}, 0}};
  for (const Case& c : cases) {
    fakes.input.ResetState();
    for (int k : c.keys) fakes.input.Press(k);
    Step();
    EXPECT_EQ(Mem(0x1908), c.buttons);
  }
  fakes.input.ResetState();

  // Button 1 from the toolbar holds for eight frames; 2 and 3 for one.
  ConsoleInput.Button1Countdown = 8;
  ConsoleInput.Button2Pulse = 1;
  ConsoleInput.Button3Pulse = 1;
  std::vector<int> seen;
  for (int frame = 0; frame < 10; ++frame) {
    Step();
    seen.push_back(Mem(0x1908));
  }
  EXPECT_EQ(seen, (std::vector<int>{7, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(ConsoleInput.Button1Countdown, 0);
}

TEST_F(InputTest, ButtonOneEndsPlaybackAndPendingAction) {
  Shell.Playback = 1;
  Shell.PendingAction = 1;
  fakes.input.Press(vk::F1);
  Step();
  EXPECT_EQ(Shell.Playback, 0);
  EXPECT_EQ(Shell.PendingAction, 0);
  EXPECT_EQ(Mem(0x1908), 1);  // the same frame shows button 1
  EXPECT_EQ(ConsoleInput.LastFrame.Buttons, 0x10);
}

TEST_F(InputTest, PlaybackReplacesKeysButNotJoystick) {
  fakes.input.joysticks.resize(1);
  CountJoysticks();
  ConsoleMemory[0x19F9] = kXMode;
  Shell.Playback = 2;  // waiting to load
  fakes.input.Press(vk::F1 + 1);
  fakes.input.Press('J');
  fakes.input.Press('Z');
  Step();
  EXPECT_EQ(Shell.Playback, 1);
  EXPECT_EQ(Mem(0x1908), 0);      // overwritten by the recorded buttons
  EXPECT_EQ(Mem(0x19FE), 0x70);   // direction keys are not read
  EXPECT_EQ(Mem(0x1900), 1);      // keypads still are

  fakes.input.joysticks[0].axes[0] = 1.0f;
  Shell.Paused = 1;
  Step();
  EXPECT_EQ(Mem(0x19FF), 0xFE);
  EXPECT_EQ(Mem(0x1908), 0);
}

// A recording that cannot be played ends in its first frame: that same frame
// takes the keys, and $1908 keeps the console buttons held.
TEST_F(InputTest, PlaybackEndedInItsFrameLeavesTheKeysToIt) {
  LoadFile("/nonexistent/broken.rec");
  ASSERT_EQ(Shell.Playback, 2);
  ConsoleMemory[0x19F9] = kXMode;
  fakes.input.Press('J');
  fakes.input.Press(vk::F1 + 1);
  Step();
  EXPECT_EQ(Shell.Playback, 0);
  EXPECT_EQ(Mem(0x19FE), 0x00);
  EXPECT_EQ(Mem(0x1908), 2);
  EXPECT_EQ(ConsoleInput.LastFrame.Direction, 0x10);
}

TEST_F(InputTest, RecordedLayoutOfOneFrame) {
  fakes.input.Press('J');          // set 2 left  -> bit 4
  fakes.input.Press('K');          // set 2 down  -> bit 7
  fakes.input.Press(vk::Right);    // set 1 right -> bit 1
  fakes.input.Press(vk::Up);       // set 1 up    -> bit 2
  fakes.input.Press('V');          // fire of set 2
  fakes.input.Press(vk::F1 + 1);   // button 2 -> bit 2
  fakes.input.Press(vk::F1 + 2);   // button 3 -> bit 3
  fakes.input.Press('W');          // keypad 8: not recorded
  Step();
  EXPECT_EQ(ConsoleInput.LastFrame.Direction, 0x96);
  EXPECT_EQ(ConsoleInput.LastFrame.Buttons, 0x0E);
}

}  // namespace
