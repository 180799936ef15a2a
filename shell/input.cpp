// Console input step: keys, joystick, toolbar pulses, auto-fire and playback
// into the keypad, console-button and pot registers.
#include "shell/input.h"

#include "common/console.h"
#include "cpu/cpu.h"
#include "platform/input.h"
#include "shell/state.h"

KeyMapTable KeyMap{};
InputState ConsoleInput;

namespace {

namespace vk = platform::vk;

constexpr int kPlayerA = 0;
constexpr int kPlayerB = 1;

// Slots of the direction keys and the fire keys.
constexpr int kSlotUp = 12;
constexpr int kSlotDown = 13;
constexpr int kSlotLeft = 14;
constexpr int kSlotRight = 15;
constexpr int kSlotExtra1 = 16;   // also fire
constexpr int kSlotOtherFire = 20;

constexpr int kPotCentre = 0x70;
constexpr int kPotMax = 0xFE;
constexpr int kPotStep = 4;
constexpr int kAutoFirePhases = 7;
constexpr float kAxisDeadZone = 0.1f;

// One direction set: the flags of a frame.
struct DirectionSet {
  bool left = false;   // X towards 0
  bool right = false;  // X towards $FE
  bool up = false;     // Y towards 0
  bool down = false;   // Y towards $FE
  bool fire = false;
};

bool Held(int code) { return code > 0 && code < vk::Count && platform::input().KeyHeld(code); }

bool SlotHeld(int player, int slot) { return Held(KeyMap[player][slot]); }

int Bit(bool on, int bit) { return on ? 1 << bit : 0; }

// Bits 0-3 of one keypad register from four slots of a player.
uint8_t KeypadRegister(int player, int s0, int s1, int s2, int s3) {
  return static_cast<uint8_t>(Bit(SlotHeld(player, s0), 0) | Bit(SlotHeld(player, s1), 1) |
                              Bit(SlotHeld(player, s2), 2) | Bit(SlotHeld(player, s3), 3));
}

// Writes one keypad ($1900 or $1904 as base) for a player with its fire.
void WriteKeypad(int base, int player, bool fire) {
  ConsoleMemory[base + 0] = KeypadRegister(player, 1, 4, 7, 10);
  ConsoleMemory[base + 1] = static_cast<uint8_t>(Bit(SlotHeld(player, 2), 0) |
                                                 Bit(SlotHeld(player, 5), 1) | Bit(fire, 2) |
                                                 Bit(SlotHeld(player, 0), 3));
  ConsoleMemory[base + 2] = KeypadRegister(player, 3, 6, 9, 11);
  ConsoleMemory[base + 3] = KeypadRegister(player, 16, 17, 18, 19);
}

// Held keys set their flags; flags already set stay set.
void ReadKeys(DirectionSet& set, int player) {
  set.left = set.left || SlotHeld(player, kSlotLeft);
  set.right = set.right || SlotHeld(player, kSlotRight);
  set.up = set.up || SlotHeld(player, kSlotUp);
  set.down = set.down || SlotHeld(player, kSlotDown);
  set.fire = set.fire || SlotHeld(player, kSlotExtra1);
}

// Towards-$FE wins when both flags are set.
int DigitalPot(bool towards0, bool towardsMax) {
  if (towardsMax) return kPotMax;
  if (towards0) return 0;
  return kPotCentre;
}

int MovePot(int& position, bool towards0, bool towardsMax) {
  if (towards0) position = position - kPotStep < 0 ? 0 : position - kPotStep;
  if (towardsMax) position = position + kPotStep > kPotMax ? kPotMax : position + kPotStep;
  return position;
}

uint8_t DirectionByte(const DirectionSet& s1, const DirectionSet& s2) {
  return static_cast<uint8_t>(Bit(s1.left, 0) | Bit(s1.right, 1) | Bit(s1.up, 2) |
                              Bit(s1.down, 3) | Bit(s2.left, 4) | Bit(s2.right, 5) |
                              Bit(s2.up, 6) | Bit(s2.down, 7));
}

void ApplyDirectionByte(uint8_t d, DirectionSet& s1, DirectionSet& s2) {
  s1.left = d & 0x01;
  s1.right = d & 0x02;
  s1.up = d & 0x04;
  s1.down = d & 0x08;
  s2.left = d & 0x10;
  s2.right = d & 0x20;
  s2.up = d & 0x40;
  s2.down = d & 0x80;
}

// Console buttons ($1908 layout) to the recording's button-byte bits and back.
uint8_t ConsoleButtonsToRecorded(int b) {
  return static_cast<uint8_t>(Bit(b & 1, 4) | Bit(b & 2, 2) | Bit(b & 4, 3));
}

int RecordedToConsoleButtons(uint8_t r) {
  return Bit(r & 0x10, 0) | Bit(r & 0x04, 1) | Bit(r & 0x08, 2);
}

}  // namespace

void FillDefaultKeyMap() {
  auto key = [](char c) { return static_cast<int>(c); };  // letters and digits are their ASCII codes
  KeyMap[kPlayerA] = {
      key('2'),    key('Z'), key('X'), key('C'), key('A'), key('S'), key('D'),
      key('Q'),    key('W'), key('E'), key('1'), key('3'), key('I'), key('K'),
      key('J'),    key('L'), key('V'), key('F'), key('R'), key('4'), vk::MButton,
  };
  KeyMap[kPlayerB] = {
      vk::Multiply,    vk::Numpad0 + 1, vk::Numpad0 + 2, vk::Numpad0 + 3, vk::Numpad0 + 4,
      vk::Numpad0 + 5, vk::Numpad0 + 6, vk::Numpad0 + 7, vk::Numpad0 + 8, vk::Numpad0 + 9,
      0,               vk::Subtract,    vk::Up,          vk::Down,        vk::Left,
      vk::Right,       vk::Numpad0,     vk::Decimal,     vk::Return,      vk::Add,
      vk::Space,
  };
}

void CountJoysticks() { ConsoleInput.JoystickCount = platform::input().JoystickCount(); }

void ResetInputState() { ConsoleInput = InputState{}; }

int ControllersSwapped() { return ConsoleInput.ControllerSwap != Shell.SwapControllers ? 1 : 0; }

void ConsoleInputStep() {
  InputState& in = ConsoleInput;

  // Console buttons.
  int buttons = 0;
  if (Held(vk::F1) || in.Button1Countdown > 0) {
    if (in.Button1Countdown > 0) --in.Button1Countdown;
    buttons |= 1;
    Shell.PendingAction = 0;
    Shell.Playback = 0;  // console button 1 ends a playback
  }
  if (Held(vk::F1 + 1) || in.Button2Pulse) {
    in.Button2Pulse = 0;
    buttons |= 2;
  }
  if (Held(vk::F1 + 2) || in.Button3Pulse) {
    in.Button3Pulse = 0;
    buttons |= 4;
  }
  ConsoleMemory[console::kConsoleButtons] = static_cast<uint8_t>(buttons);

  DirectionSet set1;  // player B's direction keys and the joystick
  DirectionSet set2;  // player A's direction keys

  // Playback.
  if (Shell.Playback == 2) {
    RecordingHookLoadPlayback();
    Shell.Playback = 1;
  }
  int requested = 0;
  if (Shell.Playback == 1 && !Shell.Paused) {
    const RecordedInput entry = RecordingHookNextEntry();
    ApplyDirectionByte(entry.Direction, set1, set2);
    set1.fire = entry.Buttons & 0x01;
    set2.fire = entry.Buttons & 0x02;
    requested = RecordedToConsoleButtons(entry.Buttons);
  }
  // Tested after the step: a playback that ended in it leaves this frame to the keys.
  if (Shell.Playback != 0) {
    ConsoleMemory[console::kConsoleButtons] = static_cast<uint8_t>(requested);
  } else {
    ReadKeys(set1, kPlayerB);
    ReadKeys(set2, kPlayerA);
  }

  // Joystick (also during playback).
  if (in.JoystickCount > 0) {
    const int j = (Shell.SwapControllers == 1 && in.JoystickCount >= 2) ? 1 : 0;
    const platform::Input& pad = platform::input();
    const float x = pad.JoystickAxis(j, 0);
    const float y = pad.JoystickAxis(j, 1);
    if (x < -kAxisDeadZone) set1.left = true;
    if (x > kAxisDeadZone) set1.right = true;
    if (y < -kAxisDeadZone) set1.up = true;
    if (y > kAxisDeadZone) set1.down = true;
    if (pad.AnyJoystickButton(j)) set1.fire = true;
  }

  // Auto-fire: one frame in seven.
  if (Shell.AutoFire == 1 && Shell.Playback == 0)
    in.AutoFirePhase = (in.AutoFirePhase + 1) % kAutoFirePhases;
  else
    in.AutoFirePhase = 0;
  const bool autoFire = in.AutoFirePhase == 1;

  // Keypads: p feeds $1900-$1903, q $1904-$1907.
  const bool swapped = ControllersSwapped() == 1;
  const int p = swapped ? kPlayerB : kPlayerA;
  const int q = swapped ? kPlayerA : kPlayerB;
  const bool fire1 = set1.fire || autoFire || SlotHeld(q, kSlotOtherFire) || SlotHeld(p, 8);
  const bool fire2 = set2.fire || autoFire || SlotHeld(p, kSlotOtherFire) || SlotHeld(q, 8);
  WriteKeypad(console::kKeypads, p, fire1);
  WriteKeypad(console::kKeypads + 4, q, fire2);

  // Pot values per set and axis.
  int x1, y1, x2, y2;
  if (in.AnaloguePotsToggle == 0 && Shell.AnaloguePots == 0) {
    x1 = DigitalPot(set1.left, set1.right);
    y1 = DigitalPot(set1.up, set1.down);
    x2 = DigitalPot(set2.left, set2.right);
    y2 = DigitalPot(set2.up, set2.down);
  } else {
    x1 = MovePot(in.PotPositions[0], set1.left, set1.right);
    y1 = MovePot(in.PotPositions[1], set1.up, set1.down);
    x2 = MovePot(in.PotPositions[2], set2.left, set2.right);
    y2 = MovePot(in.PotPositions[3], set2.up, set2.down);
  }

  // X or Y by $19F9 bit 6; set 1 feeds $19FF unless swapped.
  const bool useX = ConsoleMemory[console::kColours] & 0x40;
  const int pot1 = useX ? x1 : y1;
  const int pot2 = useX ? x2 : y2;
  ConsoleMemory[console::kPots + (swapped ? 0 : 1)] = static_cast<uint8_t>(pot1);
  ConsoleMemory[console::kPots + (swapped ? 1 : 0)] = static_cast<uint8_t>(pot2);

  // Recording: directions, the two fires and the console buttons read above;
  // keypads, slot-8 and slot-20 keys and auto-fire are not recorded.
  in.LastFrame.Direction = DirectionByte(set1, set2);
  in.LastFrame.Buttons = static_cast<uint8_t>(Bit(set1.fire, 0) | Bit(set2.fire, 1) |
                                              ConsoleButtonsToRecorded(buttons));
  if (Shell.Recording == 1 && !Shell.Paused) RecordingHookAppendEntry(in.LastFrame);
}
