// VGA modes, picture copy and palette. The frame buffer holds layer bits;
// the palette groups give each run of DAC entries the colour of its topmost
// layer, so a colour register store only rewrites DAC entries.
#include <cstring>

#include "dos_emulator/pmemu.h"

namespace pmemu {

namespace {
enum : uint16_t {
  kMiscOutput = 0x3C2, kSeqIndex = 0x3C4, kSeqData = 0x3C5, kDacMask = 0x3C6,
  kDacWrite = 0x3C8, kDacData = 0x3C9, kGcIndex = 0x3CE, kGcData = 0x3CF,
  kCrtcIndex = 0x3D4, kCrtcData = 0x3D5,
};
// First group of each kind in g.palette: background at 0, character colours at 1-4, sprites at
// 5-8.
enum { kBackground = 0, kCharacter0 = 1, kSprite0 = 5 };
}  // namespace

// White, yellow, cyan, green, magenta, red, blue, black (6-bit DAC values).
const uint8_t kConsoleDac[8][3] = {{63, 63, 63}, {63, 63, 0}, {0, 63, 63}, {0, 63, 0},
                                   {63, 0, 63},  {63, 0, 0},  {0, 0, 63},  {0, 0, 0}};

// The mask lets all eight index bits through. The DAC then takes red, green and blue as three
// writes to one port, so their order is fixed; the & 7 keeps the table index in range.
void SetDacEntry(int entry, int colour) {
  dos::Machine& m = dos::machine();
  m.Out(kDacMask, 0xFF);
  m.Out(kDacWrite, static_cast<uint8_t>(entry));
  for (int c = 0; c < 3; ++c) m.Out(kDacData, kConsoleDac[colour & 7][c]);
}

void SetDacGroup(int group) {
  const PaletteGroup& p = g.palette[group];
  for (int i = 0; i < p.count; ++i) SetDacEntry(p.first + i, p.colour);
}

// Callers pass shifted register bytes unmasked, and the mask here cuts them down to a colour. An
// equal colour returns before any port write.
void SetPaletteGroupIfChanged(int group, int value) {
  value &= 7;
  if (g.palette[group].colour == value) return;
  g.palette[group].colour = static_cast<uint8_t>(value);
  SetDacGroup(group);
}

// Writes every group, changed or not, because a mode set puts the adapter's default colours back
// in the DAC.
void LoadPalette() {
  for (int i = 0; i < kPaletteGroups; ++i) SetDacGroup(i);
}

// The value is read back from g.memory, so the byte must be stored before this call.
void OnColourRegisterWrite(uint32_t address) {
  uint8_t v = g.memory[address & (kMemorySize - 1)];
  switch (address) {
    case 0x19F9:
      SetPaletteGroupIfChanged(kBackground, v);
      // With $2E, v >> 3 is 5, so the characters get 5, 7, 9 and 11, which mask to 5, 7, 1 and 3.
      for (int n = 0; n < 4; ++n) SetPaletteGroupIfChanged(kCharacter0 + n, (v >> 3) + 2 * n);
      break;
    case 0x19FA:
      SetPaletteGroupIfChanged(kSprite0 + 3, v);
      SetPaletteGroupIfChanged(kSprite0 + 2, v >> 3);
      break;
    case 0x19FB:
      SetPaletteGroupIfChanged(kSprite0 + 1, v);
      SetPaletteGroupIfChanged(kSprite0 + 0, v >> 3);
      break;
    default:  // $19F8, the mode register, has no colours
      break;
  }
}

void InitVideo() {
  dos::Machine& m = dos::machine();
  m.SetVideoMode(0x13);
  // Matches none of the mode numbers, so the next SelectVideoMode does its full set-up.
  g.selected_mode = 0xFF;
  g.video_memory = m.VideoMemory();
  g.bytes_per_line = 320;
  g.ink = 15;
  g.paper = 0;
  g.column = 0;
  g.row = 0;
  std::memset(g.video_memory, 0, 64000);
}

void SelectVideoMode(int choice) {
  if (choice == g.selected_mode) return;
  g.selected_mode = static_cast<uint8_t>(choice);
  dos::machine().SetVideoMode(0x13);
  g.video_memory = dos::machine().VideoMemory();
  // The tweak changes registers of the mode just set, so it has to follow SetVideoMode.
  if (choice == 2) ProgramTweakedMode();
  if (choice == 2 || choice == 3) LoadPalette();
}

void ReturnToTextMode() { dos::machine().SetVideoMode(0x03); }

void ProgramTweakedMode() {
  dos::Machine& m = dos::machine();
  auto crtc = [&](uint8_t index, uint8_t value) {
    m.Out(kCrtcIndex, index);
    m.Out(kCrtcData, value);
  };
  // Bit 7 of CRTC register $11 locks registers 0-7. It is cleared before the table runs, or those
  // writes would be lost; the table's own $11 entry comes after 0-7 and locks them again with $8A.
  m.Out(kCrtcIndex, 0x11);
  uint8_t protect = m.In(kCrtcData);
  m.Out(kCrtcData, protect & 0x7F);
  m.Out(kMiscOutput, 0xE3);
  static constexpr uint8_t kCrtc[][2] = {
      {0x00, 0x5F}, {0x01, 0x3F}, {0x02, 0x40}, {0x03, 0x82}, {0x04, 0x4A}, {0x05, 0x9A},
      {0x06, 0x6F}, {0x07, 0xB2}, {0x08, 0x00}, {0x09, 0x61}, {0x10, 0x28}, {0x11, 0x8A},
      {0x12, 0xFF}, {0x13, 0x20}, {0x14, 0x40}, {0x15, 0x07}, {0x16, 0x1A}, {0x17, 0xA3}};
  for (const auto& r : kCrtc) crtc(r[0], r[1]);
  static constexpr uint8_t kSeq[][2] = {{0x01, 0x01}, {0x03, 0x00}, {0x04, 0x0E}};
  for (const auto& r : kSeq) {
    m.Out(kSeqIndex, r[0]);
    m.Out(kSeqData, r[1]);
  }
  static constexpr uint8_t kGc[][2] = {{0x05, 0x40}, {0x06, 0x05}};
  for (const auto& r : kGc) {
    m.Out(kGcIndex, r[0]);
    m.Out(kGcData, r[1]);
  }
}

void CopyStandardPicture() {
  SelectVideoMode(3);
  uint8_t* screen = g.video_memory;
  int out = 0;
  for (int line = 0; line < kFrameLines; ++line) {
    if (line % 25 == 24) continue;  // 208 lines onto 200
    uint8_t* dst = screen + out * 320;
    std::memset(dst, 0, 32);
    std::memcpy(dst + 32, g.FrameBuffer[line], 256);
    std::memset(dst + 288, 0, 32);
    ++out;
  }
}

void CopyTweakedPicture() {
  SelectVideoMode(2);
  // The picture takes rows 24 to 231 of 256; the 24 rows above and below are not touched here.
  for (int line = 0; line < kFrameLines; ++line)
    std::memcpy(g.video_memory + (24 + line) * 256, g.FrameBuffer[line], 256);
}

}  // namespace pmemu
