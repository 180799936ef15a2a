// Signetics 2650 module: one 256-row opcode table and the four routines.
//
// Every opcode is a group of four whose low two bits are the register (r0-r3)
// or the condition (eq, gt, lt, un). All addresses have 15 bits; bits 13-14
// select one of four 8 KB pages. Relative operands and absolute data operands
// stay in the page of the following instruction; absolute branches carry all
// 15 bits. Bit 7 of a displacement and bit 15 of an absolute operand are the
// indirect bit; bits 13-14 of an absolute data operand are the index control.
#include "disassembler/cpus/modules.h"

namespace {

// clang-format off
const OpcodeEntry kOpcodes2650[256] = {
    /* $00 */ {"???", nullptr, 0, 1},
    /* $01 */ {"lodz,r1", nullptr, kKindImplied, 1},
    /* $02 */ {"lodz,r2", nullptr, kKindImplied, 1},
    /* $03 */ {"lodz,r3", nullptr, kKindImplied, 1},
    /* $04 */ {"lodi,r0", nullptr, kKindImmediate, 2},
    /* $05 */ {"lodi,r1", nullptr, kKindImmediate, 2},
    /* $06 */ {"lodi,r2", nullptr, kKindImmediate, 2},
    /* $07 */ {"lodi,r3", nullptr, kKindImmediate, 2},
    /* $08 */ {"lodr,r0", nullptr, kKindRelative, 2},
    /* $09 */ {"lodr,r1", nullptr, kKindRelative, 2},
    /* $0A */ {"lodr,r2", nullptr, kKindRelative, 2},
    /* $0B */ {"lodr,r3", nullptr, kKindRelative, 2},
    /* $0C */ {"loda,r%d", nullptr, kKindIndexed, 3},
    /* $0D */ {"loda,r%d", nullptr, kKindIndexed, 3},
    /* $0E */ {"loda,r%d", nullptr, kKindIndexed, 3},
    /* $0F */ {"loda,r%d", nullptr, kKindIndexed, 3},
    /* $10 */ {"???", nullptr, 0, 1},
    /* $11 */ {"???", nullptr, 0, 1},
    /* $12 */ {"spsu", nullptr, kKindImplied, 1},
    /* $13 */ {"spsl", nullptr, kKindImplied, 1},
    /* $14 */ {"retc,eq", nullptr, kKindImplied, 1},
    /* $15 */ {"retc,gt", nullptr, kKindImplied, 1},
    /* $16 */ {"retc,lt", nullptr, kKindImplied, 1},
    /* $17 */ {"retc,un", nullptr, kKindImplied | kFlowEnds, 1},
    /* $18 */ {"bctr,eq", nullptr, kKindRelative | kCodeOperand, 2},
    /* $19 */ {"bctr,gt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $1A */ {"bctr,lt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $1B */ {"bctr,un", nullptr, kKindRelative | kCodeOperand | kFlowEnds, 2},
    /* $1C */ {"bcta,eq", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $1D */ {"bcta,gt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $1E */ {"bcta,lt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $1F */ {"bcta,un", nullptr, kKindBranch2650 | kCodeOperand | kFlowEnds, 3},
    /* $20 */ {"eorz,r0", nullptr, kKindImplied, 1},
    /* $21 */ {"eorz,r1", nullptr, kKindImplied, 1},
    /* $22 */ {"eorz,r2", nullptr, kKindImplied, 1},
    /* $23 */ {"eorz,r3", nullptr, kKindImplied, 1},
    /* $24 */ {"eori,r0", nullptr, kKindImmediate, 2},
    /* $25 */ {"eori,r1", nullptr, kKindImmediate, 2},
    /* $26 */ {"eori,r2", nullptr, kKindImmediate, 2},
    /* $27 */ {"eori,r3", nullptr, kKindImmediate, 2},
    /* $28 */ {"eorr,r0", nullptr, kKindRelative, 2},
    /* $29 */ {"eorr,r1", nullptr, kKindRelative, 2},
    /* $2A */ {"eorr,r2", nullptr, kKindRelative, 2},
    /* $2B */ {"eorr,r3", nullptr, kKindRelative, 2},
    /* $2C */ {"eora,r%d", nullptr, kKindIndexed, 3},
    /* $2D */ {"eora,r%d", nullptr, kKindIndexed, 3},
    /* $2E */ {"eora,r%d", nullptr, kKindIndexed, 3},
    /* $2F */ {"eora,r%d", nullptr, kKindIndexed, 3},
    /* $30 */ {"redc,r0", nullptr, kKindImplied, 1},
    /* $31 */ {"redc,r1", nullptr, kKindImplied, 1},
    /* $32 */ {"redc,r2", nullptr, kKindImplied, 1},
    /* $33 */ {"redc,r3", nullptr, kKindImplied, 1},
    /* $34 */ {"rete,eq", nullptr, kKindImplied, 1},
    /* $35 */ {"rete,gt", nullptr, kKindImplied, 1},
    /* $36 */ {"rete,lt", nullptr, kKindImplied, 1},
    /* $37 */ {"rete,un", nullptr, kKindImplied | kFlowEnds, 1},
    /* $38 */ {"bstr,eq", nullptr, kKindRelative | kCodeOperand, 2},
    /* $39 */ {"bstr,gt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $3A */ {"bstr,lt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $3B */ {"bstr,un", nullptr, kKindRelative | kCodeOperand, 2},
    /* $3C */ {"bsta,eq", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $3D */ {"bsta,gt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $3E */ {"bsta,lt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $3F */ {"bsta,un", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $40 */ {"halt", nullptr, kKindImplied, 1},
    /* $41 */ {"andz,r1", nullptr, kKindImplied, 1},
    /* $42 */ {"andz,r2", nullptr, kKindImplied, 1},
    /* $43 */ {"andz,r3", nullptr, kKindImplied, 1},
    /* $44 */ {"andi,r0", nullptr, kKindImmediate, 2},
    /* $45 */ {"andi,r1", nullptr, kKindImmediate, 2},
    /* $46 */ {"andi,r2", nullptr, kKindImmediate, 2},
    /* $47 */ {"andi,r3", nullptr, kKindImmediate, 2},
    /* $48 */ {"andr,r0", nullptr, kKindRelative, 2},
    /* $49 */ {"andr,r1", nullptr, kKindRelative, 2},
    /* $4A */ {"andr,r2", nullptr, kKindRelative, 2},
    /* $4B */ {"andr,r3", nullptr, kKindRelative, 2},
    /* $4C */ {"anda,r%d", nullptr, kKindIndexed, 3},
    /* $4D */ {"anda,r%d", nullptr, kKindIndexed, 3},
    /* $4E */ {"anda,r%d", nullptr, kKindIndexed, 3},
    /* $4F */ {"anda,r%d", nullptr, kKindIndexed, 3},
    /* $50 */ {"rrr,r0", nullptr, kKindImplied, 1},
    /* $51 */ {"rrr,r1", nullptr, kKindImplied, 1},
    /* $52 */ {"rrr,r2", nullptr, kKindImplied, 1},
    /* $53 */ {"rrr,r3", nullptr, kKindImplied, 1},
    /* $54 */ {"rede,r0", nullptr, kKindImmediate, 2},
    /* $55 */ {"rede,r1", nullptr, kKindImmediate, 2},
    /* $56 */ {"rede,r2", nullptr, kKindImmediate, 2},
    /* $57 */ {"rede,r3", nullptr, kKindImmediate, 2},
    /* $58 */ {"brnr,r0", nullptr, kKindRelative | kCodeOperand, 2},
    /* $59 */ {"brnr,r1", nullptr, kKindRelative | kCodeOperand, 2},
    /* $5A */ {"brnr,r2", nullptr, kKindRelative | kCodeOperand, 2},
    /* $5B */ {"brnr,r3", nullptr, kKindRelative | kCodeOperand, 2},
    /* $5C */ {"brna,r0", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $5D */ {"brna,r1", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $5E */ {"brna,r2", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $5F */ {"brna,r3", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $60 */ {"iorz,r0", nullptr, kKindImplied, 1},
    /* $61 */ {"iorz,r1", nullptr, kKindImplied, 1},
    /* $62 */ {"iorz,r2", nullptr, kKindImplied, 1},
    /* $63 */ {"iorz,r3", nullptr, kKindImplied, 1},
    /* $64 */ {"iori,r0", nullptr, kKindImmediate, 2},
    /* $65 */ {"iori,r1", nullptr, kKindImmediate, 2},
    /* $66 */ {"iori,r2", nullptr, kKindImmediate, 2},
    /* $67 */ {"iori,r3", nullptr, kKindImmediate, 2},
    /* $68 */ {"iorr,r0", nullptr, kKindRelative, 2},
    /* $69 */ {"iorr,r1", nullptr, kKindRelative, 2},
    /* $6A */ {"iorr,r2", nullptr, kKindRelative, 2},
    /* $6B */ {"iorr,r3", nullptr, kKindRelative, 2},
    /* $6C */ {"iora,r%d", nullptr, kKindIndexed, 3},
    /* $6D */ {"iora,r%d", nullptr, kKindIndexed, 3},
    /* $6E */ {"iora,r%d", nullptr, kKindIndexed, 3},
    /* $6F */ {"iora,r%d", nullptr, kKindIndexed, 3},
    /* $70 */ {"redd,r0", nullptr, kKindImplied, 1},
    /* $71 */ {"redd,r1", nullptr, kKindImplied, 1},
    /* $72 */ {"redd,r2", nullptr, kKindImplied, 1},
    /* $73 */ {"redd,r3", nullptr, kKindImplied, 1},
    /* $74 */ {"cpsu", nullptr, kKindImmediate, 2},
    /* $75 */ {"cpsl", nullptr, kKindImmediate, 2},
    /* $76 */ {"ppsu", nullptr, kKindImmediate, 2},
    /* $77 */ {"ppsl", nullptr, kKindImmediate, 2},
    /* $78 */ {"bsnr,r0", nullptr, kKindRelative | kCodeOperand, 2},
    /* $79 */ {"bsnr,r1", nullptr, kKindRelative | kCodeOperand, 2},
    /* $7A */ {"bsnr,r2", nullptr, kKindRelative | kCodeOperand, 2},
    /* $7B */ {"bsnr,r3", nullptr, kKindRelative | kCodeOperand, 2},
    /* $7C */ {"bsna,r0", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $7D */ {"bsna,r1", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $7E */ {"bsna,r2", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $7F */ {"bsna,r3", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $80 */ {"addz,r0", nullptr, kKindImplied, 1},
    /* $81 */ {"addz,r1", nullptr, kKindImplied, 1},
    /* $82 */ {"addz,r2", nullptr, kKindImplied, 1},
    /* $83 */ {"addz,r3", nullptr, kKindImplied, 1},
    /* $84 */ {"addi,r0", nullptr, kKindImmediate, 2},
    /* $85 */ {"addi,r1", nullptr, kKindImmediate, 2},
    /* $86 */ {"addi,r2", nullptr, kKindImmediate, 2},
    /* $87 */ {"addi,r3", nullptr, kKindImmediate, 2},
    /* $88 */ {"addr,r0", nullptr, kKindRelative, 2},
    /* $89 */ {"addr,r1", nullptr, kKindRelative, 2},
    /* $8A */ {"addr,r2", nullptr, kKindRelative, 2},
    /* $8B */ {"addr,r3", nullptr, kKindRelative, 2},
    /* $8C */ {"adda,r%d", nullptr, kKindIndexed, 3},
    /* $8D */ {"adda,r%d", nullptr, kKindIndexed, 3},
    /* $8E */ {"adda,r%d", nullptr, kKindIndexed, 3},
    /* $8F */ {"adda,r%d", nullptr, kKindIndexed, 3},
    /* $90 */ {"???", nullptr, 0, 1},
    /* $91 */ {"???", nullptr, 0, 1},
    /* $92 */ {"lpsu", nullptr, kKindImplied, 1},
    /* $93 */ {"lpsl", nullptr, kKindImplied, 1},
    /* $94 */ {"dar,r0", nullptr, kKindImplied, 1},
    /* $95 */ {"dar,r1", nullptr, kKindImplied, 1},
    /* $96 */ {"dar,r2", nullptr, kKindImplied, 1},
    /* $97 */ {"dar,r3", nullptr, kKindImplied, 1},
    /* $98 */ {"bcfr,eq", nullptr, kKindRelative | kCodeOperand, 2},
    /* $99 */ {"bcfr,gt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $9A */ {"bcfr,lt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $9B */ {"zbrr", nullptr, kKindRelative | kCodeOperand | kFlowEnds, 2},
    /* $9C */ {"bcfa,eq", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $9D */ {"bcfa,gt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $9E */ {"bcfa,lt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $9F */ {"bxa", nullptr, kKindBranch2650 | kCodeOperand | kFlowEnds, 3},
    /* $A0 */ {"subz,r0", nullptr, kKindImplied, 1},
    /* $A1 */ {"subz,r1", nullptr, kKindImplied, 1},
    /* $A2 */ {"subz,r2", nullptr, kKindImplied, 1},
    /* $A3 */ {"subz,r3", nullptr, kKindImplied, 1},
    /* $A4 */ {"subi,r0", nullptr, kKindImmediate, 2},
    /* $A5 */ {"subi,r1", nullptr, kKindImmediate, 2},
    /* $A6 */ {"subi,r2", nullptr, kKindImmediate, 2},
    /* $A7 */ {"subi,r3", nullptr, kKindImmediate, 2},
    /* $A8 */ {"subr,r0", nullptr, kKindRelative, 2},
    /* $A9 */ {"subr,r1", nullptr, kKindRelative, 2},
    /* $AA */ {"subr,r2", nullptr, kKindRelative, 2},
    /* $AB */ {"subr,r3", nullptr, kKindRelative, 2},
    /* $AC */ {"suba,r%d", nullptr, kKindIndexed, 3},
    /* $AD */ {"suba,r%d", nullptr, kKindIndexed, 3},
    /* $AE */ {"suba,r%d", nullptr, kKindIndexed, 3},
    /* $AF */ {"suba,r%d", nullptr, kKindIndexed, 3},
    /* $B0 */ {"wrtc,r0", nullptr, kKindImplied, 1},
    /* $B1 */ {"wrtc,r1", nullptr, kKindImplied, 1},
    /* $B2 */ {"wrtc,r2", nullptr, kKindImplied, 1},
    /* $B3 */ {"wrtc,r3", nullptr, kKindImplied, 1},
    /* $B4 */ {"tpsu", nullptr, kKindImmediate, 2},
    /* $B5 */ {"tpsl", nullptr, kKindImmediate, 2},
    /* $B6 */ {"???", nullptr, 0, 1},
    /* $B7 */ {"???", nullptr, 0, 1},
    /* $B8 */ {"bsfr,eq", nullptr, kKindRelative | kCodeOperand, 2},
    /* $B9 */ {"bsfr,gt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $BA */ {"bsfr,lt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $BB */ {"zbsr", nullptr, kKindRelative | kCodeOperand, 2},
    /* $BC */ {"bsfa,eq", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $BD */ {"bsfa,gt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $BE */ {"bsfa,lt", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $BF */ {"bsxa", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $C0 */ {"nop", nullptr, kKindImplied, 1},
    /* $C1 */ {"strz,r1", nullptr, kKindImplied, 1},
    /* $C2 */ {"strz,r2", nullptr, kKindImplied, 1},
    /* $C3 */ {"strz,r3", nullptr, kKindImplied, 1},
    /* $C4 */ {"???", nullptr, 0, 1},
    /* $C5 */ {"???", nullptr, 0, 1},
    /* $C6 */ {"???", nullptr, 0, 1},
    /* $C7 */ {"???", nullptr, 0, 1},
    /* $C8 */ {"strr,r0", nullptr, kKindRelative, 2},
    /* $C9 */ {"strr,r1", nullptr, kKindRelative, 2},
    /* $CA */ {"strr,r2", nullptr, kKindRelative, 2},
    /* $CB */ {"strr,r3", nullptr, kKindRelative, 2},
    /* $CC */ {"stra,r%d", nullptr, kKindIndexed, 3},
    /* $CD */ {"stra,r%d", nullptr, kKindIndexed, 3},
    /* $CE */ {"stra,r%d", nullptr, kKindIndexed, 3},
    /* $CF */ {"stra,r%d", nullptr, kKindIndexed, 3},
    /* $D0 */ {"rrl,r0", nullptr, kKindImplied, 1},
    /* $D1 */ {"rrl,r1", nullptr, kKindImplied, 1},
    /* $D2 */ {"rrl,r2", nullptr, kKindImplied, 1},
    /* $D3 */ {"rrl,r3", nullptr, kKindImplied, 1},
    /* $D4 */ {"wrte,r0", nullptr, kKindImmediate, 2},
    /* $D5 */ {"wrte,r1", nullptr, kKindImmediate, 2},
    /* $D6 */ {"wrte,r2", nullptr, kKindImmediate, 2},
    /* $D7 */ {"wrte,r3", nullptr, kKindImmediate, 2},
    /* $D8 */ {"birr,r0", nullptr, kKindRelative | kCodeOperand, 2},
    /* $D9 */ {"birr,r1", nullptr, kKindRelative | kCodeOperand, 2},
    /* $DA */ {"birr,r2", nullptr, kKindRelative | kCodeOperand, 2},
    /* $DB */ {"birr,r3", nullptr, kKindRelative | kCodeOperand, 2},
    /* $DC */ {"bira,r0", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $DD */ {"bira,r1", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $DE */ {"bira,r2", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $DF */ {"bira,r3", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $E0 */ {"comz,r0", nullptr, kKindImplied, 1},
    /* $E1 */ {"comz,r1", nullptr, kKindImplied, 1},
    /* $E2 */ {"comz,r2", nullptr, kKindImplied, 1},
    /* $E3 */ {"comz,r3", nullptr, kKindImplied, 1},
    /* $E4 */ {"comi,r0", nullptr, kKindImmediate, 2},
    /* $E5 */ {"comi,r1", nullptr, kKindImmediate, 2},
    /* $E6 */ {"comi,r2", nullptr, kKindImmediate, 2},
    /* $E7 */ {"comi,r3", nullptr, kKindImmediate, 2},
    /* $E8 */ {"comr,r0", nullptr, kKindRelative, 2},
    /* $E9 */ {"comr,r1", nullptr, kKindRelative, 2},
    /* $EA */ {"comr,r2", nullptr, kKindRelative, 2},
    /* $EB */ {"comr,r3", nullptr, kKindRelative, 2},
    /* $EC */ {"coma,r%d", nullptr, kKindIndexed, 3},
    /* $ED */ {"coma,r%d", nullptr, kKindIndexed, 3},
    /* $EE */ {"coma,r%d", nullptr, kKindIndexed, 3},
    /* $EF */ {"coma,r%d", nullptr, kKindIndexed, 3},
    /* $F0 */ {"wrtd,r0", nullptr, kKindImplied, 1},
    /* $F1 */ {"wrtd,r1", nullptr, kKindImplied, 1},
    /* $F2 */ {"wrtd,r2", nullptr, kKindImplied, 1},
    /* $F3 */ {"wrtd,r3", nullptr, kKindImplied, 1},
    /* $F4 */ {"tmi,r0", nullptr, kKindImmediate, 2},
    /* $F5 */ {"tmi,r1", nullptr, kKindImmediate, 2},
    /* $F6 */ {"tmi,r2", nullptr, kKindImmediate, 2},
    /* $F7 */ {"tmi,r3", nullptr, kKindImmediate, 2},
    /* $F8 */ {"bdrr,r0", nullptr, kKindRelative | kCodeOperand, 2},
    /* $F9 */ {"bdrr,r1", nullptr, kKindRelative | kCodeOperand, 2},
    /* $FA */ {"bdrr,r2", nullptr, kKindRelative | kCodeOperand, 2},
    /* $FB */ {"bdrr,r3", nullptr, kKindRelative | kCodeOperand, 2},
    /* $FC */ {"bdra,r0", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $FD */ {"bdra,r1", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $FE */ {"bdra,r2", nullptr, kKindBranch2650 | kCodeOperand, 3},
    /* $FF */ {"bdra,r3", nullptr, kKindBranch2650 | kCodeOperand, 3},
};
// clang-format on

constexpr uint32_t kPageBits = 0x6000;
// Offset of a byte inside its page, bits 0-12. It shares no bit with kPageBits, and the two
// together make up kAddressBits, so an address can be split into page and offset and joined again
// with a plain OR.
constexpr uint32_t kPageOffset = 0x1FFF;
// Largest address, $7FFF, and the mask that clears bit 15. In an operand word or a stored pointer
// that bit is not part of the address, so it must be removed before the value is used as one.
constexpr uint32_t kAddressBits = 0x7FFF;

// The values equal the index control field once it is shifted down to bits 0-1, so DecodeOperand
// can store the raw field without translating it. Renumbering them would break that match.
enum IndexControl { kIndexNone = 0, kIndexIncrement = 1, kIndexDecrement = 2, kIndexed = 3 };

// Reads the opcode byte from the image again, because the table row passed to the routines does
// not say which opcode it came from. The number is needed for the register field in its low two
// bits and to pick out the few opcodes that share a kind with others but treat their operand
// differently.
uint8_t Opcode(uint32_t address) { return ReadImageByte(address); }

// These two sit in the fourth slot of the bcfr and bsfr groups, where the condition would be un.
// Their rows have the same kind as ordinary relative branches, so the opcode number is what tells
// DecodeOperand to count the displacement from address 0 instead of from the next instruction.
bool IsZeroPageBranch(uint8_t opcode) { return opcode == 0x9B || opcode == 0xBB; }  // zbrr, zbsr
// The matching fourth slots of the bcfa and bsfa groups. Their operand word has the layout of any
// absolute branch and names no index register, so FormatOperands2650 must add the register to the
// text from the opcode alone.
bool IsIndexedBranch(uint8_t opcode) { return opcode == 0x9F || opcode == 0xBF; }   // bxa, bsxa

// Bits 0-6 of a displacement byte as a signed number, -64 to +63.
int Displacement(uint8_t byte) { return (byte & 0x40) ? (byte & 0x7F) - 0x80 : (byte & 0x3F); }

// Operand of an instruction: the address it names and whether it is indirect.
struct Operand {
  // For an indirect operand this is where the pointer is stored, not the final destination, so the
  // indirect field has to be looked at before the address is used as a target.
  uint32_t address = 0;
  // DecodeOperand just reports the bit and does not read the pointer. FollowBranches2650 does
  // that, and for branches alone.
  bool indirect = false;
  // Holds an IndexControl value as an int, so the result of the shift and mask fits without a
  // cast. Relative operands and absolute branches leave it at kIndexNone.
  int indexControl = kIndexNone;
};

// Turns the bytes after the opcode into an Operand according to the kind in the row. Labels, text
// and branch following all take their address from here, so they agree about an instruction. The
// address must be that of the opcode byte, and entry must be the row for that byte. Kinds without
// an address reach the default case and yield address 0, direct; as 0 is also a real address, the
// callers filter those kinds out beforehand.
Operand DecodeOperand(uint32_t address, const OpcodeEntry& entry) {
  Operand operand;
  switch (KindOf(entry)) {
    case kKindRelative: {
      uint8_t byte = ReadImageByte(address + 1);
      // Displacement ignores bit 7, so the number and the indirect bit come from the same byte
      // without disturbing each other: $7E is -2 and direct, $FE is -2 and indirect.
      int displacement = Displacement(byte);
      operand.indirect = (byte & 0x80) != 0;
      if (IsZeroPageBranch(Opcode(address))) {
        // Here the displacement is itself the address, in page 0. A negative one wraps to the top
        // of that page: -1 turns into $FFFFFFFF as an unsigned number and the mask leaves $1FFF,
        // while 5 stays $0005.
        operand.address = static_cast<uint32_t>(displacement) & kPageOffset;
      } else {
        // Displacements count from the instruction after this two-byte one. At $0100 the byte $7E
        // means -2, so the sum is $0102 - 2 = $0100, a branch to itself.
        uint32_t next = address + 2;
        // The sum is cut down to an offset before the page of the next instruction is put back, so
        // a target wraps inside its page and never crosses into a neighbouring one. With the
        // opcode at $1FFE, next is $2000; a displacement of -2 gives $1FFE, and that offset joined
        // to page $2000 yields $3FFE. The addition is unsigned, so a sum below zero wraps around
        // and the mask still leaves the right offset.
        operand.address = ((next + displacement) & kPageOffset) | (next & kPageBits);
      }
      break;
    }
    case kKindIndexed: {
      // The word is stored high byte first, so the byte right after the opcode carries the
      // indirect bit and the index control.
      uint32_t word = FetchWordBigEndian(address + 1);
      operand.indirect = (word & 0x8000) != 0;
      // The mask is needed because the indirect bit is shifted down too: $A123 shifted by 13 is 5,
      // and masking leaves 1, kIndexIncrement.
      operand.indexControl = (word >> 13) & 3;
      // Bits 13-14 of the word are used up by the index control, so the page has to come from the
      // address after this three-byte instruction. With the opcode at $2000, the word $6010 gives
      // index control 3 and address $2010. With the opcode at $1FFD the following instruction is
      // at $2000, so the operand lies in the second page although the opcode is in the first.
      operand.address = ((address + 3) & kPageBits) | (word & kPageOffset);
      break;
    }
    case kKindBranch2650: {
      uint32_t word = FetchWordBigEndian(address + 1);
      operand.indirect = (word & 0x8000) != 0;
      // Unlike the indexed kind, bits 13-14 belong to the address here. The word $A123 therefore
      // means $2123, indirect, where an indexed instruction would take offset $0123 with
      // increment.
      operand.address = word & kAddressBits;
      break;
    }
    default:
      break;
  }
  return operand;
}

// Tells whether the address map classes a byte as skipped. FollowBranches2650 asks before it reads
// a pointer or queues a target. The anonymous namespace lets another module have a helper of the
// same name.
bool IsSkipped(uint32_t address) { return GetAddressClass(address) == kClassSkipped; }

}  // namespace

uint32_t FetchOpcode2650(uint32_t address, OpcodeEntry& entry) {
  entry = kOpcodes2650[Opcode(address)];
  return address + 1;
}

// Records a label at the address an instruction names, so that the listing can refer to it by
// name. Like the other routines it takes the opcode's address and the row from FetchOpcode2650;
// the unnamed parameter is not used.
void MakeLabels2650(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  uint16_t kind = KindOf(entry);
  // Other kinds must leave here: DecodeOperand would report address 0 for them and a false label
  // would be set there.
  if (kind != kKindRelative && kind != kKindIndexed && kind != kKindBranch2650) return;
  Operand operand = DecodeOperand(address, entry);
  // Two separate questions pick one of four calls: is the operand code or data, and does the
  // address hold a pointer? For bcta,un with the word $8100 the result is an indirect code label
  // at $0100; for a loda in page 0 with the same word it is an indirect data label there. Index
  // registers play no part, since their contents are not known from the image.
  if (entry.flags & kCodeOperand) {
    if (operand.indirect)
      AddIndirectCodeLabel(operand.address);
    else
      AddCodeLabel(operand.address);
  } else {
    if (operand.indirect)
      AddIndirectDataLabel(operand.address);
    else
      AddDataLabel(operand.address);
  }
}

// Builds the operand text piece by piece, in the order star, address, index register, increment or
// decrement sign. For indexed instructions it also completes the mnemonic in place, so
// text.mnemonic must already hold the name from the row when this is called. Implied and undefined
// opcodes leave text as it was.
void FormatOperands2650(uint32_t address, uint32_t, const OpcodeEntry& entry, OperandText& text) {
  uint16_t kind = KindOf(entry);
  switch (kind) {
    case kKindImmediate:
      // Immediate values are finished here, since they are plain numbers and must not be looked up
      // as addresses or given a symbol.
      text.operand = FormatText("$%02X", ReadImageByte(address + 1));
      return;
    case kKindRelative:
    case kKindIndexed:
    case kKindBranch2650:
      break;
    default:
      return;
  }
  Operand operand = DecodeOperand(address, entry);
  if (operand.indirect) {
    // The star marks indirection and has to be added before the address, because the later parts
    // are appended behind it.
    text.operand.push_back('*');
    // The flag covers subroutine branches as well as jumps, so an indirect bsta gets this remark
    // too, while an indirect loda gets the star alone.
    if (entry.flags & kCodeOperand) text.info = "indirect jump";
  }
  FormatAddressOperand(text.operand, operand.address, kSymbolType);
  // For bxa and bsxa the index register is always r3 and is not encoded in the operand word, so it
  // is written out here. The address in front of it is the base, before r3 is added.
  if (kind == kKindBranch2650 && IsIndexedBranch(Opcode(address))) text.operand += ",r3";
  // Relative instructions and branches are complete at this point, because their register or
  // condition is already spelled out in the table's mnemonic.
  if (kind != kKindIndexed) return;

  // The register digit of "loda,r%d": the opcode's own register without
  // indexing, else r0 with the index register written after the address.
  int registerField = Opcode(address) & 3;
  // With indexing, the low opcode bits name the index register and the data register is r0. Opcode
  // $0D has register field 1: followed by $0010 it reads loda,r1 with no index, followed by $6010
  // it reads loda,r0 with ",r1" after the address, and followed by $2010 it ends in ",r1,+".
  int digit = operand.indexControl == kIndexNone ? registerField : 0;
  size_t slot = text.mnemonic.find("%d");
  // Replaces the two characters of %d with one copy of the digit. The digit is 0 to 3, so one
  // character is enough. If the placeholder is absent the mnemonic stays unchanged.
  if (slot != std::string::npos) text.mnemonic.replace(slot, 2, 1, static_cast<char>('0' + digit));
  if (operand.indexControl != kIndexNone) {
    text.operand += FormatText(",r%d", registerField);
    // Plain indexing, kIndexed, matches neither test and ends after the register. The sign is
    // appended last because it qualifies the register before it.
    if (operand.indexControl == kIndexIncrement) text.operand += ",+";
    if (operand.indexControl == kIndexDecrement) text.operand += ",-";
  }
}

// Queues the destination of a branch or call for disassembly. A direct operand is the destination
// itself; an indirect one costs an extra read of the image to find it. Destinations that cannot be
// used are reported in a note and dropped, so tracing goes on with the rest.
void FollowBranches2650(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  // The rows with this flag are the relative and absolute branches, so DecodeOperand has a real
  // address to return for each instruction that gets past this line.
  if (!(entry.flags & kCodeOperand)) return;
  Operand operand = DecodeOperand(address, entry);
  uint32_t target = operand.address;
  // An indirect branch reads a two-byte pointer at this address further down, so both bytes have
  // to be present before that read.
  if (IsSkipped(target) || IsSkipped(target + 1)) {
    PrintNote("Ignoring vector outside ROM at %04X,  PC %04X\n", target, address);
    return;
  }
  if (!operand.indirect) {
    PushCodeEntry(target);
    return;
  }
  // Bit 15 of the stored word is dropped and not taken as a request for another indirection, so
  // one level is followed: a stored $A123 leads to $2123.
  uint32_t pointed = FetchWord(target) & kAddressBits;
  // The pointer being present says nothing about where it leads, so its value is tested
  // separately. The note gives both addresses, to show which pointer led outside.
  if (IsSkipped(pointed) || IsSkipped(pointed + 1))
    PrintNote("Ignoring branch indirect outside ROM to %04X via address %04X\n", pointed, target);
  else
    PushCodeEntry(pointed);
}
