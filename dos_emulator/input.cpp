// Keyboard and console input: the interrupt 9 handler keeps the 128-byte
// key state table ($80 held, 0 free) by set-1 scan code; once per frame
// UpdateControls turns it into the keypad, button and pot registers.
#include <cstring>

#include "dos_emulator/pmemu.h"

namespace pmemu {

void KeyboardInterrupt() {
  dos::Machine& m = dos::machine();
  uint8_t code = m.In(0x60);
  g.KeyStateTable[code & 0x7F] = (code & 0x80) ? 0 : 0x80;
  if (!(code & 0x80)) g.KeyPressLatch[code] = g.KeyStateTable[scan::Ctrl] ? 0x81 : 0x80;
  m.Out(0x20, 0x20);
}

void InstallKeyboardHandler() {
  for (auto& k : g.KeyStateTable) k = 0;
  g.saved_vector = dos::machine().GetKeyboardVector();
  dos::machine().SetKeyboardVector(&KeyboardInterrupt);
}

void RestoreKeyboardHandler() { dos::machine().SetKeyboardVector(g.saved_vector); }

namespace {
bool Held(uint8_t code) { return g.KeyStateTable[code & 0x7F] != 0; }

uint8_t PotValue(uint8_t low_key, uint8_t high_key) {
  if (Held(high_key)) return 0xF0;
  if (Held(low_key)) return 0x10;
  return 0x70;
}
}  // namespace

void UpdateControls() {
  uint8_t* m = g.memory;
  std::memset(m + 0x1900, 0, 16);
  static constexpr uint8_t kButtons[3] = {scan::F1, scan::F2, scan::F3};
  for (int i = 0; i < 3; ++i) {
    uint8_t now = g.KeyStateTable[kButtons[i]];
    if (now != g.previous_button[i]) {
      g.previous_button[i] = now;
      if (now) m[0x1908] |= static_cast<uint8_t>(1 << i);
    }
  }
  struct KeypadBit { uint8_t key; uint16_t address; uint8_t bit; };
  static constexpr KeypadBit kKeypad[] = {
      {scan::D1, 0x1900, 3}, {scan::D2, 0x1901, 3}, {scan::D3, 0x1902, 3},
      {scan::Q, 0x1900, 2},  {scan::W, 0x1901, 2},  {scan::E, 0x1902, 2},
      {scan::A, 0x1900, 1},  {scan::S, 0x1901, 1},  {scan::D, 0x1902, 1},
      {scan::Z, 0x1900, 0},  {scan::X, 0x1901, 0},  {scan::C, 0x1902, 0},
      {scan::Space, 0x1901, 3}};
  for (const KeypadBit& k : kKeypad)
    if (Held(k.key)) m[k.address] |= static_cast<uint8_t>(1 << k.bit);
  uint8_t pot = (g.emu.frame_counter & 1) ? PotValue(scan::Up, scan::Down)
                                          : PotValue(scan::Left, scan::Right);
  m[0x19FF] = pot;
  m[0x19FE] = m[0x19FF];
  m[0x1905] = m[0x1901];
}

uint8_t FindPressedListedKey(const uint8_t* list) {
  for (uint8_t i = 0; list[i]; ++i)
    if (Held(list[i])) return i;
  return 0xFF;
}

namespace {
void ClearPressLatches() {
  for (auto& k : g.KeyPressLatch) k = 0;
}

// The first listed key pressed since the latches were cleared, or $FF.
uint8_t FindLatchedListedKey(const uint8_t* list) {
  for (uint8_t i = 0; list[i]; ++i)
    if (g.KeyPressLatch[list[i] & 0x7F]) return i;
  return 0xFF;
}
}  // namespace

namespace {
// A wait that also ends the program when its window is closed.
void IdleOrQuit(dos::Machine& m) {
  m.Idle();
  if (m.QuitRequested()) ExitPath();
}
}  // namespace

uint8_t WaitForListedKey(const uint8_t* list) {
  dos::Machine& m = dos::machine();
  // Keys held when the wait starts count only once released and pressed again.
  ClearPressLatches();
  while (FindPressedListedKey(list) != 0xFF) {
    ClearPressLatches();
    IdleOrQuit(m);
  }
  uint8_t pressed;
  while ((pressed = FindLatchedListedKey(list)) == 0xFF) IdleOrQuit(m);
  g.listed_key_with_ctrl = (g.KeyPressLatch[list[pressed] & 0x7F] & 1) != 0;
  while (FindPressedListedKey(list) != 0xFF) IdleOrQuit(m);
  return pressed;
}

}  // namespace pmemu
