// The PC model: VGA registers and picture, keyboard port and interrupt,
// OPL2 status timers, DOS services and the SDL key translation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dos/pc.h"

namespace dos {
namespace {

// Handler takes no argument, so it finds its machine here; set this before a key byte can reach
// it.
PcMachine* g_seen = nullptr;
uint8_t g_last_code = 0;
void Handler() {
  g_last_code = g_seen->In(0x60);
  g_seen->Out(0x20, 0x20);
}

TEST(DosPcMachine, Mode13hPicture) {
  PcMachine m;
  m.SetVideoMode(0x13);
  m.VideoMemory()[0] = 1;
  m.VideoMemory()[319] = 15;
  m.VideoMemory()[199 * 320] = 4;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  m.Screen(px, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  EXPECT_EQ(px[0], 0x0000AAu);          // default blue
  EXPECT_EQ(px[319], 0xFFFFFFu);
  EXPECT_EQ(px[199 * 320], 0xAA0000u);
  // DAC writes take effect at once, three components per entry.
  m.Out(0x3C8, 1);
  // One index write serves six data writes: the index moves on after every three, so entry 1 gets
  // 63, 0, 63 and entry 2 gets 10, 20, 30.
  for (uint8_t v : {63, 0, 63, 10, 20, 30}) m.Out(0x3C9, v);
  EXPECT_EQ(m.Dac(1), (std::array<uint8_t, 3>{63, 0, 63}));
  EXPECT_EQ(m.Dac(2), (std::array<uint8_t, 3>{10, 20, 30}));
  m.Screen(px, w, h);
  // Pixel 0 still holds colour 1; only its DAC entry changed, and the 6-bit maximum 63 comes out
  // as 0xFF.
  EXPECT_EQ(px[0], 0xFF00FFu);
  m.Out(0x3C7, 2);
  EXPECT_EQ(m.In(0x3C9), 10);
  EXPECT_EQ(m.In(0x3C9), 20);
}

TEST(DosPcMachine, CrtcWriteProtection) {
  PcMachine m;
  m.SetVideoMode(0x13);
  m.Out(0x3D4, 0x01);
  m.Out(0x3D5, 0x3F);
  EXPECT_EQ(m.Crtc(1), 0x4F);  // protected
  m.Out(0x3D4, 0x11);
  // Bit 7 of register 0x11 locks registers 0 to 7. Clearing just that bit keeps the others, and
  // index 0x11 is still selected for the read.
  m.Out(0x3D5, m.In(0x3D5) & 0x7F);
  m.Out(0x3D4, 0x01);
  m.Out(0x3D5, 0x3F);
  EXPECT_EQ(m.Crtc(1), 0x3F);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  m.Screen(px, w, h);
  // Register 1 holds the row's width in units of four pixels, less one: (0x3F + 1) * 4 = 256,
  // against (0x4F + 1) * 4 = 320 before.
  EXPECT_EQ(w, 256);
  // Garbage geometry stays bounded.
  for (int i = 0; i < 0x19; ++i) {
    // Ascending order matters: registers 0 to 7 take 0xFF before register 0x11 gets it and locks
    // them again.
    m.Out(0x3D4, static_cast<uint8_t>(i));
    m.Out(0x3D5, 0xFF);
  }
  m.Screen(px, w, h);
  EXPECT_LE(w, 1024);
  EXPECT_LE(h, 1024);
  EXPECT_EQ(px.size(), static_cast<size_t>(w) * h);
}

TEST(DosPcMachine, TextModeAndPrint) {
  PcMachine m;
  m.SetVideoMode(0x13);
  m.SetVideoMode(0x03);
  EXPECT_EQ(m.VideoMode(), 0x03);
  // The $ ends the string, as in DOS function 9; CR and LF take the cursor to column 0 of row 1,
  // where the 't' lands.
  m.PrintString("Hi\r\nthere$not this");
  EXPECT_EQ(m.Printed(), "Hi\r\nthere");
  EXPECT_EQ(m.TextChar(0, 0), 'H');
  EXPECT_EQ(m.TextChar(0, 1), 't');
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  m.Screen(px, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  // "H": two columns of light grey on black, each glyph line twice.
  EXPECT_EQ(px[0 * 640 + 0], 0xAAAAAAu);
  EXPECT_EQ(px[1 * 640 + 0], 0xAAAAAAu);
  EXPECT_EQ(px[0 * 640 + 2], 0x000000u);
  EXPECT_EQ(px[6 * 640 + 3], 0xAAAAAAu);  // the bar
}

TEST(DosPcMachine, KeyboardInterrupt) {
  PcMachine m;
  g_seen = &m;
  m.KeyboardByte(0x1E);  // no handler yet: latched only
  EXPECT_EQ(m.In(0x60), 0x1E);
  m.SetKeyboardVector(&Handler);
  m.KeyboardByte(0x9E);
  EXPECT_EQ(g_last_code, 0x9E);
  EXPECT_EQ(m.EndOfInterrupts(), 1);
}

TEST(DosPcMachine, OplTimerStatusForDetection) {
  PcMachine m(0x388);
  auto reg = [&](uint8_t r, uint8_t v) {
    m.Out(0x388, r);
    m.Out(0x389, v);
  };
  reg(0x04, 0x60);
  reg(0x04, 0x80);
  EXPECT_EQ(m.In(0x388) & 0xE0, 0);
  // Timer 1 counts up from 0xFF, so it overflows after a single 80 us step; 0x21 starts it with
  // timer 2 masked.
  reg(0x02, 0xFF);
  reg(0x04, 0x21);
  EXPECT_EQ(m.In(0x388) & 0xE0, 0);  // 80 us not yet over
  uint8_t s = 0;
  for (int i = 0; i < 200; ++i) s = m.In(0x388);
  // 0xC0 is the interrupt flag, bit 7, with timer 1's flag, bit 6; timer 2's bit 5 stays clear.
  EXPECT_EQ(s & 0xE0, 0xC0);
  reg(0x04, 0x80);
  EXPECT_EQ(m.In(0x388) & 0xE0, 0);
  reg(0x20, 0x23);
  EXPECT_EQ(m.Opl().regs[0x20], 0x23);
  EXPECT_EQ(m.In(0x220), 0xFF);  // no card elsewhere
}

TEST(DosPcMachine, DosFiles) {
  PcMachine m;
  std::string path = ::testing::TempDir() + "/pc_test_file.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("abcdef", f);
  std::fclose(f);
  int h = m.OpenFile(path.c_str());
  ASSERT_GE(h, 0);
  uint8_t buf[16] = {};
  EXPECT_EQ(m.ReadFile(h, buf, 4), 4);
  // Two of the six bytes are left, so asking for 16 returns 2.
  EXPECT_EQ(m.ReadFile(h, buf, 16), 2);
  EXPECT_EQ(m.ReadFile(h, buf, 16), 0);
  m.CloseFile(h);
  EXPECT_EQ(m.ReadFile(h, buf, 16), -1);
  EXPECT_EQ(m.ReadFile(99, buf, 16), -1);
  m.CloseFile(-3);
  EXPECT_EQ(m.OpenFile((path + ".none").c_str()), -1);
  std::remove(path.c_str());
}

// Keys go in as SDL scancodes. A release sets bit 7 of the last byte only: PgDn's 0xE0, 0x51
// becomes 0xE0, 0xD1. Keypad 8 shares 0x48 with Up but has no prefix.
TEST(DosPcMachine, Set1Scancodes) {
  EXPECT_EQ(Set1Bytes(4, true), (std::vector<uint8_t>{0x1E}));           // A
  EXPECT_EQ(Set1Bytes(4, false), (std::vector<uint8_t>{0x9E}));
  EXPECT_EQ(Set1Bytes(39, true), (std::vector<uint8_t>{0x0B}));          // 0
  EXPECT_EQ(Set1Bytes(30, true), (std::vector<uint8_t>{0x02}));          // 1
  EXPECT_EQ(Set1Bytes(41, true), (std::vector<uint8_t>{0x01}));          // Esc
  EXPECT_EQ(Set1Bytes(67, true), (std::vector<uint8_t>{0x44}));          // F10
  EXPECT_EQ(Set1Bytes(82, true), (std::vector<uint8_t>{0xE0, 0x48}));    // Up
  EXPECT_EQ(Set1Bytes(78, false), (std::vector<uint8_t>{0xE0, 0xD1}));   // PgDn up
  EXPECT_EQ(Set1Bytes(96, true), (std::vector<uint8_t>{0x48}));          // keypad 8
  EXPECT_EQ(Set1Bytes(224, true), (std::vector<uint8_t>{0x1D}));         // left Ctrl
  EXPECT_EQ(Set1Bytes(44, true), (std::vector<uint8_t>{0x39}));          // Space
  EXPECT_TRUE(Set1Bytes(300, true).empty());
}

}  // namespace
}  // namespace dos
