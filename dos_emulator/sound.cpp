// AdLib sound: one OPL2 channel with a fixed instrument, keyed on all the
// time, following the pitch register $18FD and the volume bits of $18FE at
// each frame end. Silence is a fully attenuated carrier.
#include <cmath>

#include "dos_emulator/pmemu.h"

namespace pmemu {

const uint8_t kVolumeLevels[16] = {0,  35, 37, 39, 41, 43, 45, 47,
                                   49, 51, 53, 55, 57, 59, 61, 63};

// Channel 0 modulator (+0) and carrier (+3); ends with register 0.
const uint8_t kInstrument[][2] = {{0x20, 0x23}, {0x23, 0x21}, {0x40, 0x1E}, {0x43, 0x00},
                                  {0x60, 0xFF}, {0x63, 0xFF}, {0x80, 0x08}, {0x83, 0x08},
                                  {0xE0, 0x00}, {0xE3, 0x00}, {0xC0, 0x0A}, {0x00, 0x00}};

namespace {
constexpr uint8_t kCarrierOffset[4] = {0, 1, 2, 8};

// The console's tone falls inversely with the pitch value:
// f = 63115 / (pitch + 91.4) Hz, F-number rounded, block 6/5/4.
struct PitchTableData {
  PitchEntry e[256];
  PitchTableData() {
    for (int p = 0; p < 256; ++p) {
      int block = p < 24 ? 6 : (p < 139 ? 5 : 4);
      double hz = 63115.0 / (p + 91.4);
      int fnum = static_cast<int>(hz * (1 << (20 - block)) / 49716.0 + 0.5);
      e[p].a0 = static_cast<uint8_t>(fnum & 0xFF);
      e[p].b0 = static_cast<uint8_t>(0x20 | (block << 2) | ((fnum >> 8) & 3));
    }
  }
};
}  // namespace

const PitchEntry& PitchTable(int pitch) {
  static const PitchTableData table;
  return table.e[pitch & 0xFF];
}

void WriteAdlibRegister(uint8_t reg, uint8_t value) {
  // The emulated chip needs no settling time between index and data.
  dos::Machine& m = dos::machine();
  m.Out(g.emu.ADLIBPORT, reg);
  m.Out(static_cast<uint16_t>(g.emu.ADLIBPORT + 1), value);
}

uint8_t ReadAdlibStatus() { return dos::machine().In(g.emu.ADLIBPORT); }

void DetectAdlib() {
  g.card_present = false;
  if (g.emu.ADLIBPORT == 0) return;  // no card configured: ports 0 and 1 are not ours
  WriteAdlibRegister(0x01, 0x00);
  WriteAdlibRegister(0x04, 0x60);
  WriteAdlibRegister(0x04, 0x80);
  if (ReadAdlibStatus() & 0xE0) return;
  WriteAdlibRegister(0x02, 0xFF);
  WriteAdlibRegister(0x04, 0x21);
  uint8_t status = 0;
  for (int i = 0; i < 200; ++i) status = ReadAdlibStatus();
  if ((status & 0xE0) != 0xC0) return;
  g.card_present = true;
  WriteAdlibRegister(0x04, 0x60);
  WriteAdlibRegister(0x04, 0x80);
  WriteAdlibRegister(0x08, 0x00);
  WriteAdlibRegister(0xBD, 0x00);
  for (int i = 0; kInstrument[i][0]; ++i) WriteAdlibRegister(kInstrument[i][0], kInstrument[i][1]);
}

void SetAdlibFrequency(int channel, int pitch) {
  if (!g.card_present || pitch < 0 || pitch >= 256 || channel < 0 || channel > 8) return;
  const PitchEntry& e = PitchTable(pitch);
  WriteAdlibRegister(static_cast<uint8_t>(0xA0 + channel), e.a0);
  WriteAdlibRegister(static_cast<uint8_t>(0xB0 + channel), e.b0);
}

void SetAdlibVolume(int channel, int volume) {
  if (!g.card_present || volume < 0 || volume >= 16 || channel < 0 || channel > 3) return;
  WriteAdlibRegister(static_cast<uint8_t>(0x43 + kCarrierOffset[channel]),
                     static_cast<uint8_t>(63 - kVolumeLevels[volume]));
}

void InitSound() {
  DetectAdlib();
  SetAdlibVolume(0, 0);
}

void SilenceSound() { SetAdlibVolume(0, 0); }

void UpdateSound() {
  uint8_t pitch = g.memory[0x18FD];
  uint8_t sound = g.memory[0x18FE];
  if (pitch == g.emu.last_pitch && sound == g.emu.last_volume) return;
  g.emu.last_volume = sound;
  g.emu.last_pitch = pitch;
  SetAdlibFrequency(0, pitch);
  int volume = sound & 0x0F;
  if (pitch == 0 || volume < 4) volume = 0;
  SetAdlibVolume(0, volume);
}

}  // namespace pmemu
