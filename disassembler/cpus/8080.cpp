// Intel 8080 and 8085 module: two 256-row opcode tables (the 8085 table is
// the 8080 table with rim and sim in two of its free rows) and the four
// routines that both processors share.
//
// Words are stored low byte first. Jumps and calls (kind 4) name their
// target and are followed in threading; lxi immediates (kind 7) and the
// direct data addresses of lda, sta, lhld and shld (kind 17) show a symbol's
// name when one exists but make no label. Restarts and pchl are not followed.
#include <array>

#include "disassembler/cpus/modules.h"

namespace {

// clang-format off
constexpr std::array<OpcodeEntry, 256> kOpcodes8080 = {{
    /* $00 */ {"nop", nullptr, kKindImplied, 1},
    /* $01 */ {"lxi", "b,%s", kKindImmediate16, 3},
    /* $02 */ {"stax", "b", kKindImplied, 1},
    /* $03 */ {"inx", "b", kKindImplied, 1},
    /* $04 */ {"inr", "b", kKindImplied, 1},
    /* $05 */ {"dcr", "b", kKindImplied, 1},
    /* $06 */ {"mvi", "b,%s", kKindImmediate, 2},
    /* $07 */ {"rlc", nullptr, kKindImplied, 1},
    /* $08 */ {"???", nullptr, 0, 1},
    /* $09 */ {"dad", "b", kKindImplied, 1},
    /* $0A */ {"ldax", "b", kKindImplied, 1},
    /* $0B */ {"dcx", "b", kKindImplied, 1},
    /* $0C */ {"inr", "c", kKindImplied, 1},
    /* $0D */ {"dcr", "c", kKindImplied, 1},
    /* $0E */ {"mvi", "c,%s", kKindImmediate, 2},
    /* $0F */ {"rrc", nullptr, kKindImplied, 1},
    /* $10 */ {"???", nullptr, 0, 1},
    /* $11 */ {"lxi", "d,%s", kKindImmediate16, 3},
    /* $12 */ {"stax", "d", kKindImplied, 1},
    /* $13 */ {"inx", "d", kKindImplied, 1},
    /* $14 */ {"inr", "d", kKindImplied, 1},
    /* $15 */ {"dcr", "d", kKindImplied, 1},
    /* $16 */ {"mvi", "d,%s", kKindImmediate, 2},
    /* $17 */ {"ral", nullptr, kKindImplied, 1},
    /* $18 */ {"???", nullptr, 0, 1},
    /* $19 */ {"dad", "d", kKindImplied, 1},
    /* $1A */ {"ldax", "d", kKindImplied, 1},
    /* $1B */ {"dcx", "d", kKindImplied, 1},
    /* $1C */ {"inr", "e", kKindImplied, 1},
    /* $1D */ {"dcr", "e", kKindImplied, 1},
    /* $1E */ {"mvi", "e,%s", kKindImmediate, 2},
    /* $1F */ {"rar", nullptr, kKindImplied, 1},
    /* $20 */ {"???", nullptr, 0, 1},
    /* $21 */ {"lxi", "h,%s", kKindImmediate16, 3},
    /* $22 */ {"shld", "%s", kKindDataAddress, 3},
    /* $23 */ {"inx", "h", kKindImplied, 1},
    /* $24 */ {"inr", "h", kKindImplied, 1},
    /* $25 */ {"dcr", "h", kKindImplied, 1},
    /* $26 */ {"mvi", "h,%s", kKindImmediate, 2},
    /* $27 */ {"daa", nullptr, kKindImplied, 1},
    /* $28 */ {"???", nullptr, 0, 1},
    /* $29 */ {"dad", "h", kKindImplied, 1},
    /* $2A */ {"lhld", "%s", kKindDataAddress, 3},
    /* $2B */ {"dcx", "h", kKindImplied, 1},
    /* $2C */ {"inr", "l", kKindImplied, 1},
    /* $2D */ {"dcr", "l", kKindImplied, 1},
    /* $2E */ {"mvi", "l,%s", kKindImmediate, 2},
    /* $2F */ {"cma", nullptr, kKindImplied, 1},
    /* $30 */ {"???", nullptr, 0, 1},
    /* $31 */ {"lxi", "sp,%s", kKindImmediate16, 3},
    /* $32 */ {"sta", "%s", kKindDataAddress, 3},
    /* $33 */ {"inx", "sp", kKindImplied, 1},
    /* $34 */ {"inr", "m", kKindImplied, 1},
    /* $35 */ {"dcr", "m", kKindImplied, 1},
    /* $36 */ {"mvi", "m,%s", kKindImmediate, 2},
    /* $37 */ {"stc", nullptr, kKindImplied, 1},
    /* $38 */ {"???", nullptr, 0, 1},
    /* $39 */ {"dad", "sp", kKindImplied, 1},
    /* $3A */ {"lda", "%s", kKindDataAddress, 3},
    /* $3B */ {"dcx", "sp", kKindImplied, 1},
    /* $3C */ {"inr", "a", kKindImplied, 1},
    /* $3D */ {"dcr", "a", kKindImplied, 1},
    /* $3E */ {"mvi", "a,%s", kKindImmediate, 2},
    /* $3F */ {"cmc", nullptr, kKindImplied, 1},
    /* $40 */ {"mov", "b,b", kKindImplied, 1},
    /* $41 */ {"mov", "b,c", kKindImplied, 1},
    /* $42 */ {"mov", "b,d", kKindImplied, 1},
    /* $43 */ {"mov", "b,e", kKindImplied, 1},
    /* $44 */ {"mov", "b,h", kKindImplied, 1},
    /* $45 */ {"mov", "b,l", kKindImplied, 1},
    /* $46 */ {"mov", "b,m", kKindImplied, 1},
    /* $47 */ {"mov", "b,a", kKindImplied, 1},
    /* $48 */ {"mov", "c,b", kKindImplied, 1},
    /* $49 */ {"mov", "c,c", kKindImplied, 1},
    /* $4A */ {"mov", "c,d", kKindImplied, 1},
    /* $4B */ {"mov", "c,e", kKindImplied, 1},
    /* $4C */ {"mov", "c,h", kKindImplied, 1},
    /* $4D */ {"mov", "c,l", kKindImplied, 1},
    /* $4E */ {"mov", "c,m", kKindImplied, 1},
    /* $4F */ {"mov", "c,a", kKindImplied, 1},
    /* $50 */ {"mov", "d,b", kKindImplied, 1},
    /* $51 */ {"mov", "d,c", kKindImplied, 1},
    /* $52 */ {"mov", "d,d", kKindImplied, 1},
    /* $53 */ {"mov", "d,e", kKindImplied, 1},
    /* $54 */ {"mov", "d,h", kKindImplied, 1},
    /* $55 */ {"mov", "d,l", kKindImplied, 1},
    /* $56 */ {"mov", "d,m", kKindImplied, 1},
    /* $57 */ {"mov", "d,a", kKindImplied, 1},
    /* $58 */ {"mov", "e,b", kKindImplied, 1},
    /* $59 */ {"mov", "e,c", kKindImplied, 1},
    /* $5A */ {"mov", "e,d", kKindImplied, 1},
    /* $5B */ {"mov", "e,e", kKindImplied, 1},
    /* $5C */ {"mov", "e,h", kKindImplied, 1},
    /* $5D */ {"mov", "e,l", kKindImplied, 1},
    /* $5E */ {"mov", "e,m", kKindImplied, 1},
    /* $5F */ {"mov", "e,a", kKindImplied, 1},
    /* $60 */ {"mov", "h,b", kKindImplied, 1},
    /* $61 */ {"mov", "h,c", kKindImplied, 1},
    /* $62 */ {"mov", "h,d", kKindImplied, 1},
    /* $63 */ {"mov", "h,e", kKindImplied, 1},
    /* $64 */ {"mov", "h,h", kKindImplied, 1},
    /* $65 */ {"mov", "h,l", kKindImplied, 1},
    /* $66 */ {"mov", "h,m", kKindImplied, 1},
    /* $67 */ {"mov", "h,a", kKindImplied, 1},
    /* $68 */ {"mov", "l,b", kKindImplied, 1},
    /* $69 */ {"mov", "l,c", kKindImplied, 1},
    /* $6A */ {"mov", "l,d", kKindImplied, 1},
    /* $6B */ {"mov", "l,e", kKindImplied, 1},
    /* $6C */ {"mov", "l,h", kKindImplied, 1},
    /* $6D */ {"mov", "l,l", kKindImplied, 1},
    /* $6E */ {"mov", "l,m", kKindImplied, 1},
    /* $6F */ {"mov", "l,a", kKindImplied, 1},
    /* $70 */ {"mov", "m,b", kKindImplied, 1},
    /* $71 */ {"mov", "m,c", kKindImplied, 1},
    /* $72 */ {"mov", "m,d", kKindImplied, 1},
    /* $73 */ {"mov", "m,e", kKindImplied, 1},
    /* $74 */ {"mov", "m,h", kKindImplied, 1},
    /* $75 */ {"mov", "m,l", kKindImplied, 1},
    /* $76 */ {"hlt", nullptr, kKindImplied, 1},
    /* $77 */ {"mov", "m,a", kKindImplied, 1},
    /* $78 */ {"mov", "a,b", kKindImplied, 1},
    /* $79 */ {"mov", "a,c", kKindImplied, 1},
    /* $7A */ {"mov", "a,d", kKindImplied, 1},
    /* $7B */ {"mov", "a,e", kKindImplied, 1},
    /* $7C */ {"mov", "a,h", kKindImplied, 1},
    /* $7D */ {"mov", "a,l", kKindImplied, 1},
    /* $7E */ {"mov", "a,m", kKindImplied, 1},
    /* $7F */ {"mov", "a,a", kKindImplied, 1},
    /* $80 */ {"add", "b", kKindImplied, 1},
    /* $81 */ {"add", "c", kKindImplied, 1},
    /* $82 */ {"add", "d", kKindImplied, 1},
    /* $83 */ {"add", "e", kKindImplied, 1},
    /* $84 */ {"add", "h", kKindImplied, 1},
    /* $85 */ {"add", "l", kKindImplied, 1},
    /* $86 */ {"add", "m", kKindImplied, 1},
    /* $87 */ {"add", "a", kKindImplied, 1},
    /* $88 */ {"adc", "b", kKindImplied, 1},
    /* $89 */ {"adc", "c", kKindImplied, 1},
    /* $8A */ {"adc", "d", kKindImplied, 1},
    /* $8B */ {"adc", "e", kKindImplied, 1},
    /* $8C */ {"adc", "h", kKindImplied, 1},
    /* $8D */ {"adc", "l", kKindImplied, 1},
    /* $8E */ {"adc", "m", kKindImplied, 1},
    /* $8F */ {"adc", "a", kKindImplied, 1},
    /* $90 */ {"sub", "b", kKindImplied, 1},
    /* $91 */ {"sub", "c", kKindImplied, 1},
    /* $92 */ {"sub", "d", kKindImplied, 1},
    /* $93 */ {"sub", "e", kKindImplied, 1},
    /* $94 */ {"sub", "h", kKindImplied, 1},
    /* $95 */ {"sub", "l", kKindImplied, 1},
    /* $96 */ {"sub", "m", kKindImplied, 1},
    /* $97 */ {"sub", "a", kKindImplied, 1},
    /* $98 */ {"sbb", "b", kKindImplied, 1},
    /* $99 */ {"sbb", "c", kKindImplied, 1},
    /* $9A */ {"sbb", "d", kKindImplied, 1},
    /* $9B */ {"sbb", "e", kKindImplied, 1},
    /* $9C */ {"sbb", "h", kKindImplied, 1},
    /* $9D */ {"sbb", "l", kKindImplied, 1},
    /* $9E */ {"sbb", "m", kKindImplied, 1},
    /* $9F */ {"sbb", "a", kKindImplied, 1},
    /* $A0 */ {"ana", "b", kKindImplied, 1},
    /* $A1 */ {"ana", "c", kKindImplied, 1},
    /* $A2 */ {"ana", "d", kKindImplied, 1},
    /* $A3 */ {"ana", "e", kKindImplied, 1},
    /* $A4 */ {"ana", "h", kKindImplied, 1},
    /* $A5 */ {"ana", "l", kKindImplied, 1},
    /* $A6 */ {"ana", "m", kKindImplied, 1},
    /* $A7 */ {"ana", "a", kKindImplied, 1},
    /* $A8 */ {"xra", "b", kKindImplied, 1},
    /* $A9 */ {"xra", "c", kKindImplied, 1},
    /* $AA */ {"xra", "d", kKindImplied, 1},
    /* $AB */ {"xra", "e", kKindImplied, 1},
    /* $AC */ {"xra", "h", kKindImplied, 1},
    /* $AD */ {"xra", "l", kKindImplied, 1},
    /* $AE */ {"xra", "m", kKindImplied, 1},
    /* $AF */ {"xra", "a", kKindImplied, 1},
    /* $B0 */ {"ora", "b", kKindImplied, 1},
    /* $B1 */ {"ora", "c", kKindImplied, 1},
    /* $B2 */ {"ora", "d", kKindImplied, 1},
    /* $B3 */ {"ora", "e", kKindImplied, 1},
    /* $B4 */ {"ora", "h", kKindImplied, 1},
    /* $B5 */ {"ora", "l", kKindImplied, 1},
    /* $B6 */ {"ora", "m", kKindImplied, 1},
    /* $B7 */ {"ora", "a", kKindImplied, 1},
    /* $B8 */ {"cmp", "b", kKindImplied, 1},
    /* $B9 */ {"cmp", "c", kKindImplied, 1},
    /* $BA */ {"cmp", "d", kKindImplied, 1},
    /* $BB */ {"cmp", "e", kKindImplied, 1},
    /* $BC */ {"cmp", "h", kKindImplied, 1},
    /* $BD */ {"cmp", "l", kKindImplied, 1},
    /* $BE */ {"cmp", "m", kKindImplied, 1},
    /* $BF */ {"cmp", "a", kKindImplied, 1},
    /* $C0 */ {"rnz", nullptr, kKindImplied, 1},
    /* $C1 */ {"pop", "b", kKindImplied, 1},
    /* $C2 */ {"jnz", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $C3 */ {"jmp", nullptr, kKindAbsolute | kCodeOperand | kFlowEnds, 3},
    /* $C4 */ {"cnz", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $C5 */ {"push", "b", kKindImplied, 1},
    /* $C6 */ {"adi", "%s", kKindImmediate, 2},
    /* $C7 */ {"rst", "0", kKindRestart | kCodeOperand, 1},
    /* $C8 */ {"rz", nullptr, kKindImplied, 1},
    /* $C9 */ {"ret", nullptr, kKindImplied | kFlowEnds, 1},
    /* $CA */ {"jz", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $CB */ {"???", nullptr, 0, 1},
    /* $CC */ {"cz", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $CD */ {"call", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $CE */ {"aci", "%s", kKindImmediate, 2},
    /* $CF */ {"rst", "1", kKindRestart | kCodeOperand, 1},
    /* $D0 */ {"rnc", nullptr, kKindImplied, 1},
    /* $D1 */ {"pop", "d", kKindImplied, 1},
    /* $D2 */ {"jnc", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $D3 */ {"out", "%s", kKindPort, 2},
    /* $D4 */ {"cnc", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $D5 */ {"push", "d", kKindImplied, 1},
    /* $D6 */ {"sui", "%s", kKindImmediate, 2},
    /* $D7 */ {"rst", "2", kKindRestart | kCodeOperand, 1},
    /* $D8 */ {"rc", nullptr, kKindImplied, 1},
    /* $D9 */ {"???", nullptr, 0, 1},
    /* $DA */ {"jc", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $DB */ {"in", "%s", kKindPort, 2},
    /* $DC */ {"cc", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $DD */ {"???", nullptr, 0, 1},
    /* $DE */ {"sbi", "%s", kKindImmediate, 2},
    /* $DF */ {"rst", "3", kKindRestart | kCodeOperand, 1},
    /* $E0 */ {"rpo", nullptr, kKindImplied, 1},
    /* $E1 */ {"pop", "h", kKindImplied, 1},
    /* $E2 */ {"jpo", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $E3 */ {"xthl", nullptr, kKindImplied, 1},
    /* $E4 */ {"cpo", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $E5 */ {"push", "h", kKindImplied, 1},
    /* $E6 */ {"ani", "%s", kKindImmediate, 2},
    /* $E7 */ {"rst", "4", kKindRestart | kCodeOperand, 1},
    /* $E8 */ {"rpe", nullptr, kKindImplied, 1},
    /* $E9 */ {"pchl", nullptr, kKindImplied | kCodeOperand | kFlowEnds, 1},
    /* $EA */ {"jpe", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $EB */ {"xchg", nullptr, kKindImplied, 1},
    /* $EC */ {"cpe", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $ED */ {"???", nullptr, 0, 1},
    /* $EE */ {"xri", "%s", kKindImmediate, 2},
    /* $EF */ {"rst", "5", kKindRestart | kCodeOperand, 1},
    /* $F0 */ {"rp", nullptr, kKindImplied, 1},
    /* $F1 */ {"pop", "psw", kKindImplied, 1},
    /* $F2 */ {"jp", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $F3 */ {"di", nullptr, kKindImplied, 1},
    /* $F4 */ {"cp", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $F5 */ {"push", "psw", kKindImplied, 1},
    /* $F6 */ {"ori", "%s", kKindImmediate, 2},
    /* $F7 */ {"rst", "6", kKindRestart | kCodeOperand, 1},
    /* $F8 */ {"rm", nullptr, kKindImplied, 1},
    /* $F9 */ {"sphl", nullptr, kKindImplied, 1},
    /* $FA */ {"jm", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $FB */ {"ei", nullptr, kKindImplied, 1},
    /* $FC */ {"cm", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $FD */ {"???", nullptr, 0, 1},
    /* $FE */ {"cpi", "%s", kKindImmediate, 2},
    /* $FF */ {"rst", "7", kKindRestart | kCodeOperand, 1},
}};
// clang-format on

constexpr std::array<OpcodeEntry, 256> Make8085Table() {
  // The copy is taken by value, so the two assignments below change a local array and leave the
  // 8080 table as it is. A correction to a shared row in kOpcodes8080 therefore reaches the 8085
  // table without a second edit.
  std::array<OpcodeEntry, 256> table = kOpcodes8080;
  table[0x20] = {"rim", nullptr, kKindImplied, 1};
  table[0x30] = {"sim", nullptr, kKindImplied, 1};
  return table;
}

// Being constexpr, the table is built while compiling, so it is complete before any start-up code
// runs. The definition of Make8085Table must stay above this line, because a constant expression
// can only call a function that is already defined.
constexpr std::array<OpcodeEntry, 256> kOpcodes8085 = Make8085Table();

// The format with its "%s" slot filled by `filler`.
std::string FillSlot(const char* format, const std::string& filler) {
  // A null format counts as a bare slot, which makes the result the filler itself. The test also
  // matters because building a std::string from a null pointer is undefined.
  std::string text = format ? format : "%s";
  size_t slot = text.find("%s");
  // The slot is replaced as plain text and not through printf, so a percent sign in the filler has
  // no effect. With "b,%s" and "$3F" the slot is at index 2, its two characters go, and the result
  // is "b,$3F". Only the first slot is filled, and a format without one comes back unchanged.
  if (slot != std::string::npos) text.replace(slot, 2, filler);
  return text;
}

// The 16-bit operand of the instruction whose opcode is at `address`. The + 1 steps over the
// opcode, so callers pass the start of the instruction and not of the operand. For the bytes C3 34
// 12 at $0100 it reads $0101 and $0102 and gives $1234. It is meaningful only for the three-byte
// rows, since after a shorter instruction it would read bytes of the next one.
uint32_t Word(uint32_t address) { return FetchWordLittleEndian(address + 1); }

}  // namespace

// Looks up the row for the opcode byte at `address` and copies it into `entry`, which the label,
// format and branch routines then take as input. The result is the address just after the opcode,
// not after the whole instruction: a jmp at $0100 gives $0101 although its row has length 3.
uint32_t FetchOpcode8080(uint32_t address, OpcodeEntry& entry) {
  entry = kOpcodes8080[ReadImageByte(address)];
  return address + 1;
}

// Works like FetchOpcode8080 but reads the 8085 table, so the results differ only for the bytes
// $20 and $30. The choice of processor is made entirely here: the three routines below see just
// the copied row and never ask which table it came from.
uint32_t FetchOpcode8085(uint32_t address, OpcodeEntry& entry) {
  entry = kOpcodes8085[ReadImageByte(address)];
  return address + 1;
}

// Asks for a label at the target of a jump or call. The second parameter has no name because the
// opcode is one byte long and Word finds the operand from `address` alone. The target's address
// class is not tested here, unlike in FollowBranches8080, so a target in a skipped area is passed
// on too.
void MakeLabels8080(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  // Restarts and pchl carry kCodeOperand as well, so testing that flag alone would let them
  // through, and Word would then take the two bytes after a one-byte instruction for a target. The
  // kind test stops them first.
  if (KindOf(entry) != kKindAbsolute) return;
  if (entry.flags & kCodeOperand)
    AddCodeLabel(Word(address));
  else
    AddDataLabel(Word(address));
}

// Fills `text` from the row and the operand bytes. A field is written only when the instruction
// has something for it, so the others keep what the caller put there; for nop or ret neither the
// operand nor the info is touched here.
void FormatOperands8080(uint32_t address, uint32_t, const OpcodeEntry& entry, OperandText& text) {
  // KindOf is used in place of the raw flags because rows combine the kind with bits such as
  // kCodeOperand and kFlowEnds. That way jmp and jnz reach the same case although only jmp has
  // kFlowEnds.
  switch (KindOf(entry)) {
    case kKindImplied:
    case kKindRestart:
      // These rows hold finished operand text, such as "b,c" for mov or "7" for rst, so it is
      // copied with no slot to fill. Rows without operands have a null format, which must not be
      // assigned to a string.
      if (entry.operandFormat) text.operand = entry.operandFormat;
      // In both tables pchl is the one implied row with kCodeOperand, so it alone gets this
      // remark. The kind is tested again because rst rows share this case and have the flag too.
      if (KindOf(entry) == kKindImplied && (entry.flags & kCodeOperand)) text.info = "index jump";
      break;
    case kKindAbsolute:
      if (entry.operandFormat) text.operand = entry.operandFormat;
      // Jump and call rows have no register prefix, so the address can go straight into the
      // operand text without FillSlot.
      FormatAddressOperand(text.operand, Word(address), kSymbolType);
      break;
    case kKindImmediate:
    case kKindPort:
      // The operand byte follows the opcode and is shown as two hex digits. The bytes 06 05 fill
      // "b,%s" and give "b,$05", while the bare "%s" of out and in leaves only the number.
      text.operand = FillSlot(entry.operandFormat, FormatText("$%02X", ReadImageByte(address + 1)));
      break;
    case kKindImmediate16:
    // The braces give `word` its own scope; without them the jump to the default label would pass
    // over its initialization, which C++ does not allow.
    case kKindDataAddress: {
      std::string word;
      // The address is formatted into a separate string first because the row may have text in
      // front of it, as in the "sp,%s" of lxi. FillSlot then puts the name or number after that
      // prefix.
      FormatAddressOperand(word, Word(address), kSymbolType);
      text.operand = FillSlot(entry.operandFormat, word);
      break;
    }
    default:
      break;
  }
}

// Hands the target of a jump or call to the threading queue. Conditional and unconditional forms
// are treated alike: kFlowEnds is not looked at here, and the address after the instruction is not
// pushed.
void FollowBranches8080(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  // Both tests are needed. Conditional returns such as rnz have no kCodeOperand, while rst and
  // pchl have it but hold no address in the bytes that follow, so the kind test turns them away
  // before Word is read.
  if (!(entry.flags & kCodeOperand) || KindOf(entry) != kKindAbsolute) return;
  uint32_t target = Word(address);
  // A target classed as skipped is reported and dropped, so threading does not start there. For a
  // jmp at $0100 to a skipped $0005 the note names 0005 as the target and 0100 as the address.
  if (GetAddressClass(target) == kClassSkipped)
    PrintNote("Ignoring branch outside ROM to %04X at address %04X\n", target, address);
  else
    PushCodeEntry(target);
}
