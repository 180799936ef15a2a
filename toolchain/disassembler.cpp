/*
 * Turns ROM bytes into Signetics 2650 assembler source, one instruction at a time. The walker sets
 * Cpu.IAR and puts a DB line into Toolchain.DisText, then the decoder overwrites that line and
 * sets DisLength if the byte is an instruction. Direct branches record their targets in DisLabels
 * and DisLabelMark as they are decoded, so a first silent walk collects the labels that the second
 * walk writes. The label tables must be cleared before the first walk and kept between the two.
 * Cpu.IAR is the processor's own register, so the menu action ends by resetting the console.
 */
#include "toolchain/disassembler.h"

#include <algorithm>
#include <cstdio>

#include "common/atomic_file.h"
#include "cpu/cpu.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "shell/state.h"
#include "toolchain/blocks.h"
#include "toolchain/text.h"
#include "toolchain/toolchain.h"

using namespace toolchain;

namespace {

// The mask wraps operand reads past $FFFF to the start of memory, so the index stays in range.
int Peek(int address) { return ConsoleMemory[address & 0xFFFF]; }

std::string Reg(int n) { return "r" + std::to_string(n); }

// Indexed by the low two opcode bits; the order matches the EQU values 0 to 3 written in the
// source header.
const char* const kConditions[4] = {"EQ", "GT", "LT", "UN"};

// Mark and list change together: the mark answers lookups and drops duplicates, the list keeps the
// order that lets the walker undo the newest entries.
void AddLabel(int address) {
  address &= 0x7FFF;
  auto& mark = Toolchain.DisLabelMark;
  if (mark.size() != 0x8000) mark.assign(0x8000, 0);
  if (mark[static_cast<size_t>(address)] != 0) return;
  // A full list records no more labels; operands still spell their targets.
  if (static_cast<int>(Toolchain.DisLabels.size()) >= kMaxDisLabels) return;
  mark[static_cast<size_t>(address)] = 1;
  Toolchain.DisLabels.push_back(address);
}

bool IsLabel(int address) {
  const auto& mark = Toolchain.DisLabelMark;
  return mark.size() == 0x8000 && mark[static_cast<size_t>(address & 0x7FFF)] != 0;
}

// Target of the relative operand of the instruction at `iar`, kept inside its page.
int RelativeTarget(int iar, int b1) {
  const int page = iar & 0x6000;
  int t = iar + 2 + DisplacementTable[static_cast<size_t>(b1)];
  if (t < page) t += 0x2000;
  if (t >= page + 0x2000) t -= 0x2000;
  return t;
}

}  // namespace

// An indirect operand names the cell holding the destination, not code, so it is spelled as an
// address and gets no label.
std::string BranchOperandText(bool indirect, bool relative, const std::string& relative_text) {
  if (indirect) return relative ? relative_text : "*$" + Hex(Toolchain.BranchTarget, 4);
  AddLabel(Toolchain.BranchTarget);
  return "L" + Hex(Toolchain.BranchTarget, 4);
}

void DisassembleAtIar() {
  const int iar = Cpu.IAR;
  const int op = Peek(iar);
  const int b1 = Peek(iar + 1);
  const int b2 = Peek(iar + 2);
  const int n = op & 3;
  const int mode = (op >> 2) & 3;
  const bool indirect = (b1 & 0x80) != 0;
  std::string& text = Toolchain.DisText;
  int& length = Toolchain.DisLength;
  length = 1;

  const std::string immediate = "$" + Hex(b1, 2);
  const int rel_target = RelativeTarget(iar, b1);
  const std::string relative = (indirect ? "*$" : "$") + Hex(rel_target, 4);
  // The second byte holds the indirect flag in bit 7, the index mode in bits 5-6 and the high
  // address bits in bits 0-4. In the indexed modes the opcode's register field names the index
  // register and the data register is R0: opcode $0E with bytes $64 $10 gives "LODA,R0 $0410,r2".
  auto absolute_data = [&] {
    const std::string address = (indirect ? "*$" : "$") + Hex((b1 & 0x1F) * 256 + b2, 4);
    switch (b1 & 0x60) {
      case 0x00: return Reg(n) + " " + address;
      case 0x20: return "R0 " + address + "," + Reg(n) + "+";
      case 0x40: return "R0 " + address + "," + Reg(n) + "-";
      default: return "R0 " + address + "," + Reg(n);
    }
  };
  auto branch_text = [&](bool relative_branch) {
    // BranchTarget must be set before the call, which reads it for both the label and the text.
    // Absolute branches carry 15 address bits: $1F $92 $34 has bit 7 set and gives "*$1234", while
    // $1F $12 $34 gives "L1234".
    Toolchain.BranchTarget = relative_branch ? rel_target : (b1 & 0x7F) * 256 + b2;
    return BranchOperandText(indirect, relative_branch, relative);
  };

  // Order matters in this chain: HALT and NOP sit in the register-form slots of AND and STR, and
  // would come out as ANDZ and STRZ if the general case below ran first.
  if (op == 0x40) {
    text = "HALT";
  } else if (op == 0xC0) {
    text = "NOP";
  } else if (op >= 0xC4 && op <= 0xC7) {
    // No immediate store: stays a data byte.
  } else if ((op & 0x10) == 0) {
    // The top three bits pick the operation, bits 2-3 the addressing form and bits 0-1 the
    // register: $05 $20 becomes "LODI,r1 $20".
    static const char* const kNames[8] = {"LOD", "EOR", "AND", "IOR", "ADD", "SUB", "STR", "COM"};
    const std::string name = kNames[op >> 5];
    switch (mode) {
      case 0: text = name + "Z    " + Reg(n); break;
      case 1: text = name + "I," + Reg(n) + " " + immediate; length = 2; break;
      case 2: text = name + "R," + Reg(n) + " " + relative; length = 2; break;
      default: text = name + "A," + absolute_data(); length = 3; break;
    }
  } else if (op == 0x9B || op == 0xBB) {
    // These two branch relative to address 0 instead of IAR, so a displacement of -3 wraps to
    // $1FFD. They are tested before the general branches, which would read $9B as BCFR,UN.
    const int d = DisplacementTable[static_cast<size_t>(b1)];
    const int target = d < 0 ? 0x2000 + d : d;
    text = std::string(op == 0x9B ? "ZBRR    " : "ZBSR    ") + (indirect ? "*$" : "$") + Hex(target, 4);
    length = 2;
  } else if (op == 0x9F || op == 0xBF) {
    text = std::string(op == 0x9F ? "BXA,R3  " : "BSXA,R3 ") + branch_text(false);
    length = 3;
  } else if ((op & 0x18) == 0x18) {
    static const char* const kNames[8] = {"BCT", "BST", "BRN", "BSN", "BCF", "BSF", "BIR", "BDR"};
    const int cls = op >> 5;
    // Classes 0, 1, 4 and 5 test a condition code, so their low bits name a condition; the other
    // four count or test a register. Bit 3 is set here, so mode can be only 2 (relative) or 3
    // (absolute).
    const bool by_condition = cls == 0 || cls == 1 || cls == 4 || cls == 5;
    const std::string field = by_condition ? kConditions[n] : Reg(n);
    const bool rel = mode == 2;
    text = std::string(kNames[cls]) + (rel ? "R," : "A,") + field + " " + branch_text(rel);
    length = rel ? 2 : 3;
  } else if (op == 0x12 || op == 0x13) {
    text = op == 0x12 ? "SPSU    R0" : "SPSL    R0";
  } else if ((op & 0xFC) == 0x30 || (op & 0xFC) == 0x50 || (op & 0xFC) == 0x70) {
    text = std::string(op < 0x50 ? "REDC," : (op < 0x70 ? "RRR," : "REDD,")) + Reg(n);
  } else if (op == 0x92 || op == 0x93) {
    text = op == 0x92 ? "LPSU" : "LPSL";
  } else if ((op & 0xFC) == 0xB0 || (op & 0xFC) == 0xD0 || (op & 0xFC) == 0xF0) {
    text = std::string(op < 0xD0 ? "WRTC," : (op < 0xF0 ? "RRL," : "WRTD,")) + Reg(n);
  } else if ((op & 0xFC) == 0x14 || (op & 0xFC) == 0x34) {
    text = std::string(op < 0x30 ? "RETC," : "RETE,") + kConditions[n];
    // Execution cannot fall through an unconditional return, so the byte after it is labelled even
    // when no decoded branch names it.
    if (n == 3) AddLabel(iar + 1);
  } else if ((op & 0xFC) == 0x54) {
    text = "REDE," + Reg(n) + " " + immediate;
    length = 2;
  } else if (op >= 0x74 && op <= 0x77) {
    static const char* const kNames[4] = {"CPSU    ", "CPSL    ", "PPSU    ", "PPSL    "};
    text = kNames[op - 0x74] + immediate;
    length = 2;
  } else if ((op & 0xFC) == 0x94) {
    text = "DAR    " + Reg(n);
  } else if (op == 0xB4 || op == 0xB5) {
    text = (op == 0xB4 ? "TPSU    " : "TPSL    ") + immediate;
    length = 2;
  } else if ((op & 0xFC) == 0xD4) {
    text = "WRTE," + Reg(n) + " " + immediate;
    length = 2;
  } else if ((op & 0xFC) == 0xF4) {
    text = "TMI," + Reg(n) + "  " + immediate;
    length = 2;
  }
  // $10, $11, $90, $91, $B6, $B7: no instruction, the data byte stays.
}

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string DateText() {
  const platform::LocalDate d = platform::timing().Today();
  char text[32];
  // Clamping keeps the month index inside the table and the fields at their fixed widths.
  const int month = std::clamp(d.month, 1, 12);
  std::snprintf(text, sizeof text, "%02d %s %04d", std::clamp(d.day, 0, 99), kMonths[month - 1],
                std::clamp(d.year, 0, 9999));
  return text;
}

// One walk over the ROM; the second pass writes.
void WalkRom(int pass, int rom_size, std::string& out) {
  const std::string indent(16, ' ');
  int address = 0;
  int done = 0;
  while (done < rom_size) {
    Cpu.IAR = address;
    // Doubles as the marker for data: no mnemonic produces this text, so finding it unchanged
    // after decoding means the byte is no instruction.
    const std::string data_line = "DB      $" + Hex(Peek(address), 2);
    Toolchain.DisText = data_line;
    const size_t labels_before = Toolchain.DisLabels.size();
    DisassembleAtIar();
    int length = Toolchain.DisLength;
    const bool data = Toolchain.DisText == data_line;
    // `done` counts ROM bytes while `address` is the processor address; they drift apart where the
    // block rule skips addresses, so the end of the ROM is tested on `done`.
    if (!data && (done + length > rom_size || !InstructionFitsBlock(address, length))) {
      // Written as it stands it would not assemble back to the same place.
      for (size_t i = labels_before; i < Toolchain.DisLabels.size(); ++i)
        Toolchain.DisLabelMark[static_cast<size_t>(Toolchain.DisLabels[i])] = 0;
      Toolchain.DisLabels.resize(labels_before);
      Toolchain.DisText = data_line;
      length = 1;
    }
    if (pass == 2) {
      // Needs the labels of the complete first pass, because a branch further on may point back
      // here.
      if (IsLabel(address)) out += "L" + Hex(address, 4) + ":\r\n";
      out += indent + ToUpper(Toolchain.DisText) + "\r\n";
    }
    const int end = address + length;
    done += length;
    address = AfterItem(end);
    if (address != end && pass == 2 && done < rom_size)
      out += ";\r\n;\r\n;----Start of Next 4K ROM block----\r\n;\r\n";
  }
}

}  // namespace

std::string WriteRomSource(const std::string& file_name) {
  const int rom_size = std::clamp(Shell.RomSize, 0, kMaxRomBytes);
  unsigned checksum = 0;
  // A 16-bit sum that wraps: $FFFF plus $02 gives $0001. RomAddress turns the running byte number
  // into the address where that byte lies.
  for (int k = 0; k < rom_size; ++k) checksum = (checksum + Peek(RomAddress(k))) & 0xFFFFu;

  std::string out;
  auto line = [&](const std::string& s) { out += s + "\r\n"; };
  line(";");
  line(";Disassembled by Rendlow");
  line(";");
  line(";   FILE: " + file_name);
  line(";   FILE SIZE: " + std::to_string(rom_size) + " BYTES");
  line(";   CHECKSUM: $" + Hex(static_cast<int>(checksum), 4));
  line(";   CPU: SIGNETICS 2650");
  line(";   DATE: " + DateText());
  line(";");
  line(";");
  for (const char* equ : {"Z               EQU  0", "EQ              EQU  Z", "P               EQU  1",
                          "GT              EQU  P", "N               EQU  2", "LT              EQU  N",
                          "UN              EQU  3"})
    line(equ);
  line(";");
  line(";");
  line("                ORG     $0000");
  line(";");

  // Labels of an earlier run would otherwise appear in this source.
  Toolchain.DisLabels.clear();
  Toolchain.DisLabelMark.assign(0x8000, 0);
  WalkRom(1, rom_size, out);
  WalkRom(2, rom_size, out);

  line(";");
  line("                END");
  line(";");
  return out;
}

std::string SourceFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(slash + 1);
}

void DisassembleRomToAsm() {
  std::string path = platform::dialogs().SaveFile("Disassemble ROM: Enter file name",
                                                  "(*.ASM) Assembler source file:asm");
  if (path.empty()) return;
  // The length test comes first because size() - 4 would wrap for a shorter path. "GAME.ASM" is
  // kept, "game.bin" becomes "game.bin.asm".
  if (path.size() < 4 || ToLower(path.substr(path.size() - 4)) != ".asm") path += ".asm";
  const std::string text = WriteRomSource(SourceFileName(path));
  // An old file stays whole unless the new source is written completely.
  std::string error;
  if (!suite::WriteFileAtomically(path, text, &error))
    platform::dialogs().Message("Cannot write file!  " + path + "\n" + error, "morva");
  // Reached after a failed write too, since the walk has moved Cpu.IAR either way; a cancelled
  // dialog returns before anything is touched.
  ResetConsole();
}
