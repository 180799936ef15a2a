/*
 * Feeds key, mouse and joystick events into a FakeInput and checks what its queries answer. Held
 * state follows presses and releases, while hits, typed characters and the count of left presses
 * are used up by the query that reads them, so the order of the expectations within a test
 * matters. Each test of the input starts with a new FakeInput, so nothing carries over between
 * them. The scancode table is checked on its own, without an input object.
 */
#include <gtest/gtest.h>

#include "platform/fake/input.h"
#include "platform/sdl.h"

namespace {

using platform::fake::FakeInput;
namespace vk = platform::vk;

// SDL scancodes are USB HID usage numbers.
TEST(PlatformVirtualKeyTable, MapsScancodesToWindowsCodes) {
  // An expected vk of 0 means that no key belongs to the scancode, which is also the answer for a
  // negative one and for one past the table.
  struct Case {
    int scancode;
    int vk;
    const char* what;
  } cases[] = {
      {4, 'A', "A"},           {29, 'Z', "Z"},
      {30, '1', "1"},          {39, '0', "0"},
      {40, vk::Return, "Return"},
      {88, vk::Return, "keypad Enter is Return"},
      {89, vk::Numpad0 + 1, "keypad 1"},
      {97, vk::Numpad0 + 9, "keypad 9"},
      {98, vk::Numpad0, "keypad 0"},
      {99, vk::Decimal, "keypad ."},
      {85, vk::Multiply, "keypad *"},
      {86, vk::Subtract, "keypad -"},
      {87, vk::Add, "keypad +"},
      {58, vk::F1, "F1"},       {69, vk::F1 + 11, "F12"},
      {75, vk::Prior, "Page Up"}, {78, vk::Next, "Page Down"},
      {80, vk::Left, "left"},   {82, vk::Up, "up"},
      {44, vk::Space, "space"}, {41, vk::Escape, "Escape"},
      {224, vk::LControl, "left Ctrl"}, {228, vk::RControl, "right Ctrl"},
      {0, 0, "unknown"},        {-1, 0, "negative"},
      {100000, 0, "past the table"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::VirtualKeyFromScancode(c.scancode), c.vk) << c.what;
}

TEST(PlatformInput, HeldAndHitSinceLastAsked) {
  FakeInput in;
  in.Press('J');
  EXPECT_TRUE(in.KeyHeld('J'));
  EXPECT_TRUE(in.KeyHit('J'));
  EXPECT_FALSE(in.KeyHit('J')) << "a hit is reported once";
  EXPECT_TRUE(in.KeyHeld('J'));
  in.Release('J');
  EXPECT_FALSE(in.KeyHeld('J'));

  in.Tap(vk::F9);  // pressed and released between two looks
  // The key is up again by now, yet its hit waits to be asked for: held state and hits are kept
  // apart.
  EXPECT_FALSE(in.KeyHeld(vk::F9));
  EXPECT_TRUE(in.KeyHit(vk::F9));

  in.Tap('S');
  in.Type('x');
  // Drops the waiting hits and the queue of typed characters together.
  in.DiscardKeys();
  EXPECT_FALSE(in.KeyHit('S'));
  EXPECT_EQ(in.NextChar(), 0);

  // Codes that belong to no key answer false, below zero as well as far too high.
  EXPECT_FALSE(in.KeyHeld(-5));
  EXPECT_FALSE(in.KeyHit(999));
}

TEST(PlatformInput, SidedModifiersHoldTheGenericCode) {
  FakeInput in;
  in.Press(vk::LControl);
  // Both sides now hold the generic code, so it may only go up once the second of them is
  // released.
  in.Press(vk::RControl);
  EXPECT_TRUE(in.KeyHeld(vk::Control));
  in.Release(vk::LControl);
  EXPECT_TRUE(in.KeyHeld(vk::Control)) << "right Ctrl still down";
  in.Release(vk::RControl);
  EXPECT_FALSE(in.KeyHeld(vk::Control));
}

TEST(PlatformInput, KeysPressedWithControlOrTheRightButtonAreControlHits) {
  FakeInput in;
  const int s = vk::KeyA + 18;
  // Ctrl+S pressed and released before anyone asks: one hit.
  in.Press(vk::LControl);
  in.Tap(s);
  in.Release(vk::LControl);
  // Control is already up when this is asked, so the answer must rest on what was held at the
  // moment S went down.
  EXPECT_TRUE(in.ControlHit(s));
  EXPECT_FALSE(in.ControlHit(s));
  // S alone, or S first and Control after it, is no Control hit.
  in.Tap(s);
  in.Press(s);
  in.Press(vk::Control);
  // S and Control are both down now, but Control came last; asking only for the present state
  // would wrongly say yes.
  EXPECT_FALSE(in.ControlHit(s));
  in.Release(s);
  in.Release(vk::Control);
  // The right mouse button counts as Control; discarded keys are forgotten.
  in.FeedMouseButton(vk::RButton, true);
  in.Tap(s);
  in.FeedMouseButton(vk::RButton, false);
  // Only the right button was down during this tap, so it does not count once the caller leaves
  // that button out.
  EXPECT_FALSE(in.ControlHit(s, /*right_button_too=*/false));
  // Leaves one hit of each kind waiting, S under the right button and 3 under Control, for
  // DiscardKeys to forget.
  in.FeedMouseButton(vk::RButton, true);
  in.Tap(s);
  in.FeedMouseButton(vk::RButton, false);
  in.Press(vk::Control);
  in.Tap(vk::Key0 + 3);
  in.DiscardKeys();
  EXPECT_FALSE(in.ControlHit(s));
  EXPECT_FALSE(in.ControlHit(vk::Key0 + 3));
  EXPECT_FALSE(in.ControlHit(-1));
}

TEST(PlatformInput, TwoKeysGivingOneCode) {  // Enter and keypad Enter are both Return
  FakeInput in;
  in.Press(vk::Return);
  // Presses of one code are counted: 2 after this, 1 after the first release, so the key still
  // reads as held.
  in.Press(vk::Return);
  in.Release(vk::Return);
  EXPECT_TRUE(in.KeyHeld(vk::Return));
  in.Release(vk::Return);
  in.Release(vk::Return);  // an extra release does not go below zero
  EXPECT_FALSE(in.KeyHeld(vk::Return));
  // Had the extra release taken the count to -1, this press would only bring it back to 0 and the
  // key would read as up.
  in.Press(vk::Return);
  EXPECT_TRUE(in.KeyHeld(vk::Return));
}

TEST(PlatformInput, MouseButtonsAreKeysAndLeftPressesAreCounted) {
  FakeInput in;
  in.Click(10, 20);
  in.Click(11, 21);
  EXPECT_EQ(in.Mouse().x, 11);
  EXPECT_EQ(in.Mouse().y, 21);
  // Reading the count also sets it back to 0, so the second call finds nothing.
  EXPECT_EQ(in.TakeLeftPresses(), 2);
  EXPECT_EQ(in.TakeLeftPresses(), 0);

  in.FeedMouseButton(vk::RButton, true);
  EXPECT_TRUE(in.KeyHeld(vk::RButton));
  EXPECT_EQ(in.TakeLeftPresses(), 0);
  in.FeedMouseButton(vk::MButton, true);
  EXPECT_TRUE(in.KeyHeld(4));

  in.FeedMouseButton(vk::LButton, true);
  EXPECT_TRUE(in.KeyHeld(vk::LButton));
  in.DiscardMousePresses();
  EXPECT_EQ(in.TakeLeftPresses(), 0);
}

TEST(PlatformInput, TypedCharactersInOrderAndQuit) {
  FakeInput in;
  // The list needs one element type, so the characters are made int to match 13.
  for (int c : {int{'H'}, int{'i'}, 13}) in.Type(c);
  EXPECT_EQ(in.NextChar(), 'H');
  EXPECT_EQ(in.NextChar(), 'i');
  EXPECT_EQ(in.NextChar(), 13);
  // 0 stands for an empty queue.
  EXPECT_EQ(in.NextChar(), 0);

  EXPECT_FALSE(in.QuitRequested());
  in.RequestQuit();
  EXPECT_TRUE(in.QuitRequested());
  in.ResetState();
  EXPECT_FALSE(in.QuitRequested());
}

TEST(PlatformInput, FakeJoysticks) {
  FakeInput in;
  EXPECT_EQ(in.JoystickCount(), 0);
  EXPECT_EQ(in.JoystickAxis(0, 0), 0.0f);
  in.joysticks.resize(1);
  // Out of range on purpose: the stored value may be anything, the query limits it to -1.
  in.joysticks[0].axes[1] = -3.0f;
  in.joysticks[0].buttons[5] = true;
  EXPECT_EQ(in.JoystickAxis(0, 1), -1.0f) << "clamped";
  EXPECT_TRUE(in.AnyJoystickButton(0));
  // A button or joystick that does not exist reads as not pressed.
  EXPECT_FALSE(in.JoystickButton(0, 99));
  EXPECT_FALSE(in.AnyJoystickButton(1));
}

}  // namespace
