// Early assembler; see assembler.h.
#include "early_emulator/assembler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/atomic_file.h"
#include "cpu/cpu.h"
#include "early_emulator/report.h"
#include "early_emulator/rom_export.h"
#include "platform/dialogs.h"
#include "shell/state.h"
#include "toolchain/assembler.h"

EarlyAssemblerState EarlyAsm;

namespace {

constexpr size_t kMaxValueText = 31;
constexpr int kAddressLimit = 0x10000;
constexpr int kTooLarge = 0x10000;   // marks a value above $FFFF beside its low 16 bits

// Points into EarlyAsm.Lines during assembly, so Lines must not change then. It is null otherwise,
// and Fail then leaves out the line number.
const AsmSourceLine* CurrentLine = nullptr;

// Records the first limit hit, with the line it was hit on.
void Fail(const std::string& what) {
  // A non-empty Error is also the stop signal that the assembly loops test, and later failures
  // must not replace the first.
  if (!EarlyAsm.Error.empty()) return;
  EarlyAsm.Error = what;
  if (CurrentLine != nullptr) EarlyAsm.Error += ", line " + std::to_string(CurrentLine->Number);
  EarlyAsm.Error += ".";
}

const int* FindSymbol(const std::string& name) {
  const auto it = EarlyAsm.SymbolIndex.find(name);
  return it == EarlyAsm.SymbolIndex.end() ? nullptr : &EarlyAsm.Symbols[static_cast<size_t>(it->second)].second;
}

void AddSymbol(const std::string& name, int value) {
  if (FindSymbol(name) != nullptr) return;   // the first definition stands
  if (static_cast<int>(EarlyAsm.Symbols.size()) >= EarlyAssemblerState::kMaxSymbols) {
    Fail("More than " + std::to_string(EarlyAssemblerState::kMaxSymbols) + " labels and equates");
    return;
  }
  // The index is the size before the append, so this has to come before the next statement.
  EarlyAsm.SymbolIndex.emplace(name, static_cast<int>(EarlyAsm.Symbols.size()));
  EarlyAsm.Symbols.emplace_back(name, value);
}

// Places one byte at the current address and moves on.
void Emit(int value) {
  // Address may end at $10000, after a byte at $FFFF; one byte more fails. Both passes store here,
  // pass 2 over the bytes of pass 1.
  if (EarlyAsm.Address >= kAddressLimit) {
    Fail("Code runs past $FFFF");
    return;
  }
  ConsoleMemory[EarlyAsm.Address++] = static_cast<uint8_t>(value);
}

// Any other character counts as 0, which is how a name not yet defined gets through pass 1.
// Letters must already be upper case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The value of the text: its low 16 bits, with kTooLarge added when it is
// larger than $FFFF.
int FullValue(const std::string& input) {
  std::string text = input.substr(0, kMaxValueText);
  if (!text.empty() && text.back() == 'H') text.pop_back();
  if (!text.empty() && text[0] == '$') text.erase(0, 1);
  if (text.empty()) return 0;
  // Symbols win over numbers: once a symbol A exists, the text A no longer reads as the digit 10.
  if (const int* v = FindSymbol(text)) return *v;
  // Weights from the length, first character highest; a leading comma is
  // dropped afterwards and the weights stay (",12" reads $120).
  const size_t n = text.size();
  const size_t first = text[0] == ',' ? 1 : 0;
  int value = 0;
  bool large = false;
  for (size_t i = first; i < n; ++i) {
    const size_t power = n - 1 - (i - first);
    const int digit = HexDigit(text[i]);
    // Leading zeros do not make a number too large. $12345 and $92345 both return $2345 plus the
    // marker, so only the low 16 bits of such a result are meaningful.
    if (power >= 4) {
      large = large || digit != 0;
    } else {
      value += digit << (4 * power);
    }
  }
  return value + (large ? kTooLarge : 0);
}

// An operand's value; in pass 2 a value or text past the limits stops the
// assembly (in pass 1 forward names still read as digits).
int OperandValue(const std::string& text) {
  const int v = FullValue(text);
  if (EarlyAsm.Pass == 2) {
    if (text.size() > kMaxValueText) Fail("Operand longer than " + std::to_string(kMaxValueText) + " characters");
    if (v >= kTooLarge) Fail("Number larger than $FFFF");
  }
  return v & 0xFFFF;
}

// The condition equates a ROM export writes at the top of every file.
bool IsConditionEquate(const std::string& name) {
  // Symbols are looked up before digits are read, so an equate named 1 would otherwise take over
  // the operand 1. Skipping these names also saves symbol slots.
  static constexpr std::array<const char*, 11> kNames = {"0", "1", "2", "3", "Z", "P",
                                                         "N", "EQ", "GT", "LT", "UN"};
  return std::any_of(kNames.begin(), kNames.end(), [&](const char* n) { return name == n; });
}

// Register or condition field from the operand's first two characters; -1 when none.
int RegisterField(const std::string& s) {
  if (s.size() < 2) return -1;
  const std::string two = s.substr(0, 2);
  static constexpr std::array<std::array<const char*, 3>, 4> kFields = {
      {{"R0", "RZ", "EQ"}, {"R1", "R4", "GR"}, {"R2", "R5", "LS"}, {"R3", "R6", "UN"}}};
  for (int f = 0; f < 4; ++f)
    for (const char* name : kFields[f])
      if (two == name) return f;
  return -1;
}

void DataLine(const std::string& line) {
  const bool word = line[1] == 'W';
  // Words go out high byte first: DW1234 emits $12, then $34. An empty item reads as 0, so a bare
  // DB still emits one zero byte.
  std::string list = line.substr(2);
  if (!list.empty() && list.back() == ',') list.pop_back();   // a trailing comma ends the list
  size_t start = 0;
  while (EarlyAsm.Error.empty()) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const int v = OperandValue(item);
    if (word) Emit(v / 256);
    Emit(v & 0xFF);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void InstructionLine(const std::string& line) {
  const toolchain::MnemonicRow* row = toolchain::FindMnemonic(line);
  // A line without a known mnemonic gives no bytes and no error; equate lines come through here
  // too.
  if (row == nullptr) return;
  // Traced on ",R1*TABLE,R2+": the comma goes, R1 gives field 1, + gives index $20, * gives
  // indirect $80, and ",R2" replaces the field with 2, leaving TABLE. The index register thus ends
  // up in the opcode; without a sign the index bits would be $60.
  std::string op = line.substr(std::strlen(row->Name));
  if (!op.empty() && op[0] == ',') op.erase(0, 1);
  int field = RegisterField(op);
  if (field >= 0) {
    op.erase(0, 2);
    if (!op.empty() && op[0] == ',') op.erase(0, 1);
  } else {
    field = 0;
  }
  int index = 0;
  // The sign has to come off first, since the index register test below looks at the last three
  // characters.
  if (!op.empty() && op.back() == '-') {
    index = 0x40;
    op.pop_back();
  } else if (!op.empty() && op.back() == '+') {
    index = 0x20;
    op.pop_back();
  }
  int indirect = 0;
  if (!op.empty() && op[0] == '*') {
    indirect = 0x80;
    op.erase(0, 1);
  }
  if (op.size() >= 3 && op[op.size() - 3] == ',' && op[op.size() - 2] == 'R' &&
      op.back() >= '0' && op.back() <= '3') {
    field = op.back() - '0';
    op.resize(op.size() - 3);
    if (index == 0) index = 0x60;
  }
  std::array<int, 3> bytes{(row->Base + field) & 0xFF, 0, 0};
  const int length = row->Length;
  if (length >= 2) {
    const int value = OperandValue(op);
    if (length == 2) bytes[1] = value & 0xFF;
    // Address still holds the start of this instruction, so + 2 is the byte after it. At $1FFE
    // with target $0003 the difference of -$1FFD wraps round to 3.
    if (row->Kind == toolchain::Rel::Yes) {
      // Counted inside the 8 KB page, as the processor reaches round its ends.
      int d = ((value - (EarlyAsm.Address + 2) + 0x1000) & 0x1FFF) - 0x1000;
      if (EarlyAsm.Pass == 2 && (d < -64 || d > 63)) Fail("Branch target out of reach");
      // Seven-bit two's complement leaves bit 7 free for the indirect flag: -13 becomes $73.
      if (d < 0) d += 0x80;
      bytes[1] = (d | indirect) & 0xFF;
    } else if (row->Kind == toolchain::Rel::PageZero) {
      // $0000-$003F, or $1FC0-$1FFF reached backwards from 0.
      if (EarlyAsm.Pass == 2 && value > 0x3F && (value < 0x1FC0 || value > 0x1FFF))
        Fail("Branch target out of reach");
      // $1FFE keeps $7E, which is -2 in seven bits.
      bytes[1] = (value & 0x7F) | indirect;
    }
    if (length == 3) {
      // A data address has 13 bits within the page, a branch target 15; the
      // bits above them hold the index control and the indirect bit.
      if (EarlyAsm.Pass == 2 && value > 0x7FFF) Fail("Address past $7FFF");
      // A data address of $2123, indexed without a sign, gives $01 | $60 = $61 and then $23; its
      // page bits are dropped.
      const bool branch = (row->Base & 0x10) != 0;
      bytes[1] = (((value >> 8) & (branch ? 0x7F : 0x1F)) | index | indirect) & 0xFF;
      bytes[2] = value & 0xFF;
    }
  }
  // The length comes from the mnemonic row and not from the operand value, so both passes advance
  // alike and label addresses from pass 1 hold in pass 2.
  for (int i = 0; i < length; ++i) Emit(bytes[static_cast<size_t>(i)]);
}

}  // namespace

int ParseAsmValue(const std::string& text) { return FullValue(text) & 0xFFFF; }

bool ReadAsmSource(const std::string& source) {
  EarlyAsm.Lines.clear();
  EarlyAsm.Error.clear();
  CurrentLine = nullptr;
  size_t start = 0;
  int number = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    // Blank and comment lines count too, so the numbers in messages match the source.
    ++number;
    std::string upper;
    for (size_t i = start; i < end; ++i) {
      if (source[i] == '\r') continue;
      upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(source[i]))));
    }
    start = end + 1;
    std::string clean;
    for (char c : upper) {
      if (c == ';') break;
      if (c != ' ' && c != '\t') clean.push_back(c);
    }
    if (clean.empty()) continue;
    if (static_cast<int>(EarlyAsm.Lines.size()) >= EarlyAssemblerState::kMaxLines) {
      EarlyAsm.Lines.clear();
      Fail("More than " + std::to_string(EarlyAssemblerState::kMaxLines) + " lines");
      return false;
    }
    // The flag is taken from the line with its comment still on, so it is only a hint;
    // AssembleAsmLines searches the cleaned text again.
    EarlyAsm.Lines.push_back({clean, upper.find("EQU") != std::string::npos ? 1 : 0, number});
  }
  return true;
}

int AssembleAsmLines() {
  EarlyAsm.Symbols.clear();
  EarlyAsm.SymbolIndex.clear();
  EarlyAsm.Error.clear();
  // Emit writes straight into console memory, so this copy is what undoes a failed run.
  const std::vector<uint8_t> before(ConsoleMemory, ConsoleMemory + kAddressLimit);
  for (EarlyAsm.Pass = 1; EarlyAsm.Pass <= 2 && EarlyAsm.Error.empty(); ++EarlyAsm.Pass) {
    EarlyAsm.Address = 0;
    for (const AsmSourceLine& l : EarlyAsm.Lines) {
      if (!EarlyAsm.Error.empty()) break;
      CurrentLine = &l;
      const std::string& line = l.Text;
      // Text is not empty here, as ReadAsmSource keeps no blank lines. The colon must end the
      // line, so a label stands on a line of its own.
      if (line.back() == ':') {
        if (EarlyAsm.Pass == 1) AddSymbol(line.substr(0, line.size() - 1), EarlyAsm.Address);
        continue;
      }
      if (line.starts_with("DB") || line.starts_with("DW")) {
        DataLine(line);
        continue;
      }
      if (EarlyAsm.Pass == 1 && l.EquFlag != 0) {
        // Equates get their value once, in pass 1, so names they use must be defined above them.
        // The value keeps its too-large marker, which OperandValue reports when pass 2 uses the
        // name.
        const size_t at = line.rfind("EQU");
        if (at != std::string::npos) {
          const std::string name = line.substr(0, at);
          if (!IsConditionEquate(name)) AddSymbol(name, FullValue(line.substr(at + 3)));
        }
      }
      InstructionLine(line);
    }
  }
  CurrentLine = nullptr;
  if (!EarlyAsm.Error.empty()) {
    std::copy(before.begin(), before.end(), ConsoleMemory);
    return 0;
  }
  // Output starts at 0 and has no gaps, so the end address is also the size.
  return EarlyAsm.Address;
}

void AssembleAsmFile(const std::string& path) {
  std::string source;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) source.append(chunk, n);
    std::fclose(f);
  }
  // A file that cannot be opened leaves source empty. That, like a source that yields no bytes,
  // gives size 0 and the error message.
  const int size = ReadAsmSource(source) ? AssembleAsmLines() : 0;
  if (size <= 0) {
    platform::dialogs().Message(
        "ERROR - Cannot Assemble file!" + (EarlyAsm.Error.empty() ? "" : "  " + EarlyAsm.Error), "varnoss");
    return;
  }
  Shell.RomSize = size;
  LoadedRomPlacement = RomPlacement::Linear;
  // Cuts the last four characters whatever they are: game.asm becomes game.bin.
  const std::string out = (path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string()) + ".bin";
  std::string error;
  if (!suite::WriteFileAtomically(out, ConsoleMemory, static_cast<size_t>(size), &error))
    early::ReportFailedSave(out, error);
}
