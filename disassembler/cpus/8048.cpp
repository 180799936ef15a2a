// Intel MCS-48 (8048) module: one 256-row opcode table and the four routines.
//
// Words are stored low byte first. Conditional jumps and djnz (kind 48) stay
// in the 256-byte page of their second byte; jmp and call (kind 49) take
// address bits 8-10 from opcode bits 5-7 and bit 11 as 0. jmpp jumps through
// the page's table at A: it ends the path but is not followed. The routines
// other than fetch read the operand byte at the instruction's address + 1.
#include "disassembler/cpus/modules.h"

namespace {

// clang-format off
const OpcodeEntry kOpcodes8048[256] = {
    /* $00 */ {"nop", nullptr, kKindImplied, 1},
    /* $01 */ {"???", nullptr, 0, 1},
    /* $02 */ {"outl", "bus,a", kKindImplied, 1},
    /* $03 */ {"add", "a,%s", kKindImmediate, 2},
    /* $04 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $05 */ {"en", "i", kKindImplied, 1},
    /* $06 */ {"???", nullptr, 0, 1},
    /* $07 */ {"dec", "a", kKindImplied, 1},
    /* $08 */ {"ins", "a,bus", kKindImplied, 1},
    /* $09 */ {"in", "a,p1", kKindImplied, 1},
    /* $0A */ {"in", "a,p2", kKindImplied, 1},
    /* $0B */ {"???", nullptr, 0, 1},
    /* $0C */ {"movd", "a,p4", kKindImplied, 1},
    /* $0D */ {"movd", "a,p5", kKindImplied, 1},
    /* $0E */ {"movd", "a,p6", kKindImplied, 1},
    /* $0F */ {"movd", "a,p7", kKindImplied, 1},
    /* $10 */ {"inc", "@r0", kKindImplied, 1},
    /* $11 */ {"inc", "@r1", kKindImplied, 1},
    /* $12 */ {"jb0", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $13 */ {"addc", "a,%s", kKindImmediate, 2},
    /* $14 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $15 */ {"dis", "i", kKindImplied, 1},
    /* $16 */ {"jtf", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $17 */ {"inc", "a", kKindImplied, 1},
    /* $18 */ {"inc", "r0", kKindImplied, 1},
    /* $19 */ {"inc", "r1", kKindImplied, 1},
    /* $1A */ {"inc", "r2", kKindImplied, 1},
    /* $1B */ {"inc", "r3", kKindImplied, 1},
    /* $1C */ {"inc", "r4", kKindImplied, 1},
    /* $1D */ {"inc", "r5", kKindImplied, 1},
    /* $1E */ {"inc", "r6", kKindImplied, 1},
    /* $1F */ {"inc", "r7", kKindImplied, 1},
    /* $20 */ {"xch", "a,@r0", kKindImplied, 1},
    /* $21 */ {"xch", "a,@r1", kKindImplied, 1},
    /* $22 */ {"???", nullptr, 0, 1},
    /* $23 */ {"mov", "a,%s", kKindImmediate, 2},
    /* $24 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $25 */ {"en", "tcnti", kKindImplied, 1},
    /* $26 */ {"jnt0", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $27 */ {"clr", "a", kKindImplied, 1},
    /* $28 */ {"xch", "a,r0", kKindImplied, 1},
    /* $29 */ {"xch", "a,r1", kKindImplied, 1},
    /* $2A */ {"xch", "a,r2", kKindImplied, 1},
    /* $2B */ {"xch", "a,r3", kKindImplied, 1},
    /* $2C */ {"xch", "a,r4", kKindImplied, 1},
    /* $2D */ {"xch", "a,r5", kKindImplied, 1},
    /* $2E */ {"xch", "a,r6", kKindImplied, 1},
    /* $2F */ {"xch", "a,r7", kKindImplied, 1},
    /* $30 */ {"xchd", "a,@r0", kKindImplied, 1},
    /* $31 */ {"xchd", "a,@r1", kKindImplied, 1},
    /* $32 */ {"jb1", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $33 */ {"???", nullptr, 0, 1},
    /* $34 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $35 */ {"dis", "tcnti", kKindImplied, 1},
    /* $36 */ {"jt0", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $37 */ {"cpl", "a", kKindImplied, 1},
    /* $38 */ {"???", nullptr, 0, 1},
    /* $39 */ {"outl", "p1,a", kKindImplied, 1},
    /* $3A */ {"outl", "p2,a", kKindImplied, 1},
    /* $3B */ {"???", nullptr, 0, 1},
    /* $3C */ {"movd", "p4,a", kKindImplied, 1},
    /* $3D */ {"movd", "p5,a", kKindImplied, 1},
    /* $3E */ {"movd", "p6,a", kKindImplied, 1},
    /* $3F */ {"movd", "p7,a", kKindImplied, 1},
    /* $40 */ {"orl", "a,@r0", kKindImplied, 1},
    /* $41 */ {"orl", "a,@r1", kKindImplied, 1},
    /* $42 */ {"mov", "a,t", kKindImplied, 1},
    /* $43 */ {"orl", "a,%s", kKindImmediate, 2},
    /* $44 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $45 */ {"strt", "cnt", kKindImplied, 1},
    /* $46 */ {"jnt1", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $47 */ {"swap", "a", kKindImplied, 1},
    /* $48 */ {"orl", "a,r0", kKindImplied, 1},
    /* $49 */ {"orl", "a,r1", kKindImplied, 1},
    /* $4A */ {"orl", "a,r2", kKindImplied, 1},
    /* $4B */ {"orl", "a,r3", kKindImplied, 1},
    /* $4C */ {"orl", "a,r4", kKindImplied, 1},
    /* $4D */ {"orl", "a,r5", kKindImplied, 1},
    /* $4E */ {"orl", "a,r6", kKindImplied, 1},
    /* $4F */ {"orl", "a,r7", kKindImplied, 1},
    /* $50 */ {"anl", "a,@r0", kKindImplied, 1},
    /* $51 */ {"anl", "a,@r1", kKindImplied, 1},
    /* $52 */ {"jb2", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $53 */ {"anl", "a,%s", kKindImmediate, 2},
    /* $54 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $55 */ {"strt", "t", kKindImplied, 1},
    /* $56 */ {"jt1", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $57 */ {"da", "a", kKindImplied, 1},
    /* $58 */ {"anl", "a,r0", kKindImplied, 1},
    /* $59 */ {"anl", "a,r1", kKindImplied, 1},
    /* $5A */ {"anl", "a,r2", kKindImplied, 1},
    /* $5B */ {"anl", "a,r3", kKindImplied, 1},
    /* $5C */ {"anl", "a,r4", kKindImplied, 1},
    /* $5D */ {"anl", "a,r5", kKindImplied, 1},
    /* $5E */ {"anl", "a,r6", kKindImplied, 1},
    /* $5F */ {"anl", "a,r7", kKindImplied, 1},
    /* $60 */ {"add", "a,@r0", kKindImplied, 1},
    /* $61 */ {"add", "a,@r1", kKindImplied, 1},
    /* $62 */ {"mov", "t,a", kKindImplied, 1},
    /* $63 */ {"???", nullptr, 0, 1},
    /* $64 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $65 */ {"stop", "tcnt", kKindImplied, 1},
    /* $66 */ {"???", nullptr, 0, 1},
    /* $67 */ {"rrc", "a", kKindImplied, 1},
    /* $68 */ {"add", "a,r0", kKindImplied, 1},
    /* $69 */ {"add", "a,r1", kKindImplied, 1},
    /* $6A */ {"add", "a,r2", kKindImplied, 1},
    /* $6B */ {"add", "a,r3", kKindImplied, 1},
    /* $6C */ {"add", "a,r4", kKindImplied, 1},
    /* $6D */ {"add", "a,r5", kKindImplied, 1},
    /* $6E */ {"add", "a,r6", kKindImplied, 1},
    /* $6F */ {"add", "a,r7", kKindImplied, 1},
    /* $70 */ {"addc", "a,@r0", kKindImplied, 1},
    /* $71 */ {"addc", "a,@r1", kKindImplied, 1},
    /* $72 */ {"jb3", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $73 */ {"???", nullptr, 0, 1},
    /* $74 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $75 */ {"ent0", "clk", kKindImplied, 1},
    /* $76 */ {"jf1", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $77 */ {"rr", "a", kKindImplied, 1},
    /* $78 */ {"addc", "a,r0", kKindImplied, 1},
    /* $79 */ {"addc", "a,r1", kKindImplied, 1},
    /* $7A */ {"addc", "a,r2", kKindImplied, 1},
    /* $7B */ {"addc", "a,r3", kKindImplied, 1},
    /* $7C */ {"addc", "a,r4", kKindImplied, 1},
    /* $7D */ {"addc", "a,r5", kKindImplied, 1},
    /* $7E */ {"addc", "a,r6", kKindImplied, 1},
    /* $7F */ {"addc", "a,r7", kKindImplied, 1},
    /* $80 */ {"movx", "a,@r0", kKindImplied, 1},
    /* $81 */ {"movx", "a,@r1", kKindImplied, 1},
    /* $82 */ {"???", nullptr, 0, 1},
    /* $83 */ {"ret", nullptr, kKindImplied | kFlowEnds, 1},
    /* $84 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $85 */ {"clr", "f0", kKindImplied, 1},
    /* $86 */ {"jni", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $87 */ {"???", nullptr, 0, 1},
    /* $88 */ {"orl", "bus,%s", kKindImmediate, 2},
    /* $89 */ {"orl", "p1,%s", kKindImmediate, 2},
    /* $8A */ {"orl", "p2,%s", kKindImmediate, 2},
    /* $8B */ {"???", nullptr, 0, 1},
    /* $8C */ {"orld", "p4,a", kKindImplied, 1},
    /* $8D */ {"orld", "p5,a", kKindImplied, 1},
    /* $8E */ {"orld", "p6,a", kKindImplied, 1},
    /* $8F */ {"orld", "p7,a", kKindImplied, 1},
    /* $90 */ {"movx", "@r0,a", kKindImplied, 1},
    /* $91 */ {"movx", "@r1,a", kKindImplied, 1},
    /* $92 */ {"jb4", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $93 */ {"retr", nullptr, kKindImplied | kFlowEnds, 1},
    /* $94 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $95 */ {"cpl", "f0", kKindImplied, 1},
    /* $96 */ {"jnz", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $97 */ {"clr", "c", kKindImplied, 1},
    /* $98 */ {"anl", "bus,%s", kKindImmediate, 2},
    /* $99 */ {"anl", "p1,%s", kKindImmediate, 2},
    /* $9A */ {"anl", "p2,%s", kKindImmediate, 2},
    /* $9B */ {"???", nullptr, 0, 1},
    /* $9C */ {"anld", "p4,a", kKindImplied, 1},
    /* $9D */ {"anld", "p5,a", kKindImplied, 1},
    /* $9E */ {"anld", "p6,a", kKindImplied, 1},
    /* $9F */ {"anld", "p7,a", kKindImplied, 1},
    /* $A0 */ {"mov", "@r0,a", kKindImplied, 1},
    /* $A1 */ {"mov", "@r1,a", kKindImplied, 1},
    /* $A2 */ {"???", nullptr, 0, 1},
    /* $A3 */ {"movp", "a,@a", kKindImplied, 1},
    /* $A4 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $A5 */ {"clr", "f1", kKindImplied, 1},
    /* $A6 */ {"???", nullptr, 0, 1},
    /* $A7 */ {"cpl", "c", kKindImplied, 1},
    /* $A8 */ {"mov", "r0,a", kKindImplied, 1},
    /* $A9 */ {"mov", "r1,a", kKindImplied, 1},
    /* $AA */ {"mov", "r2,a", kKindImplied, 1},
    /* $AB */ {"mov", "r3,a", kKindImplied, 1},
    /* $AC */ {"mov", "r4,a", kKindImplied, 1},
    /* $AD */ {"mov", "r5,a", kKindImplied, 1},
    /* $AE */ {"mov", "r6,a", kKindImplied, 1},
    /* $AF */ {"mov", "r7,a", kKindImplied, 1},
    /* $B0 */ {"mov", "@r0,%s", kKindImmediate, 2},
    /* $B1 */ {"mov", "@r1,%s", kKindImmediate, 2},
    /* $B2 */ {"jb5", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $B3 */ {"jmpp", "@a", kKindImplied | kCodeOperand | kFlowEnds, 1},
    /* $B4 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $B5 */ {"cpl", "f1", kKindImplied, 1},
    /* $B6 */ {"jf0", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $B7 */ {"???", nullptr, 0, 1},
    /* $B8 */ {"mov", "r0,%s", kKindImmediate, 2},
    /* $B9 */ {"mov", "r1,%s", kKindImmediate, 2},
    /* $BA */ {"mov", "r2,%s", kKindImmediate, 2},
    /* $BB */ {"mov", "r3,%s", kKindImmediate, 2},
    /* $BC */ {"mov", "r4,%s", kKindImmediate, 2},
    /* $BD */ {"mov", "r5,%s", kKindImmediate, 2},
    /* $BE */ {"mov", "r6,%s", kKindImmediate, 2},
    /* $BF */ {"mov", "r7,%s", kKindImmediate, 2},
    /* $C0 */ {"???", nullptr, 0, 1},
    /* $C1 */ {"???", nullptr, 0, 1},
    /* $C2 */ {"???", nullptr, 0, 1},
    /* $C3 */ {"???", nullptr, 0, 1},
    /* $C4 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $C5 */ {"sel", "rb0", kKindImplied, 1},
    /* $C6 */ {"jz", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $C7 */ {"mov", "a,psw", kKindImplied, 1},
    /* $C8 */ {"dec", "r0", kKindImplied, 1},
    /* $C9 */ {"dec", "r1", kKindImplied, 1},
    /* $CA */ {"dec", "r2", kKindImplied, 1},
    /* $CB */ {"dec", "r3", kKindImplied, 1},
    /* $CC */ {"dec", "r4", kKindImplied, 1},
    /* $CD */ {"dec", "r5", kKindImplied, 1},
    /* $CE */ {"dec", "r6", kKindImplied, 1},
    /* $CF */ {"dec", "r7", kKindImplied, 1},
    /* $D0 */ {"xrl", "a,@r0", kKindImplied, 1},
    /* $D1 */ {"xrl", "a,@r1", kKindImplied, 1},
    /* $D2 */ {"jb6", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $D3 */ {"xrl", "a,%s", kKindImmediate, 2},
    /* $D4 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $D5 */ {"sel", "rb1", kKindImplied, 1},
    /* $D6 */ {"???", nullptr, 0, 1},
    /* $D7 */ {"mov", "psw,a", kKindImplied, 1},
    /* $D8 */ {"xrl", "a,r0", kKindImplied, 1},
    /* $D9 */ {"xrl", "a,r1", kKindImplied, 1},
    /* $DA */ {"xrl", "a,r2", kKindImplied, 1},
    /* $DB */ {"xrl", "a,r3", kKindImplied, 1},
    /* $DC */ {"xrl", "a,r4", kKindImplied, 1},
    /* $DD */ {"xrl", "a,r5", kKindImplied, 1},
    /* $DE */ {"xrl", "a,r6", kKindImplied, 1},
    /* $DF */ {"xrl", "a,r7", kKindImplied, 1},
    /* $E0 */ {"???", nullptr, 0, 1},
    /* $E1 */ {"???", nullptr, 0, 1},
    /* $E2 */ {"???", nullptr, 0, 1},
    /* $E3 */ {"movp3", "a,@a", kKindImplied, 1},
    /* $E4 */ {"jmp", nullptr, kKindLongJump | kCodeOperand | kFlowEnds, 2},
    /* $E5 */ {"sel", "mb0", kKindImplied, 1},
    /* $E6 */ {"jnc", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $E7 */ {"rl", "a", kKindImplied, 1},
    /* $E8 */ {"djnz", "r0,", kKindPageJump | kCodeOperand, 2},
    /* $E9 */ {"djnz", "r1,", kKindPageJump | kCodeOperand, 2},
    /* $EA */ {"djnz", "r2,", kKindPageJump | kCodeOperand, 2},
    /* $EB */ {"djnz", "r3,", kKindPageJump | kCodeOperand, 2},
    /* $EC */ {"djnz", "r4,", kKindPageJump | kCodeOperand, 2},
    /* $ED */ {"djnz", "r5,", kKindPageJump | kCodeOperand, 2},
    /* $EE */ {"djnz", "r6,", kKindPageJump | kCodeOperand, 2},
    /* $EF */ {"djnz", "r7,", kKindPageJump | kCodeOperand, 2},
    /* $F0 */ {"mov", "a,@r0", kKindImplied, 1},
    /* $F1 */ {"mov", "a,@r1", kKindImplied, 1},
    /* $F2 */ {"jb7", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $F3 */ {"???", nullptr, 0, 1},
    /* $F4 */ {"call", nullptr, kKindLongJump | kCodeOperand, 2},
    /* $F5 */ {"sel", "mb1", kKindImplied, 1},
    /* $F6 */ {"jc", nullptr, kKindPageJump | kCodeOperand, 2},
    /* $F7 */ {"rlc", "a", kKindImplied, 1},
    /* $F8 */ {"mov", "a,r0", kKindImplied, 1},
    /* $F9 */ {"mov", "a,r1", kKindImplied, 1},
    /* $FA */ {"mov", "a,r2", kKindImplied, 1},
    /* $FB */ {"mov", "a,r3", kKindImplied, 1},
    /* $FC */ {"mov", "a,r4", kKindImplied, 1},
    /* $FD */ {"mov", "a,r5", kKindImplied, 1},
    /* $FE */ {"mov", "a,r6", kKindImplied, 1},
    /* $FF */ {"mov", "a,r7", kKindImplied, 1},
};
// clang-format on

// The format with its "%s" slot filled by `filler`.
std::string FillSlot(const char* format, const std::string& filler) {
  // A null format becomes a bare slot, so the result is then the filler alone. The immediate rows
  // in the table above all carry their own format, such as "a,%s", so they do not depend on this
  // fallback.
  std::string text = format ? format : "%s";
  // The slot is located by plain string search rather than by a printf-style call, so any other
  // percent sign in the format would pass through as ordinary text. Only the first slot is found;
  // a second one would stay in the output.
  size_t slot = text.find("%s");
  // The check has to come before the replacement, because std::string::replace throws
  // std::out_of_range when given npos as its position. A format without a slot is returned
  // unchanged and the filler is dropped. The 2 is the length of "%s": "a,%s" with filler "#$0F"
  // becomes "a,#$0F".
  if (slot != std::string::npos) text.replace(slot, 2, filler);
  return text;
}

// Takes the address of the opcode, not the address returned by FetchOpcode8048, which is already
// one further on. It is meaningful only for the two-byte rows; for a one-byte row it would return
// the first byte of whatever follows the instruction.
uint8_t OperandByte(uint32_t address) { return ReadImageByte(address + 1); }

// Computes the absolute destination of a jump, call or djnz from the image bytes. The caller must
// have checked HasTarget first: every kind other than the page jump falls through to the long
// form, so "mov a,r7" ($FF) would yield $700 combined with the next byte. Labels, operand text and
// branch following all use this one function, which keeps the three in agreement about where an
// instruction goes.
uint32_t Target(uint32_t address, const OpcodeEntry& entry) {
  // Both encodings keep bits 0-7 of the destination in the second byte. Holding it as 32 bits lets
  // it be combined with the higher address bits below without a cast.
  uint32_t low = OperandByte(address);
  // The page comes from address + 1 because the operand may lie in a different page from the
  // opcode. For jz at $02FF with operand $10 at $0300, the page is $0300 and the target $0310;
  // masking the opcode address would give $0210. When both bytes share a page the two agree: djnz
  // at $0150 with operand $20 goes to $0120. The byte is an offset within the page, not a signed
  // displacement. The mask also clears address bits 16 and up.
  if (KindOf(entry) == kKindPageJump) return ((address + 1) & 0xFF00) | low;
  // The opcode byte is read again because the table entry does not hold its value. Shifting right
  // by 5 discards the low five bits, which are $04 in every jmp row and $14 in every call row, and
  // leaves a number from 0 to 7. For call $54 with operand $32, $54 >> 5 is 2, giving $200 | $32 =
  // $232; jmp $E4 with operand $FF gives $7FF, the highest result. The instruction's own address
  // plays no part here.
  return (static_cast<uint32_t>(ReadImageByte(address) >> 5) << 8) | low;
}

// True when the destination can be computed from the instruction bytes alone. The kind is tested
// rather than kCodeOperand, because jmpp ($B3) carries that flag too, yet its destination depends
// on the accumulator at run time.
bool HasTarget(const OpcodeEntry& entry) {
  uint16_t kind = KindOf(entry);
  return kind == kKindPageJump || kind == kKindLongJump;
}

}  // namespace

// Looks up the row for the opcode at the address and hands it back through the reference. The row
// is copied, so a caller changing its entry leaves the table untouched, and the string pointers in
// the copy stay valid because they point at literals.
uint32_t FetchOpcode8048(uint32_t address, OpcodeEntry& entry) {
  entry = kOpcodes8048[ReadImageByte(address)];
  // This steps past the opcode only, even for two-byte instructions. The full size is the last
  // field of the entry, 2 for jz and 1 for nop, so this result is not the address of the next
  // instruction in general.
  return address + 1;
}

// Registers a code label at the destination of each jump, call and djnz. The second argument is
// unnamed and unused, since the operand is located from the instruction's own address.
void MakeLabels8048(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  // HasTarget guards the call to Target, which would otherwise invent an address for instructions
  // that have none. For jmpp no label is made.
  if (HasTarget(entry)) AddCodeLabel(Target(address, entry));
}

// Builds the operand text according to the entry's kind and writes it into the caller's structure.
// Fields that a case does not assign keep the value they had on entry, so nothing here clears old
// text.
void FormatOperands8048(uint32_t address, uint32_t, const OpcodeEntry& entry, OperandText& text) {
  switch (KindOf(entry)) {
    case kKindImplied:
      // Implied operands are fixed strings such as "a,r0" and are copied as they stand. Rows with
      // no operand, such as nop and ret, hold a null pointer, which must not be assigned to a
      // std::string; the test skips them.
      if (entry.operandFormat) text.operand = entry.operandFormat;
      // Among the implied rows only jmpp ($B3) has kCodeOperand, so the note appears on that
      // instruction alone and tells the reader why no destination is shown.
      if (entry.flags & kCodeOperand) text.info = "indirect jump";
      break;
    case kKindImmediate:
      // The value is padded to two hex digits, so bytes $23 $05 read as mov with operand "a,#$05".
      // The slot need not be at the end of the format, and the text in front of it names the
      // destination, as in "p1,%s" or "@r0,%s".
      text.operand = FillSlot(entry.operandFormat, FormatText("#$%02X", OperandByte(address)));
      break;
    case kKindPageJump:
    case kKindLongJump:
      // Only the djnz rows have a format here, a register with a trailing comma such as "r0,". It
      // has to be stored before the address is formatted, because the next call receives this same
      // string. The other jumps and the calls have a null format and skip the assignment.
      if (entry.operandFormat) text.operand = entry.operandFormat;
      // Both jump kinds share this case because Target already resolves the difference between
      // them. The full destination is passed rather than the raw operand byte, so it is the same
      // address that MakeLabels8048 labels.
      FormatAddressOperand(text.operand, Target(address, entry), kSymbolType);
      break;
    // Entries of any other kind leave the text exactly as the caller passed it.
    default:
      break;
  }
}

// Queues the destination of a jump, call or djnz as a further place to disassemble. It queues
// nothing for the instruction that follows, and it does not look at kFlowEnds, so jmp and a
// conditional jump are treated alike here.
void FollowBranches8048(uint32_t address, uint32_t, const OpcodeEntry& entry) {
  // Both tests matter for the table as a whole: jmpp passes the flag test but has no computable
  // target, so HasTarget stops it. Every page-jump and long-jump row sets kCodeOperand, so the
  // addresses queued here are the same ones that MakeLabels8048 labels. A new jump row without the
  // flag would be labelled but not followed.
  if ((entry.flags & kCodeOperand) && HasTarget(entry)) PushCodeEntry(Target(address, entry));
}
