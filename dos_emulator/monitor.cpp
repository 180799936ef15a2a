// The debug monitor: a 40x25 text console drawn in 8x8 glyphs straight into
// mode 13h memory, the monitor screen (registers, return stack, 14 lines of
// disassembly, 7 rows of memory) and its single-key command loop.
#include <cstdio>
#include <cstring>
#include <string>

#include "dos_emulator/pmemu.h"

namespace pmemu {

namespace {

// `glyph` holds eight rows from top to bottom, bit 7 the leftmost pixel: PutConsoleChar tests it
// with 0x80 >> x.
struct FontEntry {
  char c;
  uint8_t glyph[8];
};

// Characters beside blank, digits and letters (which use the console's
// character generator shapes).
constexpr FontEntry kExtraFont[] = {
    {'(', {0x18, 0x30, 0x60, 0x60, 0x60, 0x30, 0x18, 0x00}},
    {')', {0x30, 0x18, 0x0C, 0x0C, 0x0C, 0x18, 0x30, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x38, 0x38, 0x00, 0x00}},
    {'"', {0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x38, 0x38, 0x70, 0x00}},
    {'+', {0x00, 0x18, 0x18, 0x7E, 0x18, 0x18, 0x00, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x7C, 0x00, 0x00, 0x00, 0x00}},
    {'>', {0xF0, 0xF8, 0x7C, 0x3E, 0x7C, 0xF8, 0xF0, 0x00}},
    {'$', {0x18, 0x7C, 0xC0, 0x7E, 0x03, 0x7E, 0x18, 0x00}},
    {'!', {0x18, 0x3C, 0x3C, 0x18, 0x00, 0x18, 0x18, 0x00}},
    {':', {0x00, 0x00, 0x18, 0x18, 0x00, 0x18, 0x18, 0x00}},
    {'[', {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
    {']', {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
    {'{', {0x18, 0x18, 0x18, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
    {'\'', {0x18, 0x18, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'@', {0x7C, 0xC6, 0xC6, 0xDE, 0xD6, 0xD6, 0x1E, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x00}},
    {'?', {0x7C, 0xC6, 0xC6, 0x0C, 0x18, 0x00, 0x18, 0x00}},
    {'#', {0x6C, 0x6C, 0xFE, 0x6C, 0xFE, 0x6C, 0x6C, 0x00}},
    {'=', {0x00, 0x00, 0xFE, 0xFE, 0x00, 0xFE, 0xFE, 0x00}},
    {';', {0x00, 0x00, 0x18, 0x18, 0x00, 0x18, 0x18, 0x30}},
    {'*', {0x00, 0x44, 0x28, 0x7C, 0x28, 0x44, 0x00, 0x00}},
};

}  // namespace

// Has capitals only, so callers fold lower case first, as PutConsoleChar does. '%' is no percent
// sign: it yields the live bytes of g.memory_glyph, which must be filled before it is printed.
const uint8_t* MonitorGlyph(uint8_t c) {
  static const uint8_t blank[8] = {};
  // Digits start at shape 16 and letters at 26, so 'A' is shape 26 and 'Z' is 51.
  if (c >= '0' && c <= '9') return kInitialShapes[16 + (c - '0')];
  if (c >= 'A' && c <= 'Z') return kInitialShapes[26 + (c - 'A')];
  if (c == '%') return g.memory_glyph;
  for (const FontEntry& f : kExtraFont)
    if (f.c == c) return f.glyph;
  return blank;
}

namespace {

constexpr const char* kFamilies[8] = {"lod", "eor", "and", "ior", "add", "sub", "str", "com"};
constexpr const char* kConditions[4] = {"eq", "gt", "lt", "un"};

// The template of an opcode (lower case, fields ".n", "!" for the absolute
// load/store/arithmetic forms).
std::string Template(uint8_t o) {
  if (IsTrappingOpcode(o)) return "db .0";
  // Bits 0-1 are the register or condition, bits 2-3 the addressing form. $0D gives r = 1, sub = 3
  // and family 0, hence "!loda r1,.4".
  int r = o & 3, sub = (o >> 2) & 3;
  char buf[32];
  const char* cc = kConditions[r];
  if (!(o & 0x10)) {
    const char* fam = kFamilies[o >> 5];
    // These two would otherwise decode as "andz r0" and "strz r0", so they are tested before the
    // mode table is used.
    if (o == 0x40) return "halt";
    if (o == 0xC0) return "nop";
    static constexpr const char* kModes[4] = {"%sz r%d", "%si r%d,#.1", "%sr r%d,.3", "!%sa r%d,.4"};
    std::snprintf(buf, sizeof buf, kModes[sub], fam, r);
    return buf;
  }
  // Form 2 is the relative branch with a one-byte field (.3); other forms reaching here get the
  // absolute name and a two-byte field (.2). $1B becomes "bctr un,.3".
  auto branch = [&](const char* rel, const char* abs, bool by_register) {
    if (by_register)
      std::snprintf(buf, sizeof buf, sub == 2 ? "%s r%d,.3" : "%s r%d,.2", sub == 2 ? rel : abs, r);
    else
      std::snprintf(buf, sizeof buf, sub == 2 ? "%s %s,.3" : "%s %s,.2", sub == 2 ? rel : abs, cc);
    return std::string(buf);
  };
  switch (o & 0xF0) {
    case 0x10:
      if (o == 0x12) return "spsu";
      if (o == 0x13) return "spsl";
      if (sub == 1) return std::string("retc ") + cc;
      return branch("bctr", "bcta", false);
    case 0x30:
      if (sub == 1) return std::string("rete ") + cc;
      return branch("bstr", "bsta", false);
    case 0x50:
      if (sub == 0) return "rrr r" + std::to_string(r);
      return branch("brnr", "brna", true);
    case 0x70: {
      static constexpr const char* kPs[4] = {"cpsu #.1", "cpsl #.1", "ppsu #.1", "ppsl #.1"};
      if (sub == 1) return kPs[r];
      return branch("bsnr", "bsna", true);
    }
    case 0x90:
      if (o == 0x92) return "lpsu";
      if (o == 0x93) return "lpsl";
      if (sub == 1) return "dar r" + std::to_string(r);
      return branch("bcfr", "bcfa", false);
    case 0xB0:
      if (o == 0xB4) return "tpsu #.1";
      if (o == 0xB5) return "tpsl #.1";
      return branch("bsfr", "bsfa", false);
    case 0xD0:
      if (sub == 0) return "rrl r" + std::to_string(r);
      return branch("birr", "bira", true);
    default:  // $F0
      if (sub == 1) return "tmi r" + std::to_string(r) + ",#.1";
      return branch("bdrr", "bdra", true);
  }
}

// Keeps only the low `digits` hex digits: $1234 with 2 digits gives "34".
void AppendHex(std::string& s, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) s += "0123456789ABCDEF"[(value >> (4 * i)) & 15];
}

void Ink(uint8_t c) { PutConsoleChar(static_cast<uint8_t>(0x80 | (c & 15))); }
// Column 0-39, row 0-23: row 24 would give code $E0, which PutConsoleChar ignores.
void At(int column, int row) {
  PutConsoleChar(static_cast<uint8_t>(0xA0 + column));
  PutConsoleChar(static_cast<uint8_t>(0xC8 + row));
}

void PrintBinary(uint8_t v) {
  for (int b = 7; b >= 0; --b) PutConsoleChar((v >> b & 1) ? '1' : '.');
}

}  // namespace

// The order is a contract with RunDebugMonitor, which acts on the index WaitForListedKey returns:
// 0-15 are hex digits, 16-19 cursor moves, 20-27 commands. The closing 0 ends the searches through
// the list.
const uint8_t kMonitorKeys[] = {
    scan::D0, scan::D1, scan::D2, scan::D3, scan::D4, scan::D5, scan::D6, scan::D7,
    scan::D8, scan::D9, scan::A,  scan::B,  scan::C,  scan::D,  scan::E,  scan::F,
    scan::Up, scan::Down, scan::PgUp, scan::PgDn, scan::Home, scan::F8, scan::F7, scan::F1,
    scan::F6, scan::F5, scan::F4, scan::F9, 0};

void ClearScreen() { std::memset(g.video_memory, 0, 64000); }

// Text and control codes share this one byte stream; a code in none of the ranges does nothing.
// The cursor wraps from column 39 to the next row and from row 24 to row 0, and nothing scrolls.
void PutConsoleChar(uint8_t code) {
  if (code >= 0x20 && code <= 0x7F) {
    uint8_t c = (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 32) : code;
    const uint8_t* glyph = MonitorGlyph(c);
    // With 320 bytes a line, row 2, column 5 starts at 2 * 8 * 320 + 5 * 8 = 5160.
    uint8_t* cell = g.video_memory + g.row * 8 * g.bytes_per_line + g.column * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        cell[y * g.bytes_per_line + x] = (glyph[y] & (0x80 >> x)) ? g.ink : g.paper;
    if (++g.column == 40) {
      g.column = 0;
      if (++g.row > 24) g.row = 0;
    }
  } else if (code == 0x0D) {
    g.column = 0;
    if (++g.row > 24) g.row = 0;
  } else if (code == 0x0C) {
    ClearScreen();
    std::memset(g.video_memory, g.paper, 64000);
    g.column = 0;
    g.row = 0;
  } else if (code >= 0x80 && code <= 0x8F) {
    g.ink = code & 0x0F;
  } else if (code >= 0x90 && code <= 0x9F) {
    g.paper = code & 0x0F;
  } else if (code >= 0xA0 && code <= 0xC7) {
    g.column = static_cast<uint8_t>(code - 0xA0);
  } else if (code >= 0xC8 && code <= 0xDF) {
    g.row = static_cast<uint8_t>(code - 0xC8);
  }
}

void PrintHexField(uint32_t value, int digits) {
  std::string s;
  AppendHex(s, value, digits);
  PrintText(s.c_str());
}

void PrintText(const char* text) {
  while (*text) PutConsoleChar(static_cast<uint8_t>(*text++));
}

// Expands the opcode's template, replacing each ".n" field with operand bytes. Peek wraps
// addresses, so a line may run past $3FFF.
int DisassembleLine(uint16_t address, char* out, int size) {
  uint8_t o = Peek(address);
  std::string t = Template(o);
  int used = 1;
  // Each call consumes one operand byte, so the length returned follows from the fields in the
  // template.
  auto next = [&]() { return Peek(address + used++); };
  std::string s;
  size_t i = 0;
  bool absolute_form = !t.empty() && t[0] == '!';
  if (absolute_form) {
    i = 1;
    size_t at = t.find(" r");
    if (at != std::string::npos && at + 2 < t.size()) {
      uint8_t h = Peek(address + 1);
      // When the operand has index bits, the opcode's register is the index and R0 takes the data,
      // so the printed register changes. $0D $65 $00 shows as "LODA R0,0500,R1". The byte is
      // peeked, not consumed, because field .4 reads it again.
      t[at + 2] = static_cast<char>('0' + ((h & 0x60) ? 0 : (o & 3)));
    }
  }
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c != '.' || i + 1 >= t.size()) {
      s += c;
      continue;
    }
    char f = t[++i];
    if (f == '0') {
      AppendHex(s, o, 2);
    } else if (f == '1') {
      AppendHex(s, next(), 2);
    } else if (f == '3') {
      // The displacement is shown raw, not as a target address: a branch back by 2 prints 7E. Bit
      // 7 marks indirection.
      uint8_t d = next();
      if (d & 0x80) s += '*';
      AppendHex(s, d & 0x7F, 2);
    } else if (f == '4') {
      uint8_t h = next(), l = next();
      if (h & 0x80) s += '*';
      AppendHex(s, ((h & 0x1F) << 8) | l, 4);
      // 1 is indexing with increment, 2 with decrement, 3 plain indexing; 0 leaves the address
      // unindexed.
      int index = (h >> 5) & 3;
      if (index) {
        s += ",r";
        s += static_cast<char>('0' + (o & 3));
        if (index == 1) s += '+';
        if (index == 2) s += '-';
      }
    } else {  // .2 and codes 5-7
      uint8_t h = next(), l = next();
      if (h & 0x80) s += '*';
      AppendHex(s, ((h & 0x7F) << 8) | l, 4);
    }
  }
  // Folded only now, since the search for " r" above relies on the template's lower case.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::snprintf(out, static_cast<size_t>(size), "%s", s.c_str());
  return used;
}

void DrawDebugMonitor() {
  const EmulatorState& e = g.emu;
  g.paper = 0;
  PutConsoleChar(0x0C);
  Ink(14);
  At(5, 0);
  PrintText("Emerson Arcadia 2001 Emulator");

  struct Field { const char* label; uint32_t value; int digits; };
  // A digit count of 0 asks for binary. A negative cycle budget shows its low 20 bits, so -1 reads
  // FFFFF.
  const Field fields[] = {
      {"PC", e.PC, 4},       {"R0", e.R[0], 2},    {"R1", e.R[1], 2},  {"R2", e.R[2], 2},
      {"R3", e.R[3], 2},     {"R1'", e.Rb[0], 2},  {"R2'", e.Rb[1], 2}, {"R3'", e.Rb[2], 2},
      {"Cyc", static_cast<uint32_t>(e.cycle_budget), 5}, {"SP", e.PSU & 7u, 1},
      {"PSU", e.PSU, 0},     {"PSL", e.PSL, 0},    {"Brk", g.breakpoint, 4},
      {"Frm", e.frame_counter, 5}};
  for (int i = 0; i < 14; ++i) {
    Ink(11);
    At(1, 2 + i);
    PrintText(fields[i].label);
    At(4, 2 + i);
    PutConsoleChar(':');
    Ink(15);
    if (fields[i].digits)
      PrintHexField(fields[i].value, fields[i].digits);
    else
      PrintBinary(static_cast<uint8_t>(fields[i].value));
  }
  // The scanline number directly follows the frame counter, whose five digits fill columns 5-9 of
  // this row.
  At(10, 15);
  PrintHexField(e.line, 4);

  Ink(11);
  At(10, 2);
  PrintText("Stack:");
  Ink(15);
  for (int i = 0; i < 8; ++i) {
    At(11, 3 + i);
    PrintHexField(e.return_stack[i], 4);
  }

  uint16_t a = g.memory_cursor;
  for (int r = 17; r <= 23; ++r) {
    Ink(11);
    At(5, r);
    PrintHexField(a, 4);
    PutConsoleChar(':');
    Ink(15);
    for (int i = 0; i < 8; ++i) {
      // Saved while the hex is printed, so that the '%' after the loop can draw the same eight
      // bytes as an 8x8 picture.
      g.memory_glyph[i] = Peek(a + i);
      PutConsoleChar(' ');
      PrintHexField(g.memory_glyph[i], 2);
    }
    PutConsoleChar(' ');
    PutConsoleChar('%');
    a = static_cast<uint16_t>((a + 8) & 0x3FFF);
  }

  a = g.disassembly_cursor;
  for (int r = 2; r <= 15; ++r) {
    char text[48];
    int n = DisassembleLine(a, text, sizeof text);
    Ink(11);
    At(17, r);
    PrintHexField(a, 4);
    PutConsoleChar(':');
    Ink(15);
    PrintText(text);
    // Steps by the instruction's length, so the listing is only aligned if the cursor is at an
    // instruction's first byte.
    a = static_cast<uint16_t>((a + n) & 0x3FFF);
  }
}

// The inner loop edits cursors and the breakpoint; a command leaves it, and the outer loop then
// restores the video mode and moves the disassembly to the new PC. Only F9 returns. A step can
// also leave by exception, for example on F10 or F5 at a frame's end, and StartEmulator then calls
// the monitor again.
void RunDebugMonitor() {
  for (;;) {
    SelectVideoMode(1);
    g.disassembly_cursor = g.emu.PC;
    bool redraw_only = true;
    while (redraw_only) {
      DrawDebugMonitor();
      uint8_t k = WaitForListedKey(kMonitorKeys);
      bool ctrl = g.listed_key_with_ctrl;
      // Ctrl directs digits and moves to the memory cursor instead of the disassembly cursor.
      uint16_t& cursor = ctrl ? g.memory_cursor : g.disassembly_cursor;
      if (k <= 15) {
        // Digits shift in from the right: $1234 followed by 5 becomes $2345, cut to the 14-bit
        // address space.
        cursor = static_cast<uint16_t>(((cursor << 4) | k) & 0x3FFF);
      } else if (k <= 19) {
        static constexpr int kMoves[4] = {-1, 1, -8, 8};
        cursor = static_cast<uint16_t>((cursor + kMoves[k - 16]) & 0x3FFF);
      } else if (k == 23) {
        g.breakpoint = g.disassembly_cursor;
      } else {
        redraw_only = false;
        switch (k) {
          // Home has no action of its own: leaving the inner loop already brings the cursor back
          // to the PC.
          case 20: break;
          case 21: StepEmulation(); break;
          // Steps before comparing, because the cursor starts out equal to the PC and a test first
          // would run nothing. If the address is never reached, F10 or Esc still ends the run
          // through EndScanline.
          case 22: do StepEmulation(); while (g.emu.PC != g.disassembly_cursor); break;
          case 24: do StepEmulation(); while (g.emu.PC != g.breakpoint); break;
          case 25:
            RenderFrame();
            // Keeps the picture up until a listed key is pressed; that key is used up here and not
            // run as a command.
            WaitForListedKey(kMonitorKeys);
            break;
          case 26: {
            uint16_t at = g.memory_cursor;
            uint8_t before = g.memory[at];
            // Stops after the first instruction that leaves a different value at the memory
            // cursor; writing the same value again goes unnoticed. The direct index stays in range
            // because edits mask the cursor to $3FFF.
            do StepEmulation(); while (g.memory[at] == before);
            break;
          }
          default: return;  // F9
        }
      }
    }
  }
}

}  // namespace pmemu
