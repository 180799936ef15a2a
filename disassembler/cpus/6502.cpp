// MOS Technology 6502 module (NMOS): one 256-row opcode table and the four
// routines. Words are stored low byte first. The 151 documented opcodes
// carry their addressing mode as the operand kind; every other opcode is
// undefined. Zero-page operands are shown as full addresses ($0012 or X0012).
//
// The NMOS "jmp ($xxFF)" reads its high byte from $xx00, not from the next
// page; such a jump is flagged in the output and on standard output, while
// labels and threading use the pointer as written.
#include "disassembler/cpus/modules.h"

namespace {

// clang-format off
const OpcodeEntry kOpcodes6502[256] = {
    /* $00 */ {"brk", nullptr, kKindImplied, 1},
    /* $01 */ {"ora", nullptr, kKindZeroPageIndirectX, 2},
    /* $02 */ {"???", nullptr, 0, 1},
    /* $03 */ {"???", nullptr, 0, 1},
    /* $04 */ {"???", nullptr, 0, 1},
    /* $05 */ {"ora", nullptr, kKindDirect, 2},
    /* $06 */ {"asl", nullptr, kKindDirect, 2},
    /* $07 */ {"???", nullptr, 0, 1},
    /* $08 */ {"php", nullptr, kKindImplied, 1},
    /* $09 */ {"ora", nullptr, kKindImmediate, 2},
    /* $0A */ {"asl", "a", kKindImplied, 1},
    /* $0B */ {"???", nullptr, 0, 1},
    /* $0C */ {"???", nullptr, 0, 1},
    /* $0D */ {"ora", nullptr, kKindAbsolute, 3},
    /* $0E */ {"asl", nullptr, kKindAbsolute, 3},
    /* $0F */ {"???", nullptr, 0, 1},
    /* $10 */ {"bpl", nullptr, kKindRelative | kCodeOperand, 2},
    /* $11 */ {"ora", nullptr, kKindZeroPageIndirectY, 2},
    /* $12 */ {"???", nullptr, 0, 1},
    /* $13 */ {"???", nullptr, 0, 1},
    /* $14 */ {"???", nullptr, 0, 1},
    /* $15 */ {"ora", nullptr, kKindZeroPageX, 2},
    /* $16 */ {"asl", nullptr, kKindZeroPageX, 2},
    /* $17 */ {"???", nullptr, 0, 1},
    /* $18 */ {"clc", nullptr, kKindImplied, 1},
    /* $19 */ {"ora", nullptr, kKindAbsoluteY, 3},
    /* $1A */ {"???", nullptr, 0, 1},
    /* $1B */ {"???", nullptr, 0, 1},
    /* $1C */ {"???", nullptr, 0, 1},
    /* $1D */ {"ora", nullptr, kKindAbsoluteX, 3},
    /* $1E */ {"asl", nullptr, kKindAbsoluteX, 3},
    /* $1F */ {"???", nullptr, 0, 1},
    /* $20 */ {"jsr", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $21 */ {"and", nullptr, kKindZeroPageIndirectX, 2},
    /* $22 */ {"???", nullptr, 0, 1},
    /* $23 */ {"???", nullptr, 0, 1},
    /* $24 */ {"bit", nullptr, kKindDirect, 2},
    /* $25 */ {"and", nullptr, kKindDirect, 2},
    /* $26 */ {"rol", nullptr, kKindDirect, 2},
    /* $27 */ {"???", nullptr, 0, 1},
    /* $28 */ {"plp", nullptr, kKindImplied, 1},
    /* $29 */ {"and", nullptr, kKindImmediate, 2},
    /* $2A */ {"rol", "a", kKindImplied, 1},
    /* $2B */ {"???", nullptr, 0, 1},
    /* $2C */ {"bit", nullptr, kKindAbsolute, 3},
    /* $2D */ {"and", nullptr, kKindAbsolute, 3},
    /* $2E */ {"rol", nullptr, kKindAbsolute, 3},
    /* $2F */ {"???", nullptr, 0, 1},
    /* $30 */ {"bmi", nullptr, kKindRelative | kCodeOperand, 2},
    /* $31 */ {"and", nullptr, kKindZeroPageIndirectY, 2},
    /* $32 */ {"???", nullptr, 0, 1},
    /* $33 */ {"???", nullptr, 0, 1},
    /* $34 */ {"???", nullptr, 0, 1},
    /* $35 */ {"and", nullptr, kKindZeroPageX, 2},
    /* $36 */ {"rol", nullptr, kKindZeroPageX, 2},
    /* $37 */ {"???", nullptr, 0, 1},
    /* $38 */ {"sec", nullptr, kKindImplied, 1},
    /* $39 */ {"and", nullptr, kKindAbsoluteY, 3},
    /* $3A */ {"???", nullptr, 0, 1},
    /* $3B */ {"???", nullptr, 0, 1},
    /* $3C */ {"???", nullptr, 0, 1},
    /* $3D */ {"and", nullptr, kKindAbsoluteX, 3},
    /* $3E */ {"rol", nullptr, kKindAbsoluteX, 3},
    /* $3F */ {"???", nullptr, 0, 1},
    /* $40 */ {"rti", nullptr, kKindImplied | kFlowEnds, 1},
    /* $41 */ {"eor", nullptr, kKindZeroPageIndirectX, 2},
    /* $42 */ {"???", nullptr, 0, 1},
    /* $43 */ {"???", nullptr, 0, 1},
    /* $44 */ {"???", nullptr, 0, 1},
    /* $45 */ {"eor", nullptr, kKindDirect, 2},
    /* $46 */ {"lsr", nullptr, kKindDirect, 2},
    /* $47 */ {"???", nullptr, 0, 1},
    /* $48 */ {"pha", nullptr, kKindImplied, 1},
    /* $49 */ {"eor", nullptr, kKindImmediate, 2},
    /* $4A */ {"lsr", "a", kKindImplied, 1},
    /* $4B */ {"???", nullptr, 0, 1},
    /* $4C */ {"jmp", nullptr, kKindAbsolute | kCodeOperand | kFlowEnds, 3},
    /* $4D */ {"eor", nullptr, kKindAbsolute, 3},
    /* $4E */ {"lsr", nullptr, kKindAbsolute, 3},
    /* $4F */ {"???", nullptr, 0, 1},
    /* $50 */ {"bvc", nullptr, kKindRelative | kCodeOperand, 2},
    /* $51 */ {"eor", nullptr, kKindZeroPageIndirectY, 2},
    /* $52 */ {"???", nullptr, 0, 1},
    /* $53 */ {"???", nullptr, 0, 1},
    /* $54 */ {"???", nullptr, 0, 1},
    /* $55 */ {"eor", nullptr, kKindZeroPageX, 2},
    /* $56 */ {"lsr", nullptr, kKindZeroPageX, 2},
    /* $57 */ {"???", nullptr, 0, 1},
    /* $58 */ {"cli", nullptr, kKindImplied, 1},
    /* $59 */ {"eor", nullptr, kKindAbsoluteY, 3},
    /* $5A */ {"???", nullptr, 0, 1},
    /* $5B */ {"???", nullptr, 0, 1},
    /* $5C */ {"???", nullptr, 0, 1},
    /* $5D */ {"eor", nullptr, kKindAbsoluteX, 3},
    /* $5E */ {"lsr", nullptr, kKindAbsoluteX, 3},
    /* $5F */ {"???", nullptr, 0, 1},
    /* $60 */ {"rts", nullptr, kKindImplied | kFlowEnds, 1},
    /* $61 */ {"adc", nullptr, kKindZeroPageIndirectX, 2},
    /* $62 */ {"???", nullptr, 0, 1},
    /* $63 */ {"???", nullptr, 0, 1},
    /* $64 */ {"???", nullptr, 0, 1},
    /* $65 */ {"adc", nullptr, kKindDirect, 2},
    /* $66 */ {"ror", nullptr, kKindDirect, 2},
    /* $67 */ {"???", nullptr, 0, 1},
    /* $68 */ {"pla", nullptr, kKindImplied, 1},
    /* $69 */ {"adc", nullptr, kKindImmediate, 2},
    /* $6A */ {"ror", "a", kKindImplied, 1},
    /* $6B */ {"???", nullptr, 0, 1},
    /* $6C */ {"jmp", nullptr, kKindIndirect | kCodeOperand | kFlowEnds, 3},
    /* $6D */ {"adc", nullptr, kKindAbsolute, 3},
    /* $6E */ {"ror", nullptr, kKindAbsolute, 3},
    /* $6F */ {"???", nullptr, 0, 1},
    /* $70 */ {"bvs", nullptr, kKindRelative | kCodeOperand, 2},
    /* $71 */ {"adc", nullptr, kKindZeroPageIndirectY, 2},
    /* $72 */ {"???", nullptr, 0, 1},
    /* $73 */ {"???", nullptr, 0, 1},
    /* $74 */ {"???", nullptr, 0, 1},
    /* $75 */ {"adc", nullptr, kKindZeroPageX, 2},
    /* $76 */ {"ror", nullptr, kKindZeroPageX, 2},
    /* $77 */ {"???", nullptr, 0, 1},
    /* $78 */ {"sei", nullptr, kKindImplied, 1},
    /* $79 */ {"adc", nullptr, kKindAbsoluteY, 3},
    /* $7A */ {"???", nullptr, 0, 1},
    /* $7B */ {"???", nullptr, 0, 1},
    /* $7C */ {"???", nullptr, 0, 1},
    /* $7D */ {"adc", nullptr, kKindAbsoluteX, 3},
    /* $7E */ {"ror", nullptr, kKindAbsoluteX, 3},
    /* $7F */ {"???", nullptr, 0, 1},
    /* $80 */ {"???", nullptr, 0, 1},
    /* $81 */ {"sta", nullptr, kKindZeroPageIndirectX, 2},
    /* $82 */ {"???", nullptr, 0, 1},
    /* $83 */ {"???", nullptr, 0, 1},
    /* $84 */ {"sty", nullptr, kKindDirect, 2},
    /* $85 */ {"sta", nullptr, kKindDirect, 2},
    /* $86 */ {"stx", nullptr, kKindDirect, 2},
    /* $87 */ {"???", nullptr, 0, 1},
    /* $88 */ {"dey", nullptr, kKindImplied, 1},
    /* $89 */ {"???", nullptr, 0, 1},
    /* $8A */ {"txa", nullptr, kKindImplied, 1},
    /* $8B */ {"???", nullptr, 0, 1},
    /* $8C */ {"sty", nullptr, kKindAbsolute, 3},
    /* $8D */ {"sta", nullptr, kKindAbsolute, 3},
    /* $8E */ {"stx", nullptr, kKindAbsolute, 3},
    /* $8F */ {"???", nullptr, 0, 1},
    /* $90 */ {"bcc", nullptr, kKindRelative | kCodeOperand, 2},
    /* $91 */ {"sta", nullptr, kKindZeroPageIndirectY, 2},
    /* $92 */ {"???", nullptr, 0, 1},
    /* $93 */ {"???", nullptr, 0, 1},
    /* $94 */ {"sty", nullptr, kKindZeroPageX, 2},
    /* $95 */ {"sta", nullptr, kKindZeroPageX, 2},
    /* $96 */ {"stx", nullptr, kKindZeroPageY, 2},
    /* $97 */ {"???", nullptr, 0, 1},
    /* $98 */ {"tya", nullptr, kKindImplied, 1},
    /* $99 */ {"sta", nullptr, kKindAbsoluteY, 3},
    /* $9A */ {"txs", nullptr, kKindImplied, 1},
    /* $9B */ {"???", nullptr, 0, 1},
    /* $9C */ {"???", nullptr, 0, 1},
    /* $9D */ {"sta", nullptr, kKindAbsoluteX, 3},
    /* $9E */ {"???", nullptr, 0, 1},
    /* $9F */ {"???", nullptr, 0, 1},
    /* $A0 */ {"ldy", nullptr, kKindImmediate, 2},
    /* $A1 */ {"lda", nullptr, kKindZeroPageIndirectX, 2},
    /* $A2 */ {"ldx", nullptr, kKindImmediate, 2},
    /* $A3 */ {"???", nullptr, 0, 1},
    /* $A4 */ {"ldy", nullptr, kKindDirect, 2},
    /* $A5 */ {"lda", nullptr, kKindDirect, 2},
    /* $A6 */ {"ldx", nullptr, kKindDirect, 2},
    /* $A7 */ {"???", nullptr, 0, 1},
    /* $A8 */ {"tay", nullptr, kKindImplied, 1},
    /* $A9 */ {"lda", nullptr, kKindImmediate, 2},
    /* $AA */ {"tax", nullptr, kKindImplied, 1},
    /* $AB */ {"???", nullptr, 0, 1},
    /* $AC */ {"ldy", nullptr, kKindAbsolute, 3},
    /* $AD */ {"lda", nullptr, kKindAbsolute, 3},
    /* $AE */ {"ldx", nullptr, kKindAbsolute, 3},
    /* $AF */ {"???", nullptr, 0, 1},
    /* $B0 */ {"bcs", nullptr, kKindRelative | kCodeOperand, 2},
    /* $B1 */ {"lda", nullptr, kKindZeroPageIndirectY, 2},
    /* $B2 */ {"???", nullptr, 0, 1},
    /* $B3 */ {"???", nullptr, 0, 1},
    /* $B4 */ {"ldy", nullptr, kKindZeroPageX, 2},
    /* $B5 */ {"lda", nullptr, kKindZeroPageX, 2},
    /* $B6 */ {"ldx", nullptr, kKindZeroPageY, 2},
    /* $B7 */ {"???", nullptr, 0, 1},
    /* $B8 */ {"clv", nullptr, kKindImplied, 1},
    /* $B9 */ {"lda", nullptr, kKindAbsoluteY, 3},
    /* $BA */ {"tsx", nullptr, kKindImplied, 1},
    /* $BB */ {"???", nullptr, 0, 1},
    /* $BC */ {"ldy", nullptr, kKindAbsoluteX, 3},
    /* $BD */ {"lda", nullptr, kKindAbsoluteX, 3},
    /* $BE */ {"ldx", nullptr, kKindAbsoluteY, 3},
    /* $BF */ {"???", nullptr, 0, 1},
    /* $C0 */ {"cpy", nullptr, kKindImmediate, 2},
    /* $C1 */ {"cmp", nullptr, kKindZeroPageIndirectX, 2},
    /* $C2 */ {"???", nullptr, 0, 1},
    /* $C3 */ {"???", nullptr, 0, 1},
    /* $C4 */ {"cpy", nullptr, kKindDirect, 2},
    /* $C5 */ {"cmp", nullptr, kKindDirect, 2},
    /* $C6 */ {"dec", nullptr, kKindDirect, 2},
    /* $C7 */ {"???", nullptr, 0, 1},
    /* $C8 */ {"iny", nullptr, kKindImplied, 1},
    /* $C9 */ {"cmp", nullptr, kKindImmediate, 2},
    /* $CA */ {"dex", nullptr, kKindImplied, 1},
    /* $CB */ {"???", nullptr, 0, 1},
    /* $CC */ {"cpy", nullptr, kKindAbsolute, 3},
    /* $CD */ {"cmp", nullptr, kKindAbsolute, 3},
    /* $CE */ {"dec", nullptr, kKindAbsolute, 3},
    /* $CF */ {"???", nullptr, 0, 1},
    /* $D0 */ {"bne", nullptr, kKindRelative | kCodeOperand, 2},
    /* $D1 */ {"cmp", nullptr, kKindZeroPageIndirectY, 2},
    /* $D2 */ {"???", nullptr, 0, 1},
    /* $D3 */ {"???", nullptr, 0, 1},
    /* $D4 */ {"???", nullptr, 0, 1},
    /* $D5 */ {"cmp", nullptr, kKindZeroPageX, 2},
    /* $D6 */ {"dec", nullptr, kKindZeroPageX, 2},
    /* $D7 */ {"???", nullptr, 0, 1},
    /* $D8 */ {"cld", nullptr, kKindImplied, 1},
    /* $D9 */ {"cmp", nullptr, kKindAbsoluteY, 3},
    /* $DA */ {"???", nullptr, 0, 1},
    /* $DB */ {"???", nullptr, 0, 1},
    /* $DC */ {"???", nullptr, 0, 1},
    /* $DD */ {"cmp", nullptr, kKindAbsoluteX, 3},
    /* $DE */ {"dec", nullptr, kKindAbsoluteX, 3},
    /* $DF */ {"???", nullptr, 0, 1},
    /* $E0 */ {"cpx", nullptr, kKindImmediate, 2},
    /* $E1 */ {"sbc", nullptr, kKindZeroPageIndirectX, 2},
    /* $E2 */ {"???", nullptr, 0, 1},
    /* $E3 */ {"???", nullptr, 0, 1},
    /* $E4 */ {"cpx", nullptr, kKindDirect, 2},
    /* $E5 */ {"sbc", nullptr, kKindDirect, 2},
    /* $E6 */ {"inc", nullptr, kKindDirect, 2},
    /* $E7 */ {"???", nullptr, 0, 1},
    /* $E8 */ {"inx", nullptr, kKindImplied, 1},
    /* $E9 */ {"sbc", nullptr, kKindImmediate, 2},
    /* $EA */ {"nop", nullptr, kKindImplied, 1},
    /* $EB */ {"???", nullptr, 0, 1},
    /* $EC */ {"cpx", nullptr, kKindAbsolute, 3},
    /* $ED */ {"sbc", nullptr, kKindAbsolute, 3},
    /* $EE */ {"inc", nullptr, kKindAbsolute, 3},
    /* $EF */ {"???", nullptr, 0, 1},
    /* $F0 */ {"beq", nullptr, kKindRelative | kCodeOperand, 2},
    /* $F1 */ {"sbc", nullptr, kKindZeroPageIndirectY, 2},
    /* $F2 */ {"???", nullptr, 0, 1},
    /* $F3 */ {"???", nullptr, 0, 1},
    /* $F4 */ {"???", nullptr, 0, 1},
    /* $F5 */ {"sbc", nullptr, kKindZeroPageX, 2},
    /* $F6 */ {"inc", nullptr, kKindZeroPageX, 2},
    /* $F7 */ {"???", nullptr, 0, 1},
    /* $F8 */ {"sed", nullptr, kKindImplied, 1},
    /* $F9 */ {"sbc", nullptr, kKindAbsoluteY, 3},
    /* $FA */ {"???", nullptr, 0, 1},
    /* $FB */ {"???", nullptr, 0, 1},
    /* $FC */ {"???", nullptr, 0, 1},
    /* $FD */ {"sbc", nullptr, kKindAbsoluteX, 3},
    /* $FE */ {"inc", nullptr, kKindAbsoluteX, 3},
    /* $FF */ {"???", nullptr, 0, 1},
};
// clang-format on

uint32_t ZeroPage(uint32_t address) { return ReadImageByte(address + 1); }
// The operand word starts one byte after the opcode, low byte first: $AD $34 $12 names $1234. The
// address passed in is that of the opcode, not of the operand.
uint32_t Word(uint32_t address) { return FetchWordLittleEndian(address + 1); }

// Destination of a two-byte relative branch, counted from the instruction that follows it. Labels,
// text and branch following share this function, so they name the same address.
uint32_t BranchTarget(uint32_t address) {
  // The cast to a signed byte makes backward branches work: $FE must be -2, not 254. The range is
  // -128 to +127.
  int displacement = static_cast<int8_t>(ReadImageByte(address + 1));
  // At $C000 the byte $FE gives $C000 + 2 - 2 = $C000, a branch to itself. The mask keeps the
  // result in the 64 KB address space in both directions: $FFF0 with +$20 gives $10012, cut to
  // $0012, and $0000 with -128 gives $FF82.
  return (address + 2 + displacement) & 0xFFFF;
}

// Tells whether the address map classes a byte as skipped. MakeLabels6502 uses it to protect the
// read of a jump pointer, and FollowBranches6502 also uses it to reject destinations.
bool IsSkipped(uint32_t address) { return GetAddressClass(address) == kClassSkipped; }

}  // namespace

uint32_t FetchOpcode6502(uint32_t address, OpcodeEntry& entry) {
  entry = kOpcodes6502[ReadImageByte(address)];
  return address + 1;
}

// Records labels for the addresses an instruction names, as code when execution can go there and
// as data otherwise. Implied, immediate and undefined opcodes name no address and reach the
// default case. The unnamed parameter is not used.
void MakeLabels6502(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  switch (KindOf(entry)) {
    // No flag test is needed here, because every relative row in the table is a branch and carries
    // kCodeOperand.
    case kKindRelative:
      AddCodeLabel(BranchTarget(address));
      break;
    case kKindAbsolute:
      // Absolute addressing is shared by jsr and jmp with loads, stores and arithmetic. The flag
      // alone separates them: $20 $00 $C0 makes a code label at $C000, $AD $00 $C0 a data label at
      // the same address.
      if (entry.flags & kCodeOperand)
        AddCodeLabel(Word(address));
      else
        AddDataLabel(Word(address));
      break;
    // All five modes have a single operand byte, so the label falls in $0000-$00FF. It marks the
    // address as written: the index is not added, as x and y are unknown here, and for the two
    // indirect modes it marks the place of the pointer, not the data it points to.
    case kKindDirect:
    case kKindZeroPageIndirectX:
    case kKindZeroPageIndirectY:
    case kKindZeroPageX:
    case kKindZeroPageY:
      AddDataLabel(ZeroPage(address));
      break;
    // The label goes to the base address, before x or y is added, which is usually the start of a
    // table.
    case kKindAbsoluteX:
    case kKindAbsoluteY:
      AddDataLabel(Word(address));
      break;
    // Used by the indirect jmp, which names two places: the pointer, which is data, and the code
    // the pointer leads to.
    case kKindIndirect: {
      uint32_t pointer = Word(address);
      AddDataLabel(pointer);
      // The pointer may lie in memory that the image does not supply, such as RAM filled at run
      // time. Its value is then unknown, so both bytes are tested before they are read, and
      // without them the data label is the sole result.
      if (!IsSkipped(pointer) && !IsSkipped(pointer + 1)) AddCodeLabel(FetchWordLittleEndian(pointer));
      break;
    }
    default:
      break;
  }
}

// Writes the operand in the usual 6502 notation, with punctuation that shows the addressing mode.
// FormatAddressOperand adds to the string it is given, so each case has to supply its opening
// bracket before that call and its index suffix after it. Undefined opcodes leave text untouched.
void FormatOperands6502(uint32_t address, uint32_t, const OpcodeEntry& entry, OperandText& text) {
  std::string& operand = text.operand;
  switch (KindOf(entry)) {
    case kKindImplied:
      // The accumulator forms of asl, rol, lsr and ror store "a" here. The other implied rows hold
      // a null pointer, which must not be assigned to a std::string, so the test has to stay.
      if (entry.operandFormat) operand = entry.operandFormat;
      break;
    case kKindRelative:
      FormatAddressOperand(operand, BranchTarget(address), kSymbolType);
      break;
    case kKindAbsolute:
      FormatAddressOperand(operand, Word(address), kSymbolType);
      break;
    // Uses the same notation as absolute addressing, so the mode cannot be told from the text: $A5
    // $12 and $AD $12 $00 both name address $0012. The bytes of the instruction are what tells the
    // two apart.
    case kKindDirect:
      FormatAddressOperand(operand, ZeroPage(address), kSymbolType);
      break;
    // The # separates a constant from an address: $A9 $12 reads #$12, while $A5 $12 loads from
    // address $0012. A constant is not looked up as a symbol.
    case kKindImmediate:
      operand = FormatText("#$%02X", ReadImageByte(address + 1));
      break;
    // Here x is written inside the brackets because it is added to the zero-page address before
    // the pointer is fetched, so it chooses which pointer is used.
    case kKindZeroPageIndirectX:
      operand = "(";
      FormatAddressOperand(operand, ZeroPage(address), kSymbolType);
      operand += ",x)";
      break;
    // Here y stands outside the brackets because it is added after the pointer has been fetched,
    // so it moves within the data the pointer leads to. Swapping the suffixes of these two cases
    // would describe a different access.
    case kKindZeroPageIndirectY:
      operand = "(";
      FormatAddressOperand(operand, ZeroPage(address), kSymbolType);
      operand += "),y";
      break;
    case kKindZeroPageX:
      FormatAddressOperand(operand, ZeroPage(address), kSymbolType);
      operand += ",x";
      break;
    // Needed for stx and ldx, which cannot index by the register they store or load and so use y
    // in place of x.
    case kKindZeroPageY:
      FormatAddressOperand(operand, ZeroPage(address), kSymbolType);
      operand += ",y";
      break;
    case kKindAbsoluteX:
      FormatAddressOperand(operand, Word(address), kSymbolType);
      operand += ",x";
      break;
    case kKindAbsoluteY:
      FormatAddressOperand(operand, Word(address), kSymbolType);
      operand += ",y";
      break;
    case kKindIndirect:
      operand = "(";
      FormatAddressOperand(operand, Word(address), kSymbolType);
      operand += ")";
      // The low byte of the pointer address comes first, so it is the byte right after the opcode.
      // The value $FF means that the pointer's second byte would lie in the next page: $6C $FF $10
      // names $10FF, whose neighbour is $1100, while an NMOS processor takes the high byte from
      // $1000.
      if (ReadImageByte(address + 1) == 0xFF) {
        PrintNote("Indirect jump across page boundary at %04X\n", address);
        // The remark goes into info and leaves the operand text intact, so the instruction is
        // still shown just as it is encoded.
        text.info = "indirect jump across page boundary";
      }
      break;
    default:
      break;
  }
}

// Queues the places a branch, jump or call can lead to, so that they are disassembled as code. The
// kind decides how the destination is found: computed from a displacement, taken from the operand,
// or read through a pointer. Whether execution also continues after the instruction is not decided
// here; the table expresses that with kFlowEnds.
void FollowBranches6502(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  // Loads and stores share the absolute kind with jsr and jmp, so without this test their data
  // addresses would be queued as code.
  if (!(entry.flags & kCodeOperand)) return;
  switch (KindOf(entry)) {
    case kKindRelative:
      PushCodeEntry(BranchTarget(address));
      break;
    case kKindAbsolute: {
      uint32_t target = Word(address);
      // Calls into routines that are not part of the image are normal, for example into system
      // ROM. They are noted and skipped, and the rest of the code is still traced.
      if (IsSkipped(target))
        PrintNote("Ignoring branch outside ROM to %04X at address %04X\n", target, address);
      else
        PushCodeEntry(target);
      break;
    }
    case kKindIndirect: {
      uint32_t pointer = Word(address);
      // The pointer has to be readable before its value means anything. Testing its second byte as
      // well covers a pointer that starts on the last byte of a loaded area.
      if (IsSkipped(pointer) || IsSkipped(pointer + 1)) {
        PrintNote("Ignoring indirect jump outside ROM via %04X at address %04X\n", pointer, address);
        // Leaves the switch before the fetch below, so no destination is made up from bytes that
        // are not there.
        break;
      }
      uint32_t target = FetchWordLittleEndian(pointer);
      // A readable pointer can still hold an address outside the image, so the destination needs
      // its own test. This note names the vector as well as the target, since the jump instruction
      // itself contains just the vector's address.
      if (IsSkipped(target))
        PrintNote("Ignoring branch outside ROM to %04X from vector at %04X\n", target, pointer);
      else
        PushCodeEntry(target);
      break;
    }
    default:
      break;
  }
}
