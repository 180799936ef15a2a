// The monitor's text console, screen, disassembly and key commands.
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

#include "fixture.h"

namespace pmemu::testing {
namespace {

class PmemuMonitorTest : public PmemuTest {
 protected:
  void SetUp() override {
    PmemuTest::SetUp();
    FillCartridgeSpace();
    InstallKeyboardHandler();
    StartVideo();
    ResetMachineState();
  }

  // Reads characters back from the screen by matching cells to the font.
  std::string Text(int column, int row, int length) {
    static const char kChars[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:,.+-*#'!$";
    std::string out;
    for (int c = column; c < column + length; ++c) {
      uint8_t bits[8] = {};
      const uint8_t* cell = machine.VideoMemory() + row * 8 * 320 + c * 8;
      uint8_t paper = cell[7 * 320 + 7];  // every glyph but ] has a free corner
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (cell[y * 320 + x] != paper) bits[y] |= static_cast<uint8_t>(0x80 >> x);
      char found = '?';
      for (const char* k = kChars; *k; ++k)
        if (std::memcmp(MonitorGlyph(static_cast<uint8_t>(*k)), bits, 8) == 0) {
          found = *k;
          break;
        }
      out += found;
    }
    return out;
  }

  std::string Disassemble(std::vector<uint8_t> bytes, int* length = nullptr) {
    for (size_t i = 0; i < bytes.size(); ++i) g.memory[0x0200 + i] = bytes[i];
    char text[64];
    int n = DisassembleLine(0x0200, text, sizeof text);
    if (length) *length = n;
    return text;
  }

  // Keys for the monitor: each listed key is pressed and released in turn
  // (with Ctrl held around it when asked).
  void Script(std::vector<std::pair<uint8_t, bool>> keys) {
    actions.clear();
    for (auto [k, ctrl] : keys) {
      if (ctrl) actions.push_back({scan::Ctrl, true});
      actions.push_back({k, true});
      actions.push_back({k, false});
      if (ctrl) actions.push_back({scan::Ctrl, false});
    }
    actions.push_back({scan::F9, true});
    actions.push_back({scan::F9, false});
    machine.on_idle = [this](dos::FakeMachine& m) {
      if (actions.empty()) throw std::runtime_error("the monitor waits for more keys");
      auto [k, down] = actions.front();
      actions.pop_front();
      if (down) m.Press(k);
      else m.Release(k);
    };
  }
  std::deque<std::pair<uint8_t, bool>> actions;
};

TEST_F(PmemuMonitorTest, DisassemblyTemplates) {
  struct Case { std::vector<uint8_t> bytes; const char* text; int length; };
  const Case cases[] = {
      {{0x0C, 0x20, 0x10}, "LODA R0,0010,R0+", 3},
      {{0x0D, 0x60, 0x10}, "LODA R0,0010,R1", 3},
      {{0x0D, 0x90, 0x10}, "LODA R1,*1010", 3},
      {{0xCE, 0x58, 0x00}, "STRA R0,1800,R2-", 3},
      {{0x9B, 0x85}, "BCFR UN,*05", 2},
      {{0x9F, 0x80, 0x10}, "BCFA UN,*0010", 3},
      {{0x1C, 0x7F, 0xFF}, "BCTA EQ,7FFF", 3},
      {{0x5A, 0x10}, "BRNR R2,10", 2},
      {{0xFF, 0x01, 0x00}, "BDRA R3,0100", 3},
      {{0xB6}, "DB B6", 1},
      {{0xC5}, "DB C5", 1},
      {{0x40}, "HALT", 1},
      {{0xC0}, "NOP", 1},
      {{0x41}, "ANDZ R1", 1},
      {{0xC3}, "STRZ R3", 1},
      {{0x04, 0x12}, "LODI R0,#12", 2},
      {{0xF5, 0x03}, "TMI R1,#03", 2},
      {{0x76, 0xFF}, "PPSU #FF", 2},
      {{0xB5, 0x01}, "TPSL #01", 2},
      {{0x17}, "RETC UN", 1},
      {{0x35}, "RETE GT", 1},
      {{0x96}, "DAR R2", 1},
      {{0xD1}, "RRL R1", 1},
      {{0x12}, "SPSU", 1},
      {{0x93}, "LPSL", 1},
      {{0xE9, 0xFF}, "COMR R1,*7F", 2},
  };
  for (const Case& c : cases) {
    int n = 0;
    EXPECT_EQ(Disassemble(c.bytes, &n), c.text);
    EXPECT_EQ(n, c.length) << c.text;
  }
  // Operand bytes wrap from $3FFF to $0000.
  g.memory[0x3FFF] = 0x04;
  g.memory[0x0000] = 0x99;
  char text[32];
  DisassembleLine(0x3FFF, text, sizeof text);
  EXPECT_STREQ(text, "LODI R0,#99");
}

TEST_F(PmemuMonitorTest, ConsoleCodes) {
  SelectVideoMode(1);
  PutConsoleChar(0x0C);
  PutConsoleChar(0x80 | 14);                 // ink 14
  PutConsoleChar(0x90 | 1);                  // paper 1
  PutConsoleChar(0xA0 + 39);                 // column 39
  PutConsoleChar(0xC8 + 3);                  // row 3
  PutConsoleChar('a');                       // lower case shows as A
  EXPECT_EQ(g.column, 0);
  EXPECT_EQ(g.row, 4);
  EXPECT_EQ(Text(39, 3, 1), "A");
  const uint8_t* cell = machine.VideoMemory() + 3 * 8 * 320 + 39 * 8;
  EXPECT_EQ(cell[0], 1);       // paper
  EXPECT_EQ(cell[2], 14);      // ink (top line of A is $38)
  PutConsoleChar(0xC8 + 23);
  PutConsoleChar(0x0D);
  PutConsoleChar(0x0D);        // row 24 wraps to row 0
  EXPECT_EQ(g.row, 0);
  PutConsoleChar('~');         // not in the font: blank
  EXPECT_EQ(Text(0, 0, 1), " ");
  PutConsoleChar(0xE5);        // ignored
  EXPECT_EQ(g.column, 1);
  PutConsoleChar(0x0C);        // clear to paper
  EXPECT_EQ(machine.VideoMemory()[63999], 1);
  EXPECT_EQ(g.column, 0);
}

TEST_F(PmemuMonitorTest, ScreenShowsRegistersStackCodeAndMemory) {
  g.emu.PC = 0x0123;
  g.emu.R[0] = 0xAB;
  g.emu.Rb[2] = 0x3C;
  g.emu.PSU = 0x81;
  g.emu.PSL = 0x40;
  g.emu.cycle_budget = -2;
  g.emu.frame_counter = 0x123456;
  g.emu.line = 0x28;
  g.emu.return_stack[1] = 0x0456;
  g.breakpoint = 0x0777;
  g.memory[0x0123] = 0x04;
  g.memory[0x0124] = 0x12;
  g.memory[0x1800] = 0x18;
  g.memory[0x1801] = 0x3C;
  g.disassembly_cursor = 0x0123;
  SelectVideoMode(1);
  DrawDebugMonitor();
  EXPECT_EQ(Text(5, 0, 29), "EMERSON ARCADIA 2001 EMULATOR");
  EXPECT_EQ(Text(1, 2, 8), "PC :0123");
  EXPECT_EQ(Text(1, 3, 6), "R0 :AB");
  EXPECT_EQ(Text(1, 9, 6), "R3':3C");
  EXPECT_EQ(Text(1, 10, 9), "CYC:FFFFE");
  EXPECT_EQ(Text(1, 11, 5), "SP :1");
  EXPECT_EQ(Text(1, 12, 12), "PSU:1......1");
  EXPECT_EQ(Text(1, 13, 12), "PSL:.1......");
  EXPECT_EQ(Text(1, 14, 8), "BRK:0777");
  EXPECT_EQ(Text(1, 15, 13), "FRM:234560028");
  EXPECT_EQ(Text(10, 2, 6), "STACK:");
  EXPECT_EQ(Text(11, 3, 4), "3FFF");
  EXPECT_EQ(Text(11, 4, 4), "0456");
  EXPECT_EQ(Text(17, 2, 16), "0123:LODI R0,#12");
  EXPECT_EQ(Text(5, 17, 11), "1800: 18 3C");
  EXPECT_EQ(Text(5, 18, 5), "1808:");
  // The memory glyph shows the row's bytes as a picture.
  const uint8_t* cell = machine.VideoMemory() + 17 * 8 * 320 + 35 * 8;
  EXPECT_EQ(cell[3], 15);                 // $18: pixels 3-4 set on line 0
  EXPECT_EQ(cell[0], 0);
  EXPECT_EQ(cell[320 + 2], 15);           // $3C on line 1
  // Colours: labels 11, values 15, title 14.
  EXPECT_EQ(machine.VideoMemory()[2 * 8 * 320 + 1 * 8 + 1], 11);  // "P" left column
  EXPECT_EQ(machine.VideoMemory()[0 * 8 * 320 + 5 * 8 + 0], 14);  // "E" left column
}

TEST_F(PmemuMonitorTest, CursorKeys) {
  Script({{scan::D1, false}, {scan::D2, false}, {scan::D3, false}, {scan::D4, false},
          {scan::D5, false}, {scan::Up, true}, {scan::PgDn, false}, {scan::F1, false}});
  g.memory_cursor = 0x0000;
  RunDebugMonitor();
  EXPECT_EQ(g.breakpoint, 0x234D);     // $2345 then PgDn
  EXPECT_EQ(g.memory_cursor, 0x3FFF);  // Ctrl+Up from $0000
}

TEST_F(PmemuMonitorTest, StepAndRunCommands) {
  // 0: lodi r0,#42  2: nop  3: stra r0,$1810  6: nop ...
  const uint8_t program[] = {0x04, 0x42, 0xC0, 0xCC, 0x18, 0x10, 0xC0, 0xC0, 0xC0, 0xC0};
  std::memcpy(g.memory, program, sizeof program);
  g.emu.CYCLESPERSCANLINE = 100;

  Script({{scan::F8, false}});
  RunDebugMonitor();
  EXPECT_EQ(g.emu.PC, 2);
  EXPECT_EQ(g.emu.R[0], 0x42);

  // Ctrl+1,8,1,0 puts the memory cursor on $1810; F4 runs until it changes.
  Script({{scan::D1, true}, {scan::D8, true}, {scan::D1, true}, {scan::D0, true}, {scan::F4, false}});
  RunDebugMonitor();
  EXPECT_EQ(g.memory_cursor, 0x1810);
  EXPECT_EQ(g.emu.PC, 6);
  EXPECT_EQ(g.memory[0x1810], 0x42);

  // The same with each Ctrl+digit tapped whole between two looks at the keys.
  std::deque<uint8_t> taps = {scan::D1, scan::D8, scan::D2, scan::D0};
  machine.on_idle = [&taps](dos::FakeMachine& m) {
    if (taps.empty()) {  // then F9 leaves the monitor
      if (g.KeyStateTable[scan::F9]) m.Release(scan::F9);
      else m.Press(scan::F9);
      return;
    }
    m.Press(scan::Ctrl);
    m.Press(taps.front());
    m.Release(taps.front());
    m.Release(scan::Ctrl);
    taps.pop_front();
  };
  RunDebugMonitor();
  EXPECT_EQ(g.memory_cursor, 0x1820);
  EXPECT_EQ(g.disassembly_cursor, 6);

  // F7 runs to the disassembly cursor (8), F1 + F6 to a breakpoint (9).
  Script({{scan::D0, false}, {scan::D0, false}, {scan::D0, false}, {scan::D8, false},
          {scan::F7, false}});
  RunDebugMonitor();
  EXPECT_EQ(g.emu.PC, 8);
  Script({{scan::D0, false}, {scan::D0, false}, {scan::D0, false}, {scan::D9, false},
          {scan::F1, false}, {scan::F6, false}});
  RunDebugMonitor();
  EXPECT_EQ(g.emu.PC, 9);
  EXPECT_EQ(g.breakpoint, 9);

  // Home puts the disassembly cursor back on PC.
  Script({{scan::D3, false}, {scan::Home, false}});
  RunDebugMonitor();
  EXPECT_EQ(g.disassembly_cursor, 9);
}

TEST_F(PmemuMonitorTest, F5ShowsTheGamePicture) {
  g.memory[0x1800] = 0x03;
  std::memset(g.memory + 0x1980, 0xFF, 8);
  g.CharacterShapes[56][0] = 0xFF;
  g.memory[0x18F0] = 0xEF;
  g.memory[0x18F1] = 0x2B;
  g.memory[0x19FC] = 0x00;
  int shown_mode = 0;
  Script({{scan::F5, false}, {scan::Home, false}});
  auto script = machine.on_idle;
  machine.on_idle = [&](dos::FakeMachine& m) {
    if (g.selected_mode == 3) shown_mode = 3;
    script(m);
  };
  RunDebugMonitor();
  EXPECT_EQ(shown_mode, 3);
  EXPECT_EQ(g.selected_mode, 1);
  EXPECT_EQ(g.memory[0x19FC], 0xFE);  // set afresh by the frame
}

}  // namespace
}  // namespace pmemu::testing
