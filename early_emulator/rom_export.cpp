// Early ROM export and disassembler; see rom_export.h.
#include "early_emulator/rom_export.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "common/atomic_file.h"
#include "cpu/cpu.h"
#include "early_emulator/report.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "shell/state.h"

// RomByteAddress reads this on each call, so it must match how the program now in memory was put
// there; until something sets it, the loader's blocks apply.
RomPlacement LoadedRomPlacement = RomPlacement::Blocks;

namespace {

int At(int address) { return ConsoleMemory[address & 0xFFFF]; }

std::string Reg(int n) { return n == 0 ? "rz" : "r" + std::to_string(n); }

// `digits` is a least width, not a limit: 5 with two digits gives "$05", $1234 with two still
// gives "$1234". The mask to 16 bits keeps the text within five characters and its end mark.
std::string Hex(int value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "$%0*X", digits, value & 0xFFFF);
  return text;
}

// Reads the low seven bits as a signed displacement, -64 to 63, and drops the indirect bit above
// them: $3F is 63, $7E is 126 - 128 = -2.
int Signed7(int b) {
  const int d = b & 0x7F;
  return d >= 64 ? d - 128 : d;
}

std::string Indirect(int b1, int value) {
  return ((b1 & 0x80) != 0 ? "*" : "") + Hex(value, 4);
}

struct RegisterEquate {
  const char* name;
  int address;
  const char* comment;
};

// Listed in this order at the top of the export. Names need to stay under 14 characters, as
// RomAsmText cuts or pads them to that column; SPRITES23CTRL, with 13, leaves one blank before
// "equ".
constexpr std::array<RegisterEquate, 31> kRegisterEquates = {{
    {"SPRITE0Y", 0x18F0, nullptr}, {"SPRITE0X", 0x18F1, nullptr},
    {"SPRITE1Y", 0x18F2, nullptr}, {"SPRITE1X", 0x18F3, nullptr},
    {"SPRITE2Y", 0x18F4, nullptr}, {"SPRITE2X", 0x18F5, nullptr},
    {"SPRITE3Y", 0x18F6, nullptr}, {"SPRITE3X", 0x18F7, nullptr},
    {"CRTVOFFSET", 0x18FC, ";CRT vertical scroll register"},
    {"PITCH", 0x18FD, ";also other uses"},
    {"VOLUME", 0x18FE, ";also other uses"},
    {"CHARLINE", 0x18FF, ";DMA register"},
    {"P1LEFTKEYS", 0x1900, nullptr}, {"P1MIDDLEKEYS", 0x1901, nullptr},
    {"P1RIGHTKEYS", 0x1902, nullptr}, {"P1PALLADIUM", 0x1903, nullptr},
    {"P2LEFTKEYS", 0x1904, nullptr}, {"P2MIDDLEKEYS", 0x1905, nullptr},
    {"P2RIGHTKEYS", 0x1906, nullptr}, {"P2PALLADIUM", 0x1907, nullptr},
    {"CONSOLE", 0x1908, nullptr},
    {"RESOLUTION", 0x19F8, ";also other uses"},
    {"BGCOLOR", 0x19F9, ";also other uses"},
    {"SPRITES23CTRL", 0x19FA, nullptr}, {"SPRITES01CTRL", 0x19FB, nullptr},
    {"BGCOLLIDE", 0x19FC, nullptr}, {"SPRITECOLLIDE", 0x19FD, nullptr},
    {"P2PADDLE", 0x19FE, nullptr}, {"P1PADDLE", 0x19FF, nullptr},
    {"PADDLEX", 0x1AF7, nullptr}, {"PADDLEY", 0x1AF8, nullptr},
}};

}  // namespace

namespace {

// The instruction of bytes op, b1, b2 standing at `address`: relative targets
// are counted from there and stay inside its 8 KB page, as the processor does.
void Disassemble(int op, int b1, int b2, int address, std::string& text, int& length) {
  // The low two bits pick a register or condition, the next two the addressing mode, the top three
  // the operation; bit 4 parts the data instructions from the rest.
  const int n = op & 3;
  const int mode = (op >> 2) & 3;
  const int cls = op >> 5;
  const std::string r = Reg(n);
  const std::string imm = Hex(b1, 2);
  const std::string branch = Indirect(b1, (b1 & 0x7F) * 256 + b2);
  const int page = address & ~0x1FFF;
  // Only the low 13 bits of the sum are kept, so a target past the page end wraps: at $1FFF a
  // displacement of 0 gives $2001, written as $0001.
  const std::string relative = Indirect(b1, page | ((address + 2 + Signed7(b1)) & 0x1FFF));
  // Set before any return, so a byte that is no instruction leaves with length 1 and `text`
  // untouched, which RomAsmText takes as its sign to write a DB line.
  length = 1;

  if ((op & 0x10) == 0) {
    static constexpr std::array<const char*, 8> kZ = {"LODZ    ", "EORZ ", "ANDZ  ", "IORZ    ",
                                                      "ADDZ    ", "SUBZ    ", "STRZ    ", "COMZ    "};
    static constexpr std::array<const char*, 8> kI = {"LODI,", "EORI,", "ANDI,", "IORI,",
                                                      "ADDI,", "SUBI,", nullptr, "COMI,"};
    static constexpr std::array<const char*, 8> kName = {"LOD", "EOR", "AND", "IOR",
                                                         "ADD", "SUB", "STR", "COM"};
    // HALT and NOP have to be tested before mode 0, which would print $40 as ANDZ and $C0 as STRZ
    // on register 0.
    if (op == 0x40) {
      text = "HALT";
    } else if (op == 0xC0) {
      text = "NOP";
    } else if (mode == 0) {
      text = std::string(kZ[cls]) + r;
    } else if (mode == 1) {
      if (kI[cls] == nullptr) return;   // $C4-$C7
      text = std::string(kI[cls]) + r + " " + imm;
      length = 2;
    } else if (mode == 2) {
      text = std::string(kName[cls]) + "R," + r + " " + relative;
      length = 2;
    } else {
      // Indexed: the register field names the index register and R0 is loaded.
      const std::string data = Indirect(b1, (b1 & 0x1F) * 256 + b2);
      static constexpr std::array<const char*, 4> kIndex = {"", "+", "-", ""};
      // Bits 5 and 6 of the second byte choose the indexing: 0 none, 1 counting up, 2 counting
      // down, 3 plain. $0D $B2 $34 has 1 there, so it reads "LODA,rz *$1234,r1+".
      const int index = (b1 >> 5) & 3;
      text = std::string(kName[cls]) + "A," +
             (index == 0 ? r + " " + data : "rz " + data + ",r" + std::to_string(n) + kIndex[index]);
      length = 3;
    }
    return;
  }

  switch (op) {
    // These opcodes also fit the branch pattern below, so they are taken first. Their target
    // counts from address 0, not from the instruction, and a negative one lands at the end of the
    // first 8 KB: $70 is -16, giving $1FF0.
    case 0x9B: case 0xBB: {
      const int d = Signed7(b1);
      text = std::string(op == 0x9B ? "ZBRR    " : "ZBSR    ") + Indirect(b1, d < 0 ? 0x2000 + d : d);
      length = 2;
      return;
    }
    case 0x9F: case 0xBF:
      text = std::string(op == 0x9F ? "BXA,R3  " : "BSXA,R3 ") + branch;
      length = 3;
      return;
    case 0x12: text = "SPSU RZ"; return;
    case 0x13: text = "SPSL RZ"; return;
    case 0x92: text = "LPSU RZ"; return;
    case 0x93: text = "LPSL RZ"; return;
    case 0x74: case 0x75: case 0x76: case 0x77: {
      static constexpr std::array<const char*, 4> kPs = {"CPSU    ", "CPSL    ", "PPSU    ", "PPSL    "};
      text = std::string(kPs[n]) + imm;
      length = 2;
      return;
    }
    case 0xB4: case 0xB5:
      text = std::string(op == 0xB4 ? "TPSU    " : "TPSL    ") + imm;
      length = 2;
      return;
    case 0x10: case 0x11: case 0x90: case 0x91: case 0xB6: case 0xB7:
      return;   // no instruction
    default:
      break;
  }

  if ((op & 0x18) == 0x18) {   // branches
    static constexpr std::array<const char*, 8> kR = {"BCTR,", "BSTR,", "BRNR,", "BSNR,",
                                                      "BCFR,", "BSFR,", "BIRR,", "BDRR,"};
    static constexpr std::array<const char*, 8> kA = {"BCTA,", "BSTA,", "BRNA,", "BSNA,",
                                                      "BCFA,", "BSFA,", "BIRA,", "BDRA,"};
    if (mode == 2) {
      text = std::string(kR[cls]) + r + " " + relative;
      length = 2;
    } else {
      text = std::string(kA[cls]) + r + " " + branch;
      length = 3;
    }
    return;
  }

  switch (op & 0xFC) {
    case 0x30: text = "REDC " + r; return;
    case 0x50: text = "RRR," + r; return;
    case 0x70: text = "REDD," + r; return;
    case 0xB0: text = "WRTC," + r; return;
    case 0xD0: text = "RRL," + r; return;
    case 0xF0: text = "WRTD," + r; return;
    case 0x14: {
      static constexpr std::array<const char*, 4> kCond = {"EQ", "GR", "LS", "UN"};
      text = std::string("RETC,") + kCond[n];
      return;
    }
    case 0x34: text = "RETE," + r; return;
    case 0x54: text = "REDE " + r + " " + imm; length = 2; return;
    case 0xD4: text = "WRTE " + r + " " + imm; length = 2; return;
    case 0x94: text = "DAR    " + r; return;
    case 0xF4: text = "TMI," + r + "  " + imm; length = 2; return;
    default: return;
  }
}

}  // namespace

int RomByteAddress(int offset) {
  if (LoadedRomPlacement == RomPlacement::Linear) return offset & 0xFFFF;
  // Block placement leaves $1000-$1FFF and $3000-$3FFF out: offset $0FFF stays, $1000 becomes
  // $2000, $2000 becomes $4000, $5FFF becomes $7FFF, and $6000 is back at 0.
  const int k = offset % 0x6000;   // the loader wraps past $7FFF
  if (k < 0x1000) return k;
  if (k < 0x2000) return k + 0x1000;
  return k + 0x2000;
}

void DisassembleOpcode(std::string& text, int& length) {
  const int iar = Cpu.IAR;
  Disassemble(At(iar), At(iar + 1), At(iar + 2), iar, text, length);
}

// Uses IAR as a file offset, which is also the address that relative targets count from. IAR ends
// at the ROM size, so the caller has to reset the console before a program can run again.
std::string RomAsmText() {
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\r\n"; };
  Cpu.IAR = 0;
  line(";Pelto compatible");
  line(";");
  for (const char* s : {"z     equ  0", "eq    equ  z", "p     equ  1", "gt    equ  p",
                        "n     equ  2", "lt    equ  n", "un    equ  3"})
    line(s);
  line(";");
  for (const RegisterEquate& e : kRegisterEquates) {
    std::string name = e.name;
    name.resize(14, ' ');
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04Xh", e.address);
    line(name + "equ " + hex + (e.comment != nullptr ? std::string(" ") + e.comment : ""));
  }
  line(";");
  line("        org     00000h");
  line(";");
  if (Shell.RomSize < 1) Shell.RomSize = 1;
  auto byte = [](int offset) { return At(RomByteAddress(offset)); };
  do {
    const int at = Cpu.IAR;
    std::string text = " ";
    int length = 1;
    Disassemble(byte(at), byte(at + 1), byte(at + 2), at, text, length);
    // An instruction cut off by the ROM's end gives up only its first byte: with $1F last but one,
    // that byte becomes DB and the walk goes on at the next one.
    if (text == " " || at + length > Shell.RomSize) {
      text = "DB       " + Hex(byte(at), 2);
      length = 1;
    }
    Cpu.IAR += length;
    line("        " + text);
  } while (Cpu.IAR < Shell.RomSize);
  line(";");
  line("        end");
  return out;
}

// A cancelled dialog returns before anything is changed. Past that point the console is reset even
// when the write fails, because RomAsmText has already moved IAR.
void ExportRomAsm() {
  std::string name = platform::dialogs().SaveFile("Save - Disassemble ROM to ASM file",
                                                  "(*.ASM) Assembler source file:asm");
  if (name.empty()) return;
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != ".asm") name += ".asm";
  const std::string text = RomAsmText();
  std::string error;
  if (!suite::WriteFileAtomically(name, text, &error))
    early::ReportFailedSave(name, error);
  platform::input().DiscardKeys();
  ResetConsole();
}
