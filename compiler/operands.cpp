// Operand reader and the writers built on it. An operand is a number
// (decimal, "$" hexadecimal, "#"/"%" binary), a colour word, a variable name
// or "peek(" + any of these, which makes it an address. Reads set the shared
// value, kind and rest in `Compiler`; the writers put a load, compare or OR of
// register 3 at the counter and report what is wrong with the operand.
#include <cctype>
#include <string>

#include "compiler/compiler.h"

namespace {

constexpr std::string_view kSeparators = "+ -*/,=()<>";

struct ColourWord {
  std::string_view name;
  int value;
};
constexpr ColourWord kColourWords[] = {
    {"black", 7}, {"blue", 6}, {"red", 5}, {"magenta", 4},
    {"green", 3}, {"cyan", 2}, {"yellow", 1}, {"white", 0},
};

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// The reader of all three routines; `hash_binary` says whether "#" starts a
// binary number.
int ReadOperand(std::string_view text, bool hash_binary) {
  auto& c = Compiler;
  size_t pos = 0;
  bool peek = false;
  if (text.substr(0, 5) == "peek(") {
    peek = true;
    pos = 5;
  }
  size_t end = text.size();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    if (kSeparators.find(text[i]) != std::string_view::npos) {
      end = i;
      break;
    }
  }
  std::string_view op = pos < text.size() ? text.substr(pos, end - pos) : std::string_view{};
  c.OperandLength = end;
  if (end < text.size()) {
    c.OperandRest = std::string(text.substr(end + 1));
    if (peek && text[end] == ')') c.OperandLength = end + 1;
  }

  int base = 10;
  size_t max_digits = 8;
  if (!op.empty() && op[0] == '$') {
    base = 16;
    max_digits = 4;
  } else if (!op.empty() && (op[0] == '%' || (hash_binary && op[0] == '#'))) {
    base = 2;
    max_digits = 8;
  }
  if (base != 10) {
    op.remove_prefix(1);
    if (op.empty()) {
      c.OperandValue = 0;
      return kStatusNoDigits;
    }
  } else {
    for (const ColourWord& w : kColourWords) {
      if (op == w.name) {
        c.OperandValue = w.value;
        c.OperandKind = peek ? kKindAddress : kKindImmediate;
        return kStatusRead;
      }
    }
    if (op.empty() || !std::isdigit(static_cast<unsigned char>(op[0]))) {
      const Variable* v = FindVariable(op);
      c.OperandValue = v ? v->Address : 0;
      c.OperandKind = kKindAddress;
      return v ? kStatusRead : kStatusUnknownName;
    }
  }
  if (op.size() > max_digits) return kStatusBadNumber;
  int value = 0;
  for (char ch : op) {
    const int d = DigitValue(ch);
    if (d >= base) return kStatusBadNumber;
    value = value * base + d;
  }
  c.OperandValue = value;
  c.OperandKind = peek ? kKindAddress : kKindImmediate;
  return kStatusRead;
}

bool InSyncStatement() { return Compiler.CurrentStatement.substr(0, 4) == "sync"; }

// Reads `text` as one whole operand. Gives the reader's status, or 0 after a
// reported error. An unknown name is an error from pass 2 on, when every
// variable has been created; in pass 1 it reads as address 0.
int ReadWholeOperand(std::string_view text, bool hash_binary) {
  auto& c = Compiler;
  if (text.empty()) {
    ReportError("Syntax Error - Missing operand! ");
    return 0;
  }
  const int status = ReadOperand(text, hash_binary);
  if (status == kStatusNoDigits || status == kStatusBadNumber) {
    ReportError("Syntax Error - Bad number! ");
    return 0;
  }
  if (c.OperandLength != text.size()) {
    ReportError("Syntax Error - Bad operand! ");
    return 0;
  }
  if (status == kStatusUnknownName && c.Pass >= 2) {
    ReportError("Code Error - Unknown variable! ");
    return 0;
  }
  if (c.OperandKind == kKindAddress && c.OperandValue > 0x1FFF) {
    // Absolute operands reach the first 8 KB; higher bits would select
    // indexing or indirection.
    ReportError("Code Error - Value out of range! ");
    return 0;
  }
  return status;
}

}  // namespace

void EmitWithOperand(int absolute_opcode, int immediate_opcode) {
  if (Compiler.OperandKind == kKindAddress) {
    EmitAddressed(absolute_opcode, Compiler.OperandValue);
  } else {
    EmitByte(immediate_opcode);
    EmitByte(Compiler.OperandValue & 0xFF);
  }
}

bool IsColourWord(std::string_view text) {
  for (const ColourWord& w : kColourWords)
    if (text == w.name) return true;
  return false;
}

int ParseOperand(std::string_view text) { return ReadOperand(text, true); }

int EmitOperand(std::string_view text, int mode) {
  const int status = ReadWholeOperand(text, true);
  if (status == 0) return status;
  if (InSyncStatement() && Compiler.OperandKind == kKindImmediate) {
    if (Compiler.OperandValue >= kSyncRows) {
      ReportError("Code Error - Value out of range! ");
      return 0;
    }
    Compiler.OperandValue = Compiler.SyncTable[static_cast<size_t>(Compiler.OperandValue)];
  }
  if (mode == kModeCompare) {
    EmitWithOperand(0xEF, 0xE7);  // COMA,R3 / COMI,R3
  } else {
    EmitWithOperand(0x0F, 0x07);  // LODA,R3 / LODI,R3
  }
  Compiler.OperandKind = kKindImmediate;
  return status;
}

int EmitRegisterUpdate(std::string_view text, int mode, int register_address) {
  int status = kStatusRead;
  if (!text.empty()) {
    status = ReadWholeOperand(text, false);
    if (status == 0) return status;
    if (status == kStatusUnknownName) return status;  // pass 1: nothing written
    if (mode == kUpdateOr) {
      EmitWithOperand(0x6F, 0x67);  // IORA,R3 / IORI,R3
    } else {
      EmitWithOperand(0x0F, 0x07);  // LODA,R3 / LODI,R3
    }
  }
  if (register_address > 0) EmitAddressed(0xCF, register_address);  // STRA,R3
  return status;
}

bool ReadOperandValue(std::string_view text) { return ReadWholeOperand(text, true) != 0; }
