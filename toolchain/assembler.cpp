/*
 * Translates assembly lines into bytes in ConsoleMemory by walking one line list twice.
 * AssembleSource cleans the lines, AssembleLine sorts each into label, equate, DB byte or
 * instruction, and operands that become bytes go through EvalOperand. An item's length comes from
 * its mnemonic and not from its operand, so addresses agree in both passes and pass 2 overwrites
 * the bytes that pass 1 made with unknown names. Between the passes SettleEquates brings the
 * equates to their final values. Symbols, number mode and pass number live in the shared Toolchain
 * object, so LoadAsmSource or the compiler must set the mode and fill the list first.
 */
#include "toolchain/assembler.h"

#include <algorithm>
#include <cstring>

#include "cpu/cpu.h"
#include "shell/state.h"
#include "toolchain/blocks.h"
#include "toolchain/compiler.h"
#include "toolchain/text.h"
#include "toolchain/toolchain.h"

namespace toolchain {

constexpr Rel N = Rel::No;
constexpr Rel R = Rel::Yes;
constexpr Rel Z = Rel::PageZero;

// Searched by name; no name is a prefix of another.
const std::array<MnemonicRow, 75> MnemonicTable = {{
    {"LODZ", 0x00, 1, N}, {"LODI", 0x04, 2, N}, {"LODR", 0x08, 2, R}, {"LODA", 0x0C, 3, N},
    {"SPSU", 0x12, 1, N}, {"SPSL", 0x13, 1, N}, {"RETC", 0x14, 1, N}, {"BCTR", 0x18, 2, R},
    {"BCTA", 0x1C, 3, N}, {"EORZ", 0x20, 1, N}, {"EORI", 0x24, 2, N}, {"EORR", 0x28, 2, R},
    {"EORA", 0x2C, 3, N}, {"REDC", 0x30, 1, N}, {"RETE", 0x34, 1, N}, {"BSTR", 0x38, 2, R},
    {"BSTA", 0x3C, 3, N}, {"HALT", 0x40, 1, N}, {"ANDZ", 0x40, 1, N}, {"ANDI", 0x44, 2, N},
    {"ANDR", 0x48, 2, R}, {"ANDA", 0x4C, 3, N}, {"RRR", 0x50, 1, N},  {"REDE", 0x54, 2, N},
    {"BRNR", 0x58, 2, R}, {"BRNA", 0x5C, 3, N}, {"IORZ", 0x60, 1, N}, {"IORI", 0x64, 2, N},
    {"IORR", 0x68, 2, R}, {"IORA", 0x6C, 3, N}, {"REDD", 0x70, 1, N}, {"CPSU", 0x74, 2, N},
    {"CPSL", 0x75, 2, N}, {"PPSU", 0x76, 2, N}, {"PPSL", 0x77, 2, N}, {"BSNR", 0x78, 2, R},
    {"BSNA", 0x7C, 3, N}, {"ADDZ", 0x80, 1, N}, {"ADDI", 0x84, 2, N}, {"ADDR", 0x88, 2, R},
    {"ADDA", 0x8C, 3, N}, {"LPSU", 0x92, 1, N}, {"LPSL", 0x93, 1, N}, {"DAR", 0x94, 1, N},
    {"BCFR", 0x98, 2, R}, {"ZBRR", 0x9B, 2, Z}, {"BCFA", 0x9C, 3, N}, {"BXA,R3", 0x9F, 3, N},
    {"SUBZ", 0xA0, 1, N}, {"SUBI", 0xA4, 2, N}, {"SUBR", 0xA8, 2, R}, {"SUBA", 0xAC, 3, N},
    {"WRTC", 0xB0, 1, N}, {"TPSU", 0xB4, 2, N}, {"TPSL", 0xB5, 2, N}, {"BSFR", 0xB8, 2, R},
    {"ZBSR", 0xBB, 2, Z}, {"BSFA", 0xBC, 3, N}, {"BSXA,R3", 0xBF, 3, N}, {"STRZ", 0xC0, 1, N},
    {"NOP", 0xC0, 1, N},  {"STRR", 0xC8, 2, R}, {"STRA", 0xCC, 3, N}, {"RRL", 0xD0, 1, N},
    {"WRTE", 0xD4, 2, N}, {"BIRR", 0xD8, 2, R}, {"BIRA", 0xDC, 3, N}, {"COMZ", 0xE0, 1, N},
    {"COMI", 0xE4, 2, N}, {"COMR", 0xE8, 2, R}, {"COMA", 0xEC, 3, N}, {"WRTD", 0xF0, 1, N},
    {"TMI", 0xF4, 2, N},  {"BDRR", 0xF8, 2, R}, {"BDRA", 0xFC, 3, N},
}};

// Matches by prefix because cleaning has joined the mnemonic to its operand: "LODI,R3$05" finds
// LODI. The two rows that contain ",R3" match only with that register written right after the
// name.
const MnemonicRow* FindMnemonic(std::string_view cleaned) {
  for (const MnemonicRow& row : MnemonicTable)
    if (cleaned.starts_with(row.Name)) return &row;
  return nullptr;
}

// Removes blanks inside the line as well, so "LODI,R3 $05" becomes "LODI,R3$05". The parsing below
// counts on this and never skips blanks.
std::string CleanAsmLine(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == ';') break;
    if (c != ' ' && c != '\t') out.push_back(c);
  }
  return out;
}

namespace {

// Knows capitals only, so lines must be upper case before they get here. LoadAsmSource sees to
// that for source files.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!IsNameChar(c)) return false;
  return true;
}

// 99 is above any base in use, so ParseDigits refuses the character with its single range test.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Digits of one base, at most max_digits of them. Binary digits weigh 128,
// 64, ... from the left, so %1 is 128 and %00001111 is 15.
bool ParseDigits(std::string_view digits, int base, int max_digits, int& value) {
  if (digits.empty() || static_cast<int>(digits.size()) > max_digits) return false;
  // Set before the digits are checked, so on failure it holds a partial number and callers may use
  // it only when the result is true. Starting from 0 lets EvalOperand try one variable on two
  // spellings.
  value = 0;
  int weight = 128;
  for (char c : digits) {
    const int d = DigitValue(c);
    if (d >= base) return false;
    if (base == 2) {
      value += d * weight;
      weight >>= 1;
    } else {
      value = value * base + d;
    }
  }
  return true;
}

struct ColourWord {
  const char* name;
  int value;
};
// Compared before the symbol table is searched, so the operand RED reads as 5 even when a label
// RED exists.
constexpr ColourWord kColourWords[] = {{"BLACK", 7},   {"BLUE", 6},  {"RED", 5},    {"MAGENTA", 4},
                                       {"GREEN", 3},   {"CYAN", 2},  {"YELLOW", 1}, {"WHITE", 0}};

// The condition equates every written source starts with.
constexpr const char* kConditionEquates[] = {"0", "1", "2", "3", "Z", "P", "N", "EQ", "GT", "LT", "UN"};

// Returns 0 so that a caller can return it as the operand's value and the walk goes on.
int BadOperand(const std::string& text) {
  ToolchainMessage("Syntax Error - Bad operand!  " + text);
  return 0;
}

}  // namespace

// "SPEEDEQU$05" gives 5. The characters before EQU must all be name characters, so the comma in
// "LODA,R1EQUAL" keeps that line an instruction. A line that starts with its only EQU has no name
// and is no equate.
size_t EquatePosition(std::string_view cleaned) {
  const size_t pos = cleaned.rfind("EQU");
  if (pos == std::string_view::npos || pos == 0) return std::string_view::npos;
  for (size_t i = 0; i < pos; ++i)
    if (!IsNameChar(cleaned[i])) return std::string_view::npos;
  return pos;
}

int AsmItemLength(std::string_view line, bool& data) {
  data = false;
  const std::string t = CleanAsmLine(line);
  if (t.empty() || t.back() == ':' || EquatePosition(t) != std::string::npos) return 0;
  if (t.starts_with("DB")) {
    data = true;
    return 1;
  }
  const MnemonicRow* row = FindMnemonic(t);
  return row == nullptr ? 0 : row->Length;
}

}  // namespace toolchain

using namespace toolchain;

// Tries colour word, symbol, variable and number in this order, so a defined name wins over a
// number spelled alike: with a label FACE the operand is its address, not $FACE. ImmediateFlag
// ends as 0 only when the operand is a variable, which tells the compiler to use the absolute form
// of the instruction.
int EvalOperand(const std::string& operand) {
  Toolchain.ImmediateFlag = 1;
  std::string t = ToUpper(operand);
  if (static_cast<int>(t.size()) > kMaxOperandLength) return BadOperand(t);
  for (const ColourWord& w : kColourWords)
    if (t == w.name) return w.value;
  if (!t.empty() && t[0] == ',') t.erase(0, 1);

  const int symbol = Toolchain.AsmSymbolTable.Find(t);
  if (symbol >= 0) return Toolchain.AsmSymbolTable.Value(symbol);
  if (Toolchain.CompileMode == 1) {
    if (const BasicVariable* v = FindVariable(t)) {
      Toolchain.ImmediateFlag = 0;
      return v->Address;
    }
  }
  // A missing operand counts as 0 without a message. Leaving here also guarantees the first
  // character that substr(1) and t[0] below need.
  if (t.empty() || t == "$" || t == "%") return 0;

  int value = 0;
  const std::string_view body = std::string_view(t).substr(1);
  if (t[0] == '$') return ParseDigits(body, 16, 4, value) ? value : BadOperand(t);
  if (t[0] == '%') return ParseDigits(body, 2, 8, value) ? value : BadOperand(t);

  // The same text differs by mode: a bare 10 is ten here and $10, that is 16, in a source file.
  if (Toolchain.CompileMode == 1) {
    // Bare numbers are decimal; any other name is a variable, created on first use.
    if (t[0] >= '0' && t[0] <= '9') return ParseDigits(t, 10, 5, value) ? value : BadOperand(t);
    if (!IsIdentifier(t)) return BadOperand(t);
    Toolchain.ImmediateFlag = 0;
    const BasicVariable* v = NewVariable(t);
    return v == nullptr ? 0 : v->Address;
  }

  // Source files: bare numbers are hexadecimal; "L" + digits is the code
  // label the writer makes, read as the address it spells.
  if (t[0] == 'L' && ParseDigits(body, 16, 4, value)) return value;
  // Reached only when no symbol has the name. An undefined name made of hexadecimal digits, such
  // as ADD, therefore reads as the number $0ADD and brings no message.
  if (ParseDigits(t, 16, 4, value)) return value;
  if (!IsIdentifier(t)) return BadOperand(t);
  // A name not defined (yet): pass 1 may meet a label before its line.
  if (Toolchain.AsmPass != 1) ToolchainMessage("Code Error - Unknown label!  " + t);
  return 0;
}

// Clears memory, symbols and lines before reading, so a source that is too long leaves an empty
// list and not the program before it. CompileMode 0 makes EvalOperand read bare numbers as
// hexadecimal.
void LoadAsmSource(const std::string& path) {
  std::memset(ConsoleMemory, 0, 0x8000);
  Toolchain.AsmSymbolTable.Clear();
  Toolchain.AsmLineList.Clear();
  Toolchain.CompileMode = 0;
  Shell.RomSize = 0;
  BeginToolchainRun();

  std::vector<std::string> lines;
  const ReadResult r = ReadTextFile(path, kMaxAsmLines, lines);
  if (r == ReadResult::TooManyLines) {
    ToolchainMessage("Code Error - Source too long!  more than " + std::to_string(kMaxAsmLines) +
                     " lines");
    return;
  }
  if (r == ReadResult::LineTooLong) {
    ToolchainMessage("Code Error - Source too long!  line " + std::to_string(lines.size() + 1) +
                     " has more than " + std::to_string(kMaxLineLength) + " characters");
    return;
  }
  // Mnemonics, names and hexadecimal digits are recognised in capitals only.
  for (const std::string& line : lines) Toolchain.AsmLineList.Append(ToUpper(line));
}

namespace {

// What one run carries along. The address starts again at 0 in each pass, while equate_symbol is
// filled in pass 1 and used again between the passes and in pass 2.
struct Assembly {
  int address = 0;
  int pass = 1;
  std::vector<int> equate_symbol;   // per line: the symbol its equate defined, or -1
};

// Keeps the low 8 bits and does not check the address; callers compare with kRomEndAddress first.
void StoreByte(int address, int value) { ConsoleMemory[address] = static_cast<uint8_t>(value & 0xFF); }

bool IsConditionEquate(const std::string& name) {
  for (const char* n : kConditionEquates)
    if (name == n) return true;
  return false;
}

// A label's value is the address of the item after it.
void DefineLabel(const std::string& line, int address) {
  const std::string name = line.substr(0, line.size() - 1);
  auto& symbols = Toolchain.AsmSymbolTable;
  if (name.empty()) {
    ToolchainMessage("Syntax Error - Unknown command!  " + line);
  } else if (symbols.Find(name) >= 0) {
    ToolchainMessage("Code Error - Duplicate label!  " + line);
  } else if (symbols.Add(name, address) < 0) {
    ToolchainMessage("Code Error - Source too long!  more than " + std::to_string(kMaxSymbols) +
                     " labels");
  }
}

void Equate(Assembly& a, int line_index, const std::string& line, size_t pos) {
  const std::string name = line.substr(0, pos);
  // Kept out of the symbol table because symbols are searched before numbers: a symbol named 1
  // would take the place of the bare operand 1.
  if (IsConditionEquate(name)) return;
  auto& symbols = Toolchain.AsmSymbolTable;
  // Stays -1 for a refused line, so SettleEquates and pass 2 leave the value of the first
  // definition alone.
  int& symbol = a.equate_symbol[static_cast<size_t>(line_index)];
  if (a.pass == 1) {
    if (symbols.Find(name) >= 0) {
      ToolchainMessage("Code Error - Duplicate label!  " + line);
      return;
    }
    // Added with 0 before its operand is evaluated, because SetValue needs the symbol's index.
    symbol = symbols.Add(name, 0);
    if (symbol < 0) {
      ToolchainMessage("Code Error - Source too long!  more than " + std::to_string(kMaxSymbols) +
                       " labels");
      return;
    }
  }
  // Evaluated again in pass 2, when names defined further down are known.
  if (symbol >= 0) symbols.SetValue(symbol, EvalOperand(line.substr(pos + 3)));
}

// Displacement byte of a relative operand at `address`, or -1 out of reach.
// The processor keeps the target inside the instruction's 8 KB page: a
// target reached by wrapping around the page is in reach, one in another
// page is not (the processor would land in this page instead).
int Displacement(int address, int target) {
  // Bits 13 and 14 number the page, so both addresses must agree in them. -1 cannot be mistaken
  // for a result, since a valid one lies between 0 and $7F.
  if (target < 0 || target > 0x7FFF || (target & 0x6000) != (address & 0x6000)) return -1;
  int d = target - (address + 2);
  // Measures the shorter way round the page. From $1FF0 to $0005 the difference is 5 - $1FF2 =
  // -8173, and adding $2000 gives 19, which is in reach.
  if (d > 63) d -= 0x2000;
  if (d < -64) d += 0x2000;
  if (d < -64 || d > 63) return -1;
  return d & 0x7F;
}

// Peels the operand from both ends until only the address or value is left for EvalOperand, so the
// order of the steps matters. "LODA,R0 *$1800,R2+" first gives field 0, then "+" gives $20, ",R2"
// sets the field to 2 and "*" gives $80. The bytes are $0C + 2 = $0E, $18 | $20 | $80 = $B8 and
// $00.
void Instruction(Assembly& a, const std::string& line, const MnemonicRow& row) {
  std::string op = line.substr(std::strlen(row.Name));
  if (!op.empty() && op[0] == ',') op.erase(0, 1);

  int field = 0;
  if (op.size() >= 2) {
    // The row number is added to the base byte, for registers and conditions alike: BCTA,LT
    // becomes $1C + 2 = $1E.
    static const char* const kFields[4][3] = {
        {"R0", "RZ", "EQ"}, {"R1", "R4", "GT"}, {"R2", "R5", "LT"}, {"R3", "R6", "UN"}};
    const std::string two = op.substr(0, 2);
    for (int n = 0; n < 4; ++n)
      for (const char* f : kFields[n])
        if (two == f) {
          field = n;
          op.erase(0, 2);
          if (!op.empty() && op[0] == ',') op.erase(0, 1);
          goto field_done;
        }
  }
field_done:

  int index_control = 0;
  if (!op.empty() && (op.back() == '-' || op.back() == '+')) {
    index_control = op.back() == '-' ? 0x40 : 0x20;
    op.pop_back();
    if (!op.empty() && op.back() == ',') op.pop_back();
  }
  const size_t n = op.size();
  if (n >= 3 && op[n - 3] == ',' && op[n - 2] == 'R' && op[n - 1] >= '0' && op[n - 1] <= '3') {
    // Replaces the register read at the front, because in an indexed instruction the low two bits
    // of the first byte name the index register.
    field = op[n - 1] - '0';
    op.resize(n - 3);
    // Indexing without a sign needs both bits set; with 0 the instruction would not be indexed.
    if (index_control == 0) index_control = 0x60;
  }
  int indirect = 0;
  if (!op.empty() && op[0] == '*') {
    indirect = 0x80;
    op.erase(0, 1);
  }

  const int length = row.Length;
  a.address = ItemStart(a.address, length, false);
  // Leaves the address where it was, so nothing is stored at or above $6000.
  if (a.address + length > kRomEndAddress) {
    ToolchainMessage("Code Error - Program too large!  " + line);
    return;
  }

  int bytes[3] = {(row.Base + field) & 0xFF, 0, 0};
  if (length >= 2) {
    const int value = EvalOperand(op);
    if (length == 2) {
      if (row.Kind == Rel::No) {
        bytes[1] = value & 0xFF;
      } else if (row.Kind == Rel::Yes) {
        const int d = Displacement(a.address, value);
        // In pass 1 a name from further down still reads as 0 and would look out of reach, so only
        // pass 2 reports.
        if (d < 0 && a.pass == 2) ToolchainMessage("Code Error - Branch out of range!  " + line);
        bytes[1] = d < 0 ? (value - (a.address + 2)) & 0x7F : d;
      } else {
        // The displacement counts from address 0 in 7 bits with sign: $0000 to $003F lie ahead and
        // $1FC0 to $1FFF behind, wrapped around the page.
        const bool page_zero = (value >= 0 && value <= 0x3F) || (value >= 0x1FC0 && value <= 0x1FFF);
        if (!page_zero && a.pass == 2) ToolchainMessage("Code Error - Branch out of range!  " + line);
        bytes[1] = value & 0x7F;
      }
    } else {
      if ((value < 0 || value > 0x7FFF) && a.pass == 2) BadOperand(op);
      // Data addresses are 13 bits within the page; branch targets 15 bits.
      const bool branch = (row.Base & 0x10) != 0;
      // Among the three-byte rows, bit 4 of the base is set for branches only: $1C for BCTA, $0C
      // for LODA. For $5A12 a branch keeps $5A in this byte and a data access $1A, which leaves
      // bits 5 and 6 free for the index control.
      bytes[1] = ((value >> 8) & (branch ? 0x7F : 0x1F)) | index_control;
      bytes[2] = value & 0xFF;
    }
    bytes[1] |= indirect;
  }
  for (int i = 0; i < length; ++i) StoreByte(a.address + i, bytes[i]);
  a.address = AfterItem(a.address + length);
}

void AssembleLine(Assembly& a, int line_index, const std::string& line) {
  // Tested before the equates, because "SEQUEL:" contains EQU after a plain name and would
  // otherwise define S.
  if (line.back() == ':') {
    // Labels are added once. In pass 2 each would be found already there and reported as a
    // duplicate.
    if (a.pass == 1) DefineLabel(line, a.address);
    return;
  }
  const size_t equ = EquatePosition(line);
  if (equ != std::string::npos) {
    Equate(a, line_index, line, equ);
    return;
  }
  if (line.starts_with("DB")) {
    const int value = EvalOperand(line.substr(2));
    if (a.address + 1 > kRomEndAddress) {
      ToolchainMessage("Code Error - Program too large!  " + line);
      return;
    }
    // Data needs no ItemStart: one byte cannot cross a block's end, and AfterItem has already
    // stepped over a full block.
    StoreByte(a.address, value);
    a.address = AfterItem(a.address + 1);
    return;
  }
  if (const MnemonicRow* row = FindMnemonic(line)) {
    Instruction(a, line, *row);
    return;
  }
  // ORG and END are accepted and produce nothing; any other line is a mistake
  // that would silently shift the code after it.
  if (line != "END" && !line.starts_with("ORG") && a.pass == 2)
    ToolchainMessage("Syntax Error - Unknown command!  " + line);
}

// Equates that name equates further down get their values before pass 2.
void SettleEquates(const Assembly& a, const std::vector<std::string>& cleaned) {
  auto& symbols = Toolchain.AsmSymbolTable;
  // With X EQU Y, Y EQU W and W EQU 5, pass 1 leaves 0, 0 and 5. Round one sets Y, round two sets
  // X and round three finds no change. The limit ends the loop if values never settle.
  for (int round = 0; round < 64; ++round) {
    bool changed = false;
    for (size_t i = 0; i < cleaned.size(); ++i) {
      const int symbol = a.equate_symbol[i];
      if (symbol < 0) continue;
      // AsmPass is still 1 here, so a name that is not defined gives 0 without a message; pass 2
      // reports it.
      const int value = EvalOperand(cleaned[i].substr(EquatePosition(cleaned[i]) + 3));
      if (value != symbols.Value(symbol)) {
        symbols.SetValue(symbol, value);
        changed = true;
      }
    }
    if (!changed) return;
  }
}

}  // namespace

void AssembleSource() {
  AsmLines& list = Toolchain.AsmLineList;
  const int count = std::min<int>(list.Count, static_cast<int>(list.Lines.size()));
  std::vector<std::string> cleaned(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string& text = cleaned[static_cast<size_t>(i)];
    text = CleanAsmLine(list.Lines[static_cast<size_t>(i)]);
    list.EquFlags[static_cast<size_t>(i)] = EquatePosition(text) != std::string::npos ? 1 : 0;
    // Lines holding only a comment keep their text in the list, while their cleaned copy is empty
    // and is skipped in both passes.
    if (!text.empty()) list.Lines[static_cast<size_t>(i)] = text;
  }

  Assembly a;
  a.equate_symbol.assign(static_cast<size_t>(count), -1);
  for (a.pass = 1; a.pass <= 2; ++a.pass) {
    // EvalOperand reads the pass from here to decide whether an unknown name is an error yet.
    Toolchain.AsmPass = a.pass;
    a.address = 0;
    for (int i = 0; i < count; ++i) {
      const std::string& line = cleaned[static_cast<size_t>(i)];
      if (!line.empty()) AssembleLine(a, i, line);
    }
    // Turns the end address into a file size without the holes: an end at $2100 gives $1100 bytes.
    Shell.RomSize = std::min(RomOffset(a.address), kMaxRomBytes);
    if (a.pass == 1) SettleEquates(a, cleaned);
  }
  Toolchain.AsmPass = 0;
  // Any placed byte moves the address on, so 0 means that the source produced nothing.
  if (a.address == 0) ToolchainMessage("Cannot Assemble file!");
  Cpu.IAR = 0;
}
