// Label pass and output pass over the loaded range, and the line writers.
// Both passes cut an instruction where one of its later bytes is not code or
// carries a code label, and write such a byte as data, so every byte of the
// loaded range that is not skipped appears exactly once in the output.
#include "disassembler/output.h"

#include <algorithm>
#include <ctime>

#include "disassembler/processor.h"
#include "disassembler/report.h"
#include "disassembler/state.h"
#include "disassembler/version.h"

namespace {

constexpr uint32_t kMaxStringText = 256;   // bytes of a string shown on one line

FILE* Out() { return Pelto.output; }
bool Listing() { return !Pelto.assemblerOutput; }
const char* Indent() { return Listing() ? "\t\t\t\t" : ""; }

bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// Upper-case hexadecimal of `value` in `digits` digits (more when it needs them).
void AppendHex(std::string& text, uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
  // Writes the highest digit first: four digits start at shift 12, so $01AF gives 0, 1, A, F. The
  // widening before it turns $10000 into five digits instead of cutting it.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
}

// The bytes, their characters and the closing text of a listing line.
void AppendByteColumns(std::string& line, uint32_t address, uint32_t count, bool continuation) {
  for (uint32_t i = 0; i < count; ++i) {
    AppendHex(line, ReadImageByte(address + i), 2);
    line.push_back(' ');
  }
  // Keeps the character column aligned with TAB stops of 8. After the seven-column address part,
  // one or two bytes end at column 10 or 13 and need two TABs to reach column 24; three or four
  // bytes end at 16 or 19 and need one.
  if (count <= 2) line.push_back('\t');
  line += "\t\"";
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t byte = ReadImageByte(address + i);
    line.push_back(IsPrintable(byte) ? static_cast<char>(byte) : ' ');
  }
  line += continuation ? "\"\n" : "\"\t";
}

void Emit(const std::string& text) { std::fwrite(text.data(), 1, text.size(), Out()); }

// Whether the instruction at `address` stays whole: its later bytes are code
// and none carries a code label.
bool InstructionIsWhole(uint32_t address, const OpcodeEntry& entry) {
  // Starts at 1 because a label on the first byte names the instruction itself and does not cut
  // it. A one-byte instruction is therefore whole in every case.
  for (uint32_t i = 1; i < entry.length; ++i) {
    if (GetAddressClass(address + i) != kClassCode || FindCodeLabel(address + i)) return false;
  }
  return true;
}

}  // namespace

void FormatAddressOperand(std::string& text, uint32_t address, int symbolType) {
  if (const SymbolEntry* symbol = FindSymbol(address, symbolType)) {
    text += symbol->name;
  } else {
    text.push_back('$');
    AppendHex(text, address, 4);
  }
}

// The counts line up the comments at TAB stops of 8. In assembler source a three-letter mnemonic
// ends at column 11, and three TABs lead to 32; a five-character operand runs from 16 to 21, and
// two TABs lead to 32; an eight-character one ends at 24 and needs one.
int InfoTabCount(const std::string& operand) {
  if (operand.empty()) return 3;
  return operand.size() < 8 ? 2 : 1;
}

void WriteListingHeader() {
  const char* indent = Indent();
  FILE* out = Out();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // This text stands if localtime_r fails. Like the strftime format it carries its own newline,
  // which is why the Date line below prints none.
  char date[64] = "Thu Jan  1 00:00:00 1970\n";
  if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &local);
  std::fprintf(out, "%s%s\n", indent, ";");
  std::fprintf(out, "%s%s\tDisassembled by:\n", indent, ";");
  std::fprintf(out, "%s%s\t\t%s\n", indent, ";", kPeltoTitle);
  std::fprintf(out, "%s%s\t\tVersion %d.%02d (%s)\n", indent, ";", kPeltoMajor, kPeltoMinor,
               kPeltoDate);
  std::fprintf(out, "%s%s\n", indent, ";");
  std::fprintf(out, "%s%s\tFile:\t%s\n", indent, ";", Pelto.inputName.c_str());
  std::fprintf(out, "%s%s\tDate:\t%s", indent, ";", date);
  std::fprintf(out, "%s%s\tCPU:\t%s %s (%s family)\n", indent, ";", Pelto.processor.manufacturer,
               Pelto.processor.name, Pelto.processor.family);
}

void WriteOrigin(uint32_t address) {
  const char* indent = Indent();
  std::fprintf(Out(), "%s%s\n%s%s\n%s\t%s\t$%04X\n", indent, ";", indent, ";", indent, "org",
               address);
  // What follows an org line is treated as following data: an instruction there gets a separator
  // line, a data line does not.
  Pelto.previousWasInstruction = false;
  Pelto.previousEndedFlow = false;
}

void WriteSeparator(uint16_t flags) {
  bool instruction = (flags & kKindMask) != 0;
  bool endsFlow = (flags & kFlowEnds) != 0;
  // A separator marks each change between instructions and data, and the point after an
  // instruction that ends the flow. Two flow-ending instructions in a row, such as a table of
  // jumps, stay together.
  if (instruction != Pelto.previousWasInstruction || (Pelto.previousEndedFlow && !endsFlow))
    std::fprintf(Out(), "%s%s\n", Indent(), ";");
  Pelto.previousWasInstruction = instruction;
  Pelto.previousEndedFlow = endsFlow;
}

void WriteLabels(uint32_t address) {
  for (const SymbolEntry* symbol : SymbolsAt(address)) {
    std::string line;
    if (Listing()) {
      AppendHex(line, address, 4);
      line += "\t\t\t\t";
    }
    line += symbol->name;
    line += ":\n";
    Emit(line);
  }
}

void WriteLine(uint32_t address, uint32_t count, const std::string& mnemonic,
               const std::string& operand, const char* info) {
  std::string line;
  // Only four bytes fit beside the instruction text; a listing puts the rest on continuation rows,
  // while assembler source shows no byte columns at all.
  uint32_t first = std::min<uint32_t>(count, 4);
  if (Listing()) {
    AppendHex(line, address, 4);
    line += " : ";
    AppendByteColumns(line, address, first, false);
  }
  line.push_back('\t');
  line += mnemonic;
  if (!operand.empty()) {
    line.push_back('\t');
    line += operand;
  }
  if (info) {
    line.append(static_cast<size_t>(InfoTabCount(operand)), '\t');
    line += ";INFO: ";
    line += info;
  }
  line.push_back('\n');
  if (Listing()) {
    // A count of 10 gives four bytes on the first row, then rows of four and two. The seven blanks
    // stand in for the width of the address and its colon.
    for (uint32_t done = first; done < count; done += 4) {
      line += "       ";
      AppendByteColumns(line, address + done, std::min<uint32_t>(count - done, 4), true);
    }
  }
  Emit(line);
}

// A byte with a symbol must start its own line, or its label would have no place to be written.
bool CanJoinDataGroup(uint32_t address) {
  int addressClass = GetAddressClass(address);
  return addressClass != kClassCode && addressClass != kClassSkipped &&
         !FindSymbol(address, kAnySymbolType);
}

uint32_t FormatDataBytes(std::string& text, uint32_t address) {
  // The first byte is taken without a test, so the count is at least 1 and the output pass moves
  // on. That byte may be of class code, when no whole instruction could be formed there.
  uint32_t count = 1;
  text.push_back('$');
  AppendHex(text, ReadImageByte(address), 2);
  while (count < 4 && CanJoinDataGroup(address + count)) {
    text += ", $";
    AppendHex(text, ReadImageByte(address + count), 2);
    ++count;
  }
  return count;
}

void EscapeString(std::string& text, uint32_t address, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t byte = ReadImageByte(address + i);
    if (IsPrintable(byte))
      text.push_back(static_cast<char>(byte));
    else {
      text += "\\x";
      AppendHex(text, byte, 2);
    }
  }
}

void RunLabelPass(uint32_t origin, uint32_t length) {
  const ProcessorDescriptor& cpu = Pelto.processor;
  uint64_t end = uint64_t{origin} + length;
  for (uint64_t at = origin; at < end;) {
    uint32_t address = static_cast<uint32_t>(at);
    if (GetAddressClass(address) != kClassCode) {
      ++at;
      continue;
    }
    OpcodeEntry entry{};
    uint32_t operandAddress = cpu.fetch(address, entry);
    // Moves on by one byte here, as the output pass does for a code byte that begins no whole
    // instruction. Labels made earlier in this pass can already cut instructions further on; those
    // cut behind the current address show only in the output pass, which tests again.
    if (entry.flags == 0 || entry.length == 0 || !InstructionIsWhole(address, entry)) {
      ++at;
      continue;
    }
    cpu.makeLabels(address, operandAddress, entry);
    at += entry.length;
  }
}

namespace {

// A data symbol's lines: one db per byte, one dw per word, or the string.
void WriteDataSymbol(uint32_t address, uint32_t length, uint8_t kind) {
  switch (kind) {
    case kSymbolByte:
      for (uint32_t i = 0; i < length; ++i)
        WriteLine(address + i, 1, "db", FormatText("$%02X", ReadImageByte(address + i)), nullptr);
      break;
    case kSymbolWord:
      // Five bytes give words at offsets 0 and 2 and a single db at offset 4.
      for (uint32_t i = 0; i < length; i += 2) {
        if (length - i == 1) {   // odd byte cut off at the end of the range
          WriteLine(address + i, 1, "db", FormatText("$%02X", ReadImageByte(address + i)), nullptr);
          break;
        }
        std::string operand;
        FormatAddressOperand(operand, FetchWord(address + i), kSymbolType);
        WriteLine(address + i, 2, "dw", operand, nullptr);
      }
      break;
    default: {   // string: in assembler source every byte stays, 256 to a line
      // A 300-byte string is one listing line whose text stops at 256 characters while the byte
      // rows show all 300; in assembler source it becomes two db lines of 256 and 44 bytes.
      uint32_t step = Listing() ? length : kMaxStringText;
      for (uint32_t i = 0; i < length; i += step) {
        uint32_t count = std::min(step, length - i);
        std::string operand = "\"";
        EscapeString(operand, address + i, std::min(count, kMaxStringText));
        operand += "\"";
        WriteLine(address + i, count, "db", operand, nullptr);
      }
      break;
    }
  }
}

}  // namespace

void RunOutputPass(uint32_t origin, uint32_t length) {
  const ProcessorDescriptor& cpu = Pelto.processor;
  uint64_t end = uint64_t{origin} + length;
  bool needOrigin = true;
  Pelto.previousWasInstruction = false;
  Pelto.previousEndedFlow = false;
  for (uint64_t at = origin; at < end;) {
    uint32_t address = static_cast<uint32_t>(at);
    if (GetAddressClass(address) == kClassSkipped) {
      // Any gap of skipped bytes, however short, makes the next written byte start with a new org
      // line.
      needOrigin = true;
      ++at;
      continue;
    }
    if (needOrigin) {
      WriteOrigin(address);
      needOrigin = false;
    }
    OpcodeEntry entry{};
    uint32_t operandAddress = address + 1;
    bool instruction = false;
    if (GetAddressClass(address) == kClassCode) {
      operandAddress = cpu.fetch(address, entry);
      instruction = entry.flags != 0 && entry.length != 0 && InstructionIsWhole(address, entry);
    }
    const SymbolEntry* symbol = FindSymbol(address, kAnySymbolType);
    bool dataSymbol = symbol && (symbol->kind == kSymbolByte || symbol->kind == kSymbolWord ||
                                 symbol->kind == kSymbolString);
    // A byte, word or string symbol found here wins over the code class, so the bytes are written
    // as data even if threading reached them.
    if (dataSymbol) instruction = false;
    // The order matters: the separator comes before the labels, so that a label stays directly
    // above the line it names.
    WriteSeparator(instruction ? entry.flags : 0);
    WriteLabels(address);
    if (instruction) {
      OperandText text;
      text.mnemonic = entry.mnemonic;
      cpu.formatOperands(address, operandAddress, entry, text);
      WriteLine(address, entry.length, text.mnemonic, text.operand, text.info);
      at += entry.length;
    } else if (dataSymbol) {
      // A data symbol covers its length, but never runs past the loaded range.
      uint32_t symbolLength = symbol->length ? symbol->length : 1;
      uint32_t room = static_cast<uint32_t>(end - at);
      // A word symbol of length 8 with three bytes left in the range covers three, written as one
      // dw and one db. Both values are at least 1, so the loop moves forward.
      uint32_t covered = std::min(symbolLength, room);
      WriteDataSymbol(address, covered, symbol->kind);
      at += covered;
    } else {
      std::string operand;
      uint32_t count = FormatDataBytes(operand, address);
      WriteLine(address, count, "db", operand, nullptr);
      at += count;
    }
  }
}

void WriteSymbolTable() {
  // The appendix is for listings only: its headings and rows are not comment lines, so they would
  // not belong in assembler source.
  if (!Listing() || Pelto.symbolCount < 1) return;
  static const char kRule[] = ";--------------------------------------------------------------";
  FILE* out = Out();
  std::fprintf(out, "\n%s", kRule);
  std::fputs("\nSymbol table\n============\n\n", out);
  std::fputs("Value\tType\tName\n", out);
  std::fputs("-----\t----\t----\n", out);
  for (const SymbolEntry* symbol : SymbolsInOrder())
    std::fprintf(out, "%04X\t %02X\t%s\n", symbol->value, symbol->type, symbol->name);
  std::fprintf(out, "\nNumber of symbols:\t\t\t%d\n\n", Pelto.symbolCount);
  std::fputs(kRule, out);
}
