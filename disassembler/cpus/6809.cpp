// Motorola 6809 module: the main opcode table, the tables of the pages behind
// the prefixes $10 and $11, the indexed-mode postbyte and the register codes
// of exg/tfr, and the four routines. Words are stored high byte first; the
// direct page is taken as page zero.
//
// Mnemonics are Motorola's except the accumulator loads, stores and ORs,
// which keep the 6800's two-letter-register form ("ldaa", "stab", "oraa").
// Of the synonyms, "asl", "bhs"/"bcs" and "lbhs"/"lbcs" are the ones used.
// The prefix rows $10 and $11 are never returned by fetch: it replaces them by
// the row of their page. Lengths include the prefix; fetch adds the extra
// bytes of an indexed postbyte, and clears the flags of an instruction whose
// postbyte or register byte is invalid.
#include "disassembler/cpus/modules.h"

namespace {

// clang-format off
const OpcodeEntry kOpcodes6809[256] = {
    /* $00 */ {"neg", nullptr, kKindDirect, 2},
    /* $01 */ {"???", nullptr, 0, 1},
    /* $02 */ {"???", nullptr, 0, 1},
    /* $03 */ {"com", nullptr, kKindDirect, 2},
    /* $04 */ {"lsr", nullptr, kKindDirect, 2},
    /* $05 */ {"???", nullptr, 0, 1},
    /* $06 */ {"ror", nullptr, kKindDirect, 2},
    /* $07 */ {"asr", nullptr, kKindDirect, 2},
    /* $08 */ {"asl", nullptr, kKindDirect, 2},
    /* $09 */ {"rol", nullptr, kKindDirect, 2},
    /* $0A */ {"dec", nullptr, kKindDirect, 2},
    /* $0B */ {"???", nullptr, 0, 1},
    /* $0C */ {"inc", nullptr, kKindDirect, 2},
    /* $0D */ {"tst", nullptr, kKindDirect, 2},
    /* $0E */ {"jmp", nullptr, kKindDirect | kCodeOperand | kFlowEnds, 2},
    /* $0F */ {"clr", nullptr, kKindDirect, 2},
    /* $10 */ {"???", nullptr, kKindPrefixPage2, 2},
    /* $11 */ {"???", nullptr, kKindPrefixPage3, 2},
    /* $12 */ {"nop", nullptr, kKindImplied, 1},
    /* $13 */ {"sync", nullptr, kKindImplied, 1},
    /* $14 */ {"???", nullptr, 0, 1},
    /* $15 */ {"???", nullptr, 0, 1},
    /* $16 */ {"lbra", nullptr, kKindLongRelative | kCodeOperand | kFlowEnds, 3},
    /* $17 */ {"lbsr", nullptr, kKindLongRelative | kCodeOperand, 3},
    /* $18 */ {"???", nullptr, 0, 1},
    /* $19 */ {"daa", nullptr, kKindImplied, 1},
    /* $1A */ {"orcc", nullptr, kKindImmediate, 2},
    /* $1B */ {"???", nullptr, 0, 1},
    /* $1C */ {"andcc", nullptr, kKindImmediate, 2},
    /* $1D */ {"sex", nullptr, kKindImplied, 1},
    /* $1E */ {"exg", nullptr, kKindRegisterPair, 2},
    /* $1F */ {"tfr", nullptr, kKindRegisterPair, 2},
    /* $20 */ {"bra", nullptr, kKindRelative | kCodeOperand | kFlowEnds, 2},
    /* $21 */ {"brn", nullptr, kKindRelative, 2},
    /* $22 */ {"bhi", nullptr, kKindRelative | kCodeOperand, 2},
    /* $23 */ {"bls", nullptr, kKindRelative | kCodeOperand, 2},
    /* $24 */ {"bhs", nullptr, kKindRelative | kCodeOperand, 2},
    /* $25 */ {"bcs", nullptr, kKindRelative | kCodeOperand, 2},
    /* $26 */ {"bne", nullptr, kKindRelative | kCodeOperand, 2},
    /* $27 */ {"beq", nullptr, kKindRelative | kCodeOperand, 2},
    /* $28 */ {"bvc", nullptr, kKindRelative | kCodeOperand, 2},
    /* $29 */ {"bvs", nullptr, kKindRelative | kCodeOperand, 2},
    /* $2A */ {"bpl", nullptr, kKindRelative | kCodeOperand, 2},
    /* $2B */ {"bmi", nullptr, kKindRelative | kCodeOperand, 2},
    /* $2C */ {"bge", nullptr, kKindRelative | kCodeOperand, 2},
    /* $2D */ {"blt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $2E */ {"bgt", nullptr, kKindRelative | kCodeOperand, 2},
    /* $2F */ {"ble", nullptr, kKindRelative | kCodeOperand, 2},
    /* $30 */ {"leax", nullptr, kKindIndexed, 2},
    /* $31 */ {"leay", nullptr, kKindIndexed, 2},
    /* $32 */ {"leas", nullptr, kKindIndexed, 2},
    /* $33 */ {"leau", nullptr, kKindIndexed, 2},
    /* $34 */ {"pshs", nullptr, kKindPshs, 2},
    /* $35 */ {"puls", nullptr, kKindPuls, 2},
    /* $36 */ {"pshu", nullptr, kKindPshu, 2},
    /* $37 */ {"pulu", nullptr, kKindPulu, 2},
    /* $38 */ {"???", nullptr, 0, 1},
    /* $39 */ {"rts", nullptr, kKindImplied | kFlowEnds, 1},
    /* $3A */ {"abx", nullptr, kKindImplied, 1},
    /* $3B */ {"rti", nullptr, kKindImplied | kFlowEnds, 1},
    /* $3C */ {"cwai", nullptr, kKindImmediate, 2},
    /* $3D */ {"mul", nullptr, kKindImplied, 1},
    /* $3E */ {"???", nullptr, 0, 1},
    /* $3F */ {"swi", nullptr, kKindImplied, 1},
    /* $40 */ {"nega", nullptr, kKindImplied, 1},
    /* $41 */ {"???", nullptr, 0, 1},
    /* $42 */ {"???", nullptr, 0, 1},
    /* $43 */ {"coma", nullptr, kKindImplied, 1},
    /* $44 */ {"lsra", nullptr, kKindImplied, 1},
    /* $45 */ {"???", nullptr, 0, 1},
    /* $46 */ {"rora", nullptr, kKindImplied, 1},
    /* $47 */ {"asra", nullptr, kKindImplied, 1},
    /* $48 */ {"asla", nullptr, kKindImplied, 1},
    /* $49 */ {"rola", nullptr, kKindImplied, 1},
    /* $4A */ {"deca", nullptr, kKindImplied, 1},
    /* $4B */ {"???", nullptr, 0, 1},
    /* $4C */ {"inca", nullptr, kKindImplied, 1},
    /* $4D */ {"tsta", nullptr, kKindImplied, 1},
    /* $4E */ {"???", nullptr, 0, 1},
    /* $4F */ {"clra", nullptr, kKindImplied, 1},
    /* $50 */ {"negb", nullptr, kKindImplied, 1},
    /* $51 */ {"???", nullptr, 0, 1},
    /* $52 */ {"???", nullptr, 0, 1},
    /* $53 */ {"comb", nullptr, kKindImplied, 1},
    /* $54 */ {"lsrb", nullptr, kKindImplied, 1},
    /* $55 */ {"???", nullptr, 0, 1},
    /* $56 */ {"rorb", nullptr, kKindImplied, 1},
    /* $57 */ {"asrb", nullptr, kKindImplied, 1},
    /* $58 */ {"aslb", nullptr, kKindImplied, 1},
    /* $59 */ {"rolb", nullptr, kKindImplied, 1},
    /* $5A */ {"decb", nullptr, kKindImplied, 1},
    /* $5B */ {"???", nullptr, 0, 1},
    /* $5C */ {"incb", nullptr, kKindImplied, 1},
    /* $5D */ {"tstb", nullptr, kKindImplied, 1},
    /* $5E */ {"???", nullptr, 0, 1},
    /* $5F */ {"clrb", nullptr, kKindImplied, 1},
    /* $60 */ {"neg", nullptr, kKindIndexed, 2},
    /* $61 */ {"???", nullptr, 0, 1},
    /* $62 */ {"???", nullptr, 0, 1},
    /* $63 */ {"com", nullptr, kKindIndexed, 2},
    /* $64 */ {"lsr", nullptr, kKindIndexed, 2},
    /* $65 */ {"???", nullptr, 0, 1},
    /* $66 */ {"ror", nullptr, kKindIndexed, 2},
    /* $67 */ {"asr", nullptr, kKindIndexed, 2},
    /* $68 */ {"asl", nullptr, kKindIndexed, 2},
    /* $69 */ {"rol", nullptr, kKindIndexed, 2},
    /* $6A */ {"dec", nullptr, kKindIndexed, 2},
    /* $6B */ {"???", nullptr, 0, 1},
    /* $6C */ {"inc", nullptr, kKindIndexed, 2},
    /* $6D */ {"tst", nullptr, kKindIndexed, 2},
    /* $6E */ {"jmp", nullptr, kKindIndexed | kCodeOperand | kFlowEnds, 2},
    /* $6F */ {"clr", nullptr, kKindIndexed, 2},
    /* $70 */ {"neg", nullptr, kKindAbsolute, 3},
    /* $71 */ {"???", nullptr, 0, 1},
    /* $72 */ {"???", nullptr, 0, 1},
    /* $73 */ {"com", nullptr, kKindAbsolute, 3},
    /* $74 */ {"lsr", nullptr, kKindAbsolute, 3},
    /* $75 */ {"???", nullptr, 0, 1},
    /* $76 */ {"ror", nullptr, kKindAbsolute, 3},
    /* $77 */ {"asr", nullptr, kKindAbsolute, 3},
    /* $78 */ {"asl", nullptr, kKindAbsolute, 3},
    /* $79 */ {"rol", nullptr, kKindAbsolute, 3},
    /* $7A */ {"dec", nullptr, kKindAbsolute, 3},
    /* $7B */ {"???", nullptr, 0, 1},
    /* $7C */ {"inc", nullptr, kKindAbsolute, 3},
    /* $7D */ {"tst", nullptr, kKindAbsolute, 3},
    /* $7E */ {"jmp", nullptr, kKindAbsolute | kCodeOperand | kFlowEnds, 3},
    /* $7F */ {"clr", nullptr, kKindAbsolute, 3},
    /* $80 */ {"suba", nullptr, kKindImmediate, 2},
    /* $81 */ {"cmpa", nullptr, kKindImmediate, 2},
    /* $82 */ {"sbca", nullptr, kKindImmediate, 2},
    /* $83 */ {"subd", nullptr, kKindImmediate16, 3},
    /* $84 */ {"anda", nullptr, kKindImmediate, 2},
    /* $85 */ {"bita", nullptr, kKindImmediate, 2},
    /* $86 */ {"ldaa", nullptr, kKindImmediate, 2},
    /* $87 */ {"???", nullptr, 0, 1},
    /* $88 */ {"eora", nullptr, kKindImmediate, 2},
    /* $89 */ {"adca", nullptr, kKindImmediate, 2},
    /* $8A */ {"oraa", nullptr, kKindImmediate, 2},
    /* $8B */ {"adda", nullptr, kKindImmediate, 2},
    /* $8C */ {"cmpx", nullptr, kKindImmediate16, 3},
    /* $8D */ {"bsr", nullptr, kKindRelative | kCodeOperand, 2},
    /* $8E */ {"ldx", nullptr, kKindImmediate16, 3},
    /* $8F */ {"???", nullptr, 0, 1},
    /* $90 */ {"suba", nullptr, kKindDirect, 2},
    /* $91 */ {"cmpa", nullptr, kKindDirect, 2},
    /* $92 */ {"sbca", nullptr, kKindDirect, 2},
    /* $93 */ {"subd", nullptr, kKindDirect, 2},
    /* $94 */ {"anda", nullptr, kKindDirect, 2},
    /* $95 */ {"bita", nullptr, kKindDirect, 2},
    /* $96 */ {"ldaa", nullptr, kKindDirect, 2},
    /* $97 */ {"staa", nullptr, kKindDirect, 2},
    /* $98 */ {"eora", nullptr, kKindDirect, 2},
    /* $99 */ {"adca", nullptr, kKindDirect, 2},
    /* $9A */ {"oraa", nullptr, kKindDirect, 2},
    /* $9B */ {"adda", nullptr, kKindDirect, 2},
    /* $9C */ {"cmpx", nullptr, kKindDirect, 2},
    /* $9D */ {"jsr", nullptr, kKindDirect | kCodeOperand, 2},
    /* $9E */ {"ldx", nullptr, kKindDirect, 2},
    /* $9F */ {"stx", nullptr, kKindDirect, 2},
    /* $A0 */ {"suba", nullptr, kKindIndexed, 2},
    /* $A1 */ {"cmpa", nullptr, kKindIndexed, 2},
    /* $A2 */ {"sbca", nullptr, kKindIndexed, 2},
    /* $A3 */ {"subd", nullptr, kKindIndexed, 2},
    /* $A4 */ {"anda", nullptr, kKindIndexed, 2},
    /* $A5 */ {"bita", nullptr, kKindIndexed, 2},
    /* $A6 */ {"ldaa", nullptr, kKindIndexed, 2},
    /* $A7 */ {"staa", nullptr, kKindIndexed, 2},
    /* $A8 */ {"eora", nullptr, kKindIndexed, 2},
    /* $A9 */ {"adca", nullptr, kKindIndexed, 2},
    /* $AA */ {"oraa", nullptr, kKindIndexed, 2},
    /* $AB */ {"adda", nullptr, kKindIndexed, 2},
    /* $AC */ {"cmpx", nullptr, kKindIndexed, 2},
    /* $AD */ {"jsr", nullptr, kKindIndexed | kCodeOperand, 2},
    /* $AE */ {"ldx", nullptr, kKindIndexed, 2},
    /* $AF */ {"stx", nullptr, kKindIndexed, 2},
    /* $B0 */ {"suba", nullptr, kKindAbsolute, 3},
    /* $B1 */ {"cmpa", nullptr, kKindAbsolute, 3},
    /* $B2 */ {"sbca", nullptr, kKindAbsolute, 3},
    /* $B3 */ {"subd", nullptr, kKindAbsolute, 3},
    /* $B4 */ {"anda", nullptr, kKindAbsolute, 3},
    /* $B5 */ {"bita", nullptr, kKindAbsolute, 3},
    /* $B6 */ {"ldaa", nullptr, kKindAbsolute, 3},
    /* $B7 */ {"staa", nullptr, kKindAbsolute, 3},
    /* $B8 */ {"eora", nullptr, kKindAbsolute, 3},
    /* $B9 */ {"adca", nullptr, kKindAbsolute, 3},
    /* $BA */ {"oraa", nullptr, kKindAbsolute, 3},
    /* $BB */ {"adda", nullptr, kKindAbsolute, 3},
    /* $BC */ {"cmpx", nullptr, kKindAbsolute, 3},
    /* $BD */ {"jsr", nullptr, kKindAbsolute | kCodeOperand, 3},
    /* $BE */ {"ldx", nullptr, kKindAbsolute, 3},
    /* $BF */ {"stx", nullptr, kKindAbsolute, 3},
    /* $C0 */ {"subb", nullptr, kKindImmediate, 2},
    /* $C1 */ {"cmpb", nullptr, kKindImmediate, 2},
    /* $C2 */ {"sbcb", nullptr, kKindImmediate, 2},
    /* $C3 */ {"addd", nullptr, kKindImmediate16, 3},
    /* $C4 */ {"andb", nullptr, kKindImmediate, 2},
    /* $C5 */ {"bitb", nullptr, kKindImmediate, 2},
    /* $C6 */ {"ldab", nullptr, kKindImmediate, 2},
    /* $C7 */ {"???", nullptr, 0, 1},
    /* $C8 */ {"eorb", nullptr, kKindImmediate, 2},
    /* $C9 */ {"adcb", nullptr, kKindImmediate, 2},
    /* $CA */ {"orab", nullptr, kKindImmediate, 2},
    /* $CB */ {"addb", nullptr, kKindImmediate, 2},
    /* $CC */ {"ldd", nullptr, kKindImmediate16, 3},
    /* $CD */ {"???", nullptr, 0, 1},
    /* $CE */ {"ldu", nullptr, kKindImmediate16, 3},
    /* $CF */ {"???", nullptr, 0, 1},
    /* $D0 */ {"subb", nullptr, kKindDirect, 2},
    /* $D1 */ {"cmpb", nullptr, kKindDirect, 2},
    /* $D2 */ {"sbcb", nullptr, kKindDirect, 2},
    /* $D3 */ {"addd", nullptr, kKindDirect, 2},
    /* $D4 */ {"andb", nullptr, kKindDirect, 2},
    /* $D5 */ {"bitb", nullptr, kKindDirect, 2},
    /* $D6 */ {"ldab", nullptr, kKindDirect, 2},
    /* $D7 */ {"stab", nullptr, kKindDirect, 2},
    /* $D8 */ {"eorb", nullptr, kKindDirect, 2},
    /* $D9 */ {"adcb", nullptr, kKindDirect, 2},
    /* $DA */ {"orab", nullptr, kKindDirect, 2},
    /* $DB */ {"addb", nullptr, kKindDirect, 2},
    /* $DC */ {"ldd", nullptr, kKindDirect, 2},
    /* $DD */ {"std", nullptr, kKindDirect, 2},
    /* $DE */ {"ldu", nullptr, kKindDirect, 2},
    /* $DF */ {"stu", nullptr, kKindDirect, 2},
    /* $E0 */ {"subb", nullptr, kKindIndexed, 2},
    /* $E1 */ {"cmpb", nullptr, kKindIndexed, 2},
    /* $E2 */ {"sbcb", nullptr, kKindIndexed, 2},
    /* $E3 */ {"addd", nullptr, kKindIndexed, 2},
    /* $E4 */ {"andb", nullptr, kKindIndexed, 2},
    /* $E5 */ {"bitb", nullptr, kKindIndexed, 2},
    /* $E6 */ {"ldab", nullptr, kKindIndexed, 2},
    /* $E7 */ {"stab", nullptr, kKindIndexed, 2},
    /* $E8 */ {"eorb", nullptr, kKindIndexed, 2},
    /* $E9 */ {"adcb", nullptr, kKindIndexed, 2},
    /* $EA */ {"orab", nullptr, kKindIndexed, 2},
    /* $EB */ {"addb", nullptr, kKindIndexed, 2},
    /* $EC */ {"ldd", nullptr, kKindIndexed, 2},
    /* $ED */ {"std", nullptr, kKindIndexed, 2},
    /* $EE */ {"ldu", nullptr, kKindIndexed, 2},
    /* $EF */ {"stu", nullptr, kKindIndexed, 2},
    /* $F0 */ {"subb", nullptr, kKindAbsolute, 3},
    /* $F1 */ {"cmpb", nullptr, kKindAbsolute, 3},
    /* $F2 */ {"sbcb", nullptr, kKindAbsolute, 3},
    /* $F3 */ {"addd", nullptr, kKindAbsolute, 3},
    /* $F4 */ {"andb", nullptr, kKindAbsolute, 3},
    /* $F5 */ {"bitb", nullptr, kKindAbsolute, 3},
    /* $F6 */ {"ldab", nullptr, kKindAbsolute, 3},
    /* $F7 */ {"stab", nullptr, kKindAbsolute, 3},
    /* $F8 */ {"eorb", nullptr, kKindAbsolute, 3},
    /* $F9 */ {"adcb", nullptr, kKindAbsolute, 3},
    /* $FA */ {"orab", nullptr, kKindAbsolute, 3},
    /* $FB */ {"addb", nullptr, kKindAbsolute, 3},
    /* $FC */ {"ldd", nullptr, kKindAbsolute, 3},
    /* $FD */ {"std", nullptr, kKindAbsolute, 3},
    /* $FE */ {"ldu", nullptr, kKindAbsolute, 3},
    /* $FF */ {"stu", nullptr, kKindAbsolute, 3},
};

// Page 2, after the prefix $10.
const OpcodeEntry kOpcodes6809Page2[256] = {
    /* $00 */ {"???", nullptr, 0, 2},
    /* $01 */ {"???", nullptr, 0, 2},
    /* $02 */ {"???", nullptr, 0, 2},
    /* $03 */ {"???", nullptr, 0, 2},
    /* $04 */ {"???", nullptr, 0, 2},
    /* $05 */ {"???", nullptr, 0, 2},
    /* $06 */ {"???", nullptr, 0, 2},
    /* $07 */ {"???", nullptr, 0, 2},
    /* $08 */ {"???", nullptr, 0, 2},
    /* $09 */ {"???", nullptr, 0, 2},
    /* $0A */ {"???", nullptr, 0, 2},
    /* $0B */ {"???", nullptr, 0, 2},
    /* $0C */ {"???", nullptr, 0, 2},
    /* $0D */ {"???", nullptr, 0, 2},
    /* $0E */ {"???", nullptr, 0, 2},
    /* $0F */ {"???", nullptr, 0, 2},
    /* $10 */ {"???", nullptr, 0, 2},
    /* $11 */ {"???", nullptr, 0, 2},
    /* $12 */ {"???", nullptr, 0, 2},
    /* $13 */ {"???", nullptr, 0, 2},
    /* $14 */ {"???", nullptr, 0, 2},
    /* $15 */ {"???", nullptr, 0, 2},
    /* $16 */ {"???", nullptr, 0, 2},
    /* $17 */ {"???", nullptr, 0, 2},
    /* $18 */ {"???", nullptr, 0, 2},
    /* $19 */ {"???", nullptr, 0, 2},
    /* $1A */ {"???", nullptr, 0, 2},
    /* $1B */ {"???", nullptr, 0, 2},
    /* $1C */ {"???", nullptr, 0, 2},
    /* $1D */ {"???", nullptr, 0, 2},
    /* $1E */ {"???", nullptr, 0, 2},
    /* $1F */ {"???", nullptr, 0, 2},
    /* $20 */ {"???", nullptr, 0, 2},
    /* $21 */ {"lbrn", nullptr, kKindLongRelative, 4},
    /* $22 */ {"lbhi", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $23 */ {"lbls", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $24 */ {"lbhs", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $25 */ {"lbcs", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $26 */ {"lbne", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $27 */ {"lbeq", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $28 */ {"lbvc", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $29 */ {"lbvs", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $2A */ {"lbpl", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $2B */ {"lbmi", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $2C */ {"lbge", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $2D */ {"lblt", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $2E */ {"lbgt", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $2F */ {"lble", nullptr, kKindLongRelative | kCodeOperand, 4},
    /* $30 */ {"???", nullptr, 0, 2},
    /* $31 */ {"???", nullptr, 0, 2},
    /* $32 */ {"???", nullptr, 0, 2},
    /* $33 */ {"???", nullptr, 0, 2},
    /* $34 */ {"???", nullptr, 0, 2},
    /* $35 */ {"???", nullptr, 0, 2},
    /* $36 */ {"???", nullptr, 0, 2},
    /* $37 */ {"???", nullptr, 0, 2},
    /* $38 */ {"???", nullptr, 0, 2},
    /* $39 */ {"???", nullptr, 0, 2},
    /* $3A */ {"???", nullptr, 0, 2},
    /* $3B */ {"???", nullptr, 0, 2},
    /* $3C */ {"???", nullptr, 0, 2},
    /* $3D */ {"???", nullptr, 0, 2},
    /* $3E */ {"???", nullptr, 0, 2},
    /* $3F */ {"swi2", nullptr, kKindImplied, 2},
    /* $40 */ {"???", nullptr, 0, 2},
    /* $41 */ {"???", nullptr, 0, 2},
    /* $42 */ {"???", nullptr, 0, 2},
    /* $43 */ {"???", nullptr, 0, 2},
    /* $44 */ {"???", nullptr, 0, 2},
    /* $45 */ {"???", nullptr, 0, 2},
    /* $46 */ {"???", nullptr, 0, 2},
    /* $47 */ {"???", nullptr, 0, 2},
    /* $48 */ {"???", nullptr, 0, 2},
    /* $49 */ {"???", nullptr, 0, 2},
    /* $4A */ {"???", nullptr, 0, 2},
    /* $4B */ {"???", nullptr, 0, 2},
    /* $4C */ {"???", nullptr, 0, 2},
    /* $4D */ {"???", nullptr, 0, 2},
    /* $4E */ {"???", nullptr, 0, 2},
    /* $4F */ {"???", nullptr, 0, 2},
    /* $50 */ {"???", nullptr, 0, 2},
    /* $51 */ {"???", nullptr, 0, 2},
    /* $52 */ {"???", nullptr, 0, 2},
    /* $53 */ {"???", nullptr, 0, 2},
    /* $54 */ {"???", nullptr, 0, 2},
    /* $55 */ {"???", nullptr, 0, 2},
    /* $56 */ {"???", nullptr, 0, 2},
    /* $57 */ {"???", nullptr, 0, 2},
    /* $58 */ {"???", nullptr, 0, 2},
    /* $59 */ {"???", nullptr, 0, 2},
    /* $5A */ {"???", nullptr, 0, 2},
    /* $5B */ {"???", nullptr, 0, 2},
    /* $5C */ {"???", nullptr, 0, 2},
    /* $5D */ {"???", nullptr, 0, 2},
    /* $5E */ {"???", nullptr, 0, 2},
    /* $5F */ {"???", nullptr, 0, 2},
    /* $60 */ {"???", nullptr, 0, 2},
    /* $61 */ {"???", nullptr, 0, 2},
    /* $62 */ {"???", nullptr, 0, 2},
    /* $63 */ {"???", nullptr, 0, 2},
    /* $64 */ {"???", nullptr, 0, 2},
    /* $65 */ {"???", nullptr, 0, 2},
    /* $66 */ {"???", nullptr, 0, 2},
    /* $67 */ {"???", nullptr, 0, 2},
    /* $68 */ {"???", nullptr, 0, 2},
    /* $69 */ {"???", nullptr, 0, 2},
    /* $6A */ {"???", nullptr, 0, 2},
    /* $6B */ {"???", nullptr, 0, 2},
    /* $6C */ {"???", nullptr, 0, 2},
    /* $6D */ {"???", nullptr, 0, 2},
    /* $6E */ {"???", nullptr, 0, 2},
    /* $6F */ {"???", nullptr, 0, 2},
    /* $70 */ {"???", nullptr, 0, 2},
    /* $71 */ {"???", nullptr, 0, 2},
    /* $72 */ {"???", nullptr, 0, 2},
    /* $73 */ {"???", nullptr, 0, 2},
    /* $74 */ {"???", nullptr, 0, 2},
    /* $75 */ {"???", nullptr, 0, 2},
    /* $76 */ {"???", nullptr, 0, 2},
    /* $77 */ {"???", nullptr, 0, 2},
    /* $78 */ {"???", nullptr, 0, 2},
    /* $79 */ {"???", nullptr, 0, 2},
    /* $7A */ {"???", nullptr, 0, 2},
    /* $7B */ {"???", nullptr, 0, 2},
    /* $7C */ {"???", nullptr, 0, 2},
    /* $7D */ {"???", nullptr, 0, 2},
    /* $7E */ {"???", nullptr, 0, 2},
    /* $7F */ {"???", nullptr, 0, 2},
    /* $80 */ {"???", nullptr, 0, 2},
    /* $81 */ {"???", nullptr, 0, 2},
    /* $82 */ {"???", nullptr, 0, 2},
    /* $83 */ {"cmpd", nullptr, kKindImmediate16, 4},
    /* $84 */ {"???", nullptr, 0, 2},
    /* $85 */ {"???", nullptr, 0, 2},
    /* $86 */ {"???", nullptr, 0, 2},
    /* $87 */ {"???", nullptr, 0, 2},
    /* $88 */ {"???", nullptr, 0, 2},
    /* $89 */ {"???", nullptr, 0, 2},
    /* $8A */ {"???", nullptr, 0, 2},
    /* $8B */ {"???", nullptr, 0, 2},
    /* $8C */ {"cmpy", nullptr, kKindImmediate16, 4},
    /* $8D */ {"???", nullptr, 0, 2},
    /* $8E */ {"ldy", nullptr, kKindImmediate16, 4},
    /* $8F */ {"???", nullptr, 0, 2},
    /* $90 */ {"???", nullptr, 0, 2},
    /* $91 */ {"???", nullptr, 0, 2},
    /* $92 */ {"???", nullptr, 0, 2},
    /* $93 */ {"cmpd", nullptr, kKindDirect, 3},
    /* $94 */ {"???", nullptr, 0, 2},
    /* $95 */ {"???", nullptr, 0, 2},
    /* $96 */ {"???", nullptr, 0, 2},
    /* $97 */ {"???", nullptr, 0, 2},
    /* $98 */ {"???", nullptr, 0, 2},
    /* $99 */ {"???", nullptr, 0, 2},
    /* $9A */ {"???", nullptr, 0, 2},
    /* $9B */ {"???", nullptr, 0, 2},
    /* $9C */ {"cmpy", nullptr, kKindDirect, 3},
    /* $9D */ {"???", nullptr, 0, 2},
    /* $9E */ {"ldy", nullptr, kKindDirect, 3},
    /* $9F */ {"sty", nullptr, kKindDirect, 3},
    /* $A0 */ {"???", nullptr, 0, 2},
    /* $A1 */ {"???", nullptr, 0, 2},
    /* $A2 */ {"???", nullptr, 0, 2},
    /* $A3 */ {"cmpd", nullptr, kKindIndexed, 3},
    /* $A4 */ {"???", nullptr, 0, 2},
    /* $A5 */ {"???", nullptr, 0, 2},
    /* $A6 */ {"???", nullptr, 0, 2},
    /* $A7 */ {"???", nullptr, 0, 2},
    /* $A8 */ {"???", nullptr, 0, 2},
    /* $A9 */ {"???", nullptr, 0, 2},
    /* $AA */ {"???", nullptr, 0, 2},
    /* $AB */ {"???", nullptr, 0, 2},
    /* $AC */ {"cmpy", nullptr, kKindIndexed, 3},
    /* $AD */ {"???", nullptr, 0, 2},
    /* $AE */ {"ldy", nullptr, kKindIndexed, 3},
    /* $AF */ {"sty", nullptr, kKindIndexed, 3},
    /* $B0 */ {"???", nullptr, 0, 2},
    /* $B1 */ {"???", nullptr, 0, 2},
    /* $B2 */ {"???", nullptr, 0, 2},
    /* $B3 */ {"cmpd", nullptr, kKindAbsolute, 4},
    /* $B4 */ {"???", nullptr, 0, 2},
    /* $B5 */ {"???", nullptr, 0, 2},
    /* $B6 */ {"???", nullptr, 0, 2},
    /* $B7 */ {"???", nullptr, 0, 2},
    /* $B8 */ {"???", nullptr, 0, 2},
    /* $B9 */ {"???", nullptr, 0, 2},
    /* $BA */ {"???", nullptr, 0, 2},
    /* $BB */ {"???", nullptr, 0, 2},
    /* $BC */ {"cmpy", nullptr, kKindAbsolute, 4},
    /* $BD */ {"???", nullptr, 0, 2},
    /* $BE */ {"ldy", nullptr, kKindAbsolute, 4},
    /* $BF */ {"sty", nullptr, kKindAbsolute, 4},
    /* $C0 */ {"???", nullptr, 0, 2},
    /* $C1 */ {"???", nullptr, 0, 2},
    /* $C2 */ {"???", nullptr, 0, 2},
    /* $C3 */ {"???", nullptr, 0, 2},
    /* $C4 */ {"???", nullptr, 0, 2},
    /* $C5 */ {"???", nullptr, 0, 2},
    /* $C6 */ {"???", nullptr, 0, 2},
    /* $C7 */ {"???", nullptr, 0, 2},
    /* $C8 */ {"???", nullptr, 0, 2},
    /* $C9 */ {"???", nullptr, 0, 2},
    /* $CA */ {"???", nullptr, 0, 2},
    /* $CB */ {"???", nullptr, 0, 2},
    /* $CC */ {"???", nullptr, 0, 2},
    /* $CD */ {"???", nullptr, 0, 2},
    /* $CE */ {"lds", nullptr, kKindImmediate16, 4},
    /* $CF */ {"???", nullptr, 0, 2},
    /* $D0 */ {"???", nullptr, 0, 2},
    /* $D1 */ {"???", nullptr, 0, 2},
    /* $D2 */ {"???", nullptr, 0, 2},
    /* $D3 */ {"???", nullptr, 0, 2},
    /* $D4 */ {"???", nullptr, 0, 2},
    /* $D5 */ {"???", nullptr, 0, 2},
    /* $D6 */ {"???", nullptr, 0, 2},
    /* $D7 */ {"???", nullptr, 0, 2},
    /* $D8 */ {"???", nullptr, 0, 2},
    /* $D9 */ {"???", nullptr, 0, 2},
    /* $DA */ {"???", nullptr, 0, 2},
    /* $DB */ {"???", nullptr, 0, 2},
    /* $DC */ {"???", nullptr, 0, 2},
    /* $DD */ {"???", nullptr, 0, 2},
    /* $DE */ {"lds", nullptr, kKindDirect, 3},
    /* $DF */ {"sts", nullptr, kKindDirect, 3},
    /* $E0 */ {"???", nullptr, 0, 2},
    /* $E1 */ {"???", nullptr, 0, 2},
    /* $E2 */ {"???", nullptr, 0, 2},
    /* $E3 */ {"???", nullptr, 0, 2},
    /* $E4 */ {"???", nullptr, 0, 2},
    /* $E5 */ {"???", nullptr, 0, 2},
    /* $E6 */ {"???", nullptr, 0, 2},
    /* $E7 */ {"???", nullptr, 0, 2},
    /* $E8 */ {"???", nullptr, 0, 2},
    /* $E9 */ {"???", nullptr, 0, 2},
    /* $EA */ {"???", nullptr, 0, 2},
    /* $EB */ {"???", nullptr, 0, 2},
    /* $EC */ {"???", nullptr, 0, 2},
    /* $ED */ {"???", nullptr, 0, 2},
    /* $EE */ {"lds", nullptr, kKindIndexed, 3},
    /* $EF */ {"sts", nullptr, kKindIndexed, 3},
    /* $F0 */ {"???", nullptr, 0, 2},
    /* $F1 */ {"???", nullptr, 0, 2},
    /* $F2 */ {"???", nullptr, 0, 2},
    /* $F3 */ {"???", nullptr, 0, 2},
    /* $F4 */ {"???", nullptr, 0, 2},
    /* $F5 */ {"???", nullptr, 0, 2},
    /* $F6 */ {"???", nullptr, 0, 2},
    /* $F7 */ {"???", nullptr, 0, 2},
    /* $F8 */ {"???", nullptr, 0, 2},
    /* $F9 */ {"???", nullptr, 0, 2},
    /* $FA */ {"???", nullptr, 0, 2},
    /* $FB */ {"???", nullptr, 0, 2},
    /* $FC */ {"???", nullptr, 0, 2},
    /* $FD */ {"???", nullptr, 0, 2},
    /* $FE */ {"lds", nullptr, kKindAbsolute, 4},
    /* $FF */ {"sts", nullptr, kKindAbsolute, 4},
};

// Page 3, after the prefix $11.
const OpcodeEntry kOpcodes6809Page3[256] = {
    /* $00 */ {"???", nullptr, 0, 2},
    /* $01 */ {"???", nullptr, 0, 2},
    /* $02 */ {"???", nullptr, 0, 2},
    /* $03 */ {"???", nullptr, 0, 2},
    /* $04 */ {"???", nullptr, 0, 2},
    /* $05 */ {"???", nullptr, 0, 2},
    /* $06 */ {"???", nullptr, 0, 2},
    /* $07 */ {"???", nullptr, 0, 2},
    /* $08 */ {"???", nullptr, 0, 2},
    /* $09 */ {"???", nullptr, 0, 2},
    /* $0A */ {"???", nullptr, 0, 2},
    /* $0B */ {"???", nullptr, 0, 2},
    /* $0C */ {"???", nullptr, 0, 2},
    /* $0D */ {"???", nullptr, 0, 2},
    /* $0E */ {"???", nullptr, 0, 2},
    /* $0F */ {"???", nullptr, 0, 2},
    /* $10 */ {"???", nullptr, 0, 2},
    /* $11 */ {"???", nullptr, 0, 2},
    /* $12 */ {"???", nullptr, 0, 2},
    /* $13 */ {"???", nullptr, 0, 2},
    /* $14 */ {"???", nullptr, 0, 2},
    /* $15 */ {"???", nullptr, 0, 2},
    /* $16 */ {"???", nullptr, 0, 2},
    /* $17 */ {"???", nullptr, 0, 2},
    /* $18 */ {"???", nullptr, 0, 2},
    /* $19 */ {"???", nullptr, 0, 2},
    /* $1A */ {"???", nullptr, 0, 2},
    /* $1B */ {"???", nullptr, 0, 2},
    /* $1C */ {"???", nullptr, 0, 2},
    /* $1D */ {"???", nullptr, 0, 2},
    /* $1E */ {"???", nullptr, 0, 2},
    /* $1F */ {"???", nullptr, 0, 2},
    /* $20 */ {"???", nullptr, 0, 2},
    /* $21 */ {"???", nullptr, 0, 2},
    /* $22 */ {"???", nullptr, 0, 2},
    /* $23 */ {"???", nullptr, 0, 2},
    /* $24 */ {"???", nullptr, 0, 2},
    /* $25 */ {"???", nullptr, 0, 2},
    /* $26 */ {"???", nullptr, 0, 2},
    /* $27 */ {"???", nullptr, 0, 2},
    /* $28 */ {"???", nullptr, 0, 2},
    /* $29 */ {"???", nullptr, 0, 2},
    /* $2A */ {"???", nullptr, 0, 2},
    /* $2B */ {"???", nullptr, 0, 2},
    /* $2C */ {"???", nullptr, 0, 2},
    /* $2D */ {"???", nullptr, 0, 2},
    /* $2E */ {"???", nullptr, 0, 2},
    /* $2F */ {"???", nullptr, 0, 2},
    /* $30 */ {"???", nullptr, 0, 2},
    /* $31 */ {"???", nullptr, 0, 2},
    /* $32 */ {"???", nullptr, 0, 2},
    /* $33 */ {"???", nullptr, 0, 2},
    /* $34 */ {"???", nullptr, 0, 2},
    /* $35 */ {"???", nullptr, 0, 2},
    /* $36 */ {"???", nullptr, 0, 2},
    /* $37 */ {"???", nullptr, 0, 2},
    /* $38 */ {"???", nullptr, 0, 2},
    /* $39 */ {"???", nullptr, 0, 2},
    /* $3A */ {"???", nullptr, 0, 2},
    /* $3B */ {"???", nullptr, 0, 2},
    /* $3C */ {"???", nullptr, 0, 2},
    /* $3D */ {"???", nullptr, 0, 2},
    /* $3E */ {"???", nullptr, 0, 2},
    /* $3F */ {"swi3", nullptr, kKindImplied, 2},
    /* $40 */ {"???", nullptr, 0, 2},
    /* $41 */ {"???", nullptr, 0, 2},
    /* $42 */ {"???", nullptr, 0, 2},
    /* $43 */ {"???", nullptr, 0, 2},
    /* $44 */ {"???", nullptr, 0, 2},
    /* $45 */ {"???", nullptr, 0, 2},
    /* $46 */ {"???", nullptr, 0, 2},
    /* $47 */ {"???", nullptr, 0, 2},
    /* $48 */ {"???", nullptr, 0, 2},
    /* $49 */ {"???", nullptr, 0, 2},
    /* $4A */ {"???", nullptr, 0, 2},
    /* $4B */ {"???", nullptr, 0, 2},
    /* $4C */ {"???", nullptr, 0, 2},
    /* $4D */ {"???", nullptr, 0, 2},
    /* $4E */ {"???", nullptr, 0, 2},
    /* $4F */ {"???", nullptr, 0, 2},
    /* $50 */ {"???", nullptr, 0, 2},
    /* $51 */ {"???", nullptr, 0, 2},
    /* $52 */ {"???", nullptr, 0, 2},
    /* $53 */ {"???", nullptr, 0, 2},
    /* $54 */ {"???", nullptr, 0, 2},
    /* $55 */ {"???", nullptr, 0, 2},
    /* $56 */ {"???", nullptr, 0, 2},
    /* $57 */ {"???", nullptr, 0, 2},
    /* $58 */ {"???", nullptr, 0, 2},
    /* $59 */ {"???", nullptr, 0, 2},
    /* $5A */ {"???", nullptr, 0, 2},
    /* $5B */ {"???", nullptr, 0, 2},
    /* $5C */ {"???", nullptr, 0, 2},
    /* $5D */ {"???", nullptr, 0, 2},
    /* $5E */ {"???", nullptr, 0, 2},
    /* $5F */ {"???", nullptr, 0, 2},
    /* $60 */ {"???", nullptr, 0, 2},
    /* $61 */ {"???", nullptr, 0, 2},
    /* $62 */ {"???", nullptr, 0, 2},
    /* $63 */ {"???", nullptr, 0, 2},
    /* $64 */ {"???", nullptr, 0, 2},
    /* $65 */ {"???", nullptr, 0, 2},
    /* $66 */ {"???", nullptr, 0, 2},
    /* $67 */ {"???", nullptr, 0, 2},
    /* $68 */ {"???", nullptr, 0, 2},
    /* $69 */ {"???", nullptr, 0, 2},
    /* $6A */ {"???", nullptr, 0, 2},
    /* $6B */ {"???", nullptr, 0, 2},
    /* $6C */ {"???", nullptr, 0, 2},
    /* $6D */ {"???", nullptr, 0, 2},
    /* $6E */ {"???", nullptr, 0, 2},
    /* $6F */ {"???", nullptr, 0, 2},
    /* $70 */ {"???", nullptr, 0, 2},
    /* $71 */ {"???", nullptr, 0, 2},
    /* $72 */ {"???", nullptr, 0, 2},
    /* $73 */ {"???", nullptr, 0, 2},
    /* $74 */ {"???", nullptr, 0, 2},
    /* $75 */ {"???", nullptr, 0, 2},
    /* $76 */ {"???", nullptr, 0, 2},
    /* $77 */ {"???", nullptr, 0, 2},
    /* $78 */ {"???", nullptr, 0, 2},
    /* $79 */ {"???", nullptr, 0, 2},
    /* $7A */ {"???", nullptr, 0, 2},
    /* $7B */ {"???", nullptr, 0, 2},
    /* $7C */ {"???", nullptr, 0, 2},
    /* $7D */ {"???", nullptr, 0, 2},
    /* $7E */ {"???", nullptr, 0, 2},
    /* $7F */ {"???", nullptr, 0, 2},
    /* $80 */ {"???", nullptr, 0, 2},
    /* $81 */ {"???", nullptr, 0, 2},
    /* $82 */ {"???", nullptr, 0, 2},
    /* $83 */ {"cmpu", nullptr, kKindImmediate16, 4},
    /* $84 */ {"???", nullptr, 0, 2},
    /* $85 */ {"???", nullptr, 0, 2},
    /* $86 */ {"???", nullptr, 0, 2},
    /* $87 */ {"???", nullptr, 0, 2},
    /* $88 */ {"???", nullptr, 0, 2},
    /* $89 */ {"???", nullptr, 0, 2},
    /* $8A */ {"???", nullptr, 0, 2},
    /* $8B */ {"???", nullptr, 0, 2},
    /* $8C */ {"cmps", nullptr, kKindImmediate16, 4},
    /* $8D */ {"???", nullptr, 0, 2},
    /* $8E */ {"???", nullptr, 0, 2},
    /* $8F */ {"???", nullptr, 0, 2},
    /* $90 */ {"???", nullptr, 0, 2},
    /* $91 */ {"???", nullptr, 0, 2},
    /* $92 */ {"???", nullptr, 0, 2},
    /* $93 */ {"cmpu", nullptr, kKindDirect, 3},
    /* $94 */ {"???", nullptr, 0, 2},
    /* $95 */ {"???", nullptr, 0, 2},
    /* $96 */ {"???", nullptr, 0, 2},
    /* $97 */ {"???", nullptr, 0, 2},
    /* $98 */ {"???", nullptr, 0, 2},
    /* $99 */ {"???", nullptr, 0, 2},
    /* $9A */ {"???", nullptr, 0, 2},
    /* $9B */ {"???", nullptr, 0, 2},
    /* $9C */ {"cmps", nullptr, kKindDirect, 3},
    /* $9D */ {"???", nullptr, 0, 2},
    /* $9E */ {"???", nullptr, 0, 2},
    /* $9F */ {"???", nullptr, 0, 2},
    /* $A0 */ {"???", nullptr, 0, 2},
    /* $A1 */ {"???", nullptr, 0, 2},
    /* $A2 */ {"???", nullptr, 0, 2},
    /* $A3 */ {"cmpu", nullptr, kKindIndexed, 3},
    /* $A4 */ {"???", nullptr, 0, 2},
    /* $A5 */ {"???", nullptr, 0, 2},
    /* $A6 */ {"???", nullptr, 0, 2},
    /* $A7 */ {"???", nullptr, 0, 2},
    /* $A8 */ {"???", nullptr, 0, 2},
    /* $A9 */ {"???", nullptr, 0, 2},
    /* $AA */ {"???", nullptr, 0, 2},
    /* $AB */ {"???", nullptr, 0, 2},
    /* $AC */ {"cmps", nullptr, kKindIndexed, 3},
    /* $AD */ {"???", nullptr, 0, 2},
    /* $AE */ {"???", nullptr, 0, 2},
    /* $AF */ {"???", nullptr, 0, 2},
    /* $B0 */ {"???", nullptr, 0, 2},
    /* $B1 */ {"???", nullptr, 0, 2},
    /* $B2 */ {"???", nullptr, 0, 2},
    /* $B3 */ {"cmpu", nullptr, kKindAbsolute, 4},
    /* $B4 */ {"???", nullptr, 0, 2},
    /* $B5 */ {"???", nullptr, 0, 2},
    /* $B6 */ {"???", nullptr, 0, 2},
    /* $B7 */ {"???", nullptr, 0, 2},
    /* $B8 */ {"???", nullptr, 0, 2},
    /* $B9 */ {"???", nullptr, 0, 2},
    /* $BA */ {"???", nullptr, 0, 2},
    /* $BB */ {"???", nullptr, 0, 2},
    /* $BC */ {"cmps", nullptr, kKindAbsolute, 4},
    /* $BD */ {"???", nullptr, 0, 2},
    /* $BE */ {"???", nullptr, 0, 2},
    /* $BF */ {"???", nullptr, 0, 2},
    /* $C0 */ {"???", nullptr, 0, 2},
    /* $C1 */ {"???", nullptr, 0, 2},
    /* $C2 */ {"???", nullptr, 0, 2},
    /* $C3 */ {"???", nullptr, 0, 2},
    /* $C4 */ {"???", nullptr, 0, 2},
    /* $C5 */ {"???", nullptr, 0, 2},
    /* $C6 */ {"???", nullptr, 0, 2},
    /* $C7 */ {"???", nullptr, 0, 2},
    /* $C8 */ {"???", nullptr, 0, 2},
    /* $C9 */ {"???", nullptr, 0, 2},
    /* $CA */ {"???", nullptr, 0, 2},
    /* $CB */ {"???", nullptr, 0, 2},
    /* $CC */ {"???", nullptr, 0, 2},
    /* $CD */ {"???", nullptr, 0, 2},
    /* $CE */ {"???", nullptr, 0, 2},
    /* $CF */ {"???", nullptr, 0, 2},
    /* $D0 */ {"???", nullptr, 0, 2},
    /* $D1 */ {"???", nullptr, 0, 2},
    /* $D2 */ {"???", nullptr, 0, 2},
    /* $D3 */ {"???", nullptr, 0, 2},
    /* $D4 */ {"???", nullptr, 0, 2},
    /* $D5 */ {"???", nullptr, 0, 2},
    /* $D6 */ {"???", nullptr, 0, 2},
    /* $D7 */ {"???", nullptr, 0, 2},
    /* $D8 */ {"???", nullptr, 0, 2},
    /* $D9 */ {"???", nullptr, 0, 2},
    /* $DA */ {"???", nullptr, 0, 2},
    /* $DB */ {"???", nullptr, 0, 2},
    /* $DC */ {"???", nullptr, 0, 2},
    /* $DD */ {"???", nullptr, 0, 2},
    /* $DE */ {"???", nullptr, 0, 2},
    /* $DF */ {"???", nullptr, 0, 2},
    /* $E0 */ {"???", nullptr, 0, 2},
    /* $E1 */ {"???", nullptr, 0, 2},
    /* $E2 */ {"???", nullptr, 0, 2},
    /* $E3 */ {"???", nullptr, 0, 2},
    /* $E4 */ {"???", nullptr, 0, 2},
    /* $E5 */ {"???", nullptr, 0, 2},
    /* $E6 */ {"???", nullptr, 0, 2},
    /* $E7 */ {"???", nullptr, 0, 2},
    /* $E8 */ {"???", nullptr, 0, 2},
    /* $E9 */ {"???", nullptr, 0, 2},
    /* $EA */ {"???", nullptr, 0, 2},
    /* $EB */ {"???", nullptr, 0, 2},
    /* $EC */ {"???", nullptr, 0, 2},
    /* $ED */ {"???", nullptr, 0, 2},
    /* $EE */ {"???", nullptr, 0, 2},
    /* $EF */ {"???", nullptr, 0, 2},
    /* $F0 */ {"???", nullptr, 0, 2},
    /* $F1 */ {"???", nullptr, 0, 2},
    /* $F2 */ {"???", nullptr, 0, 2},
    /* $F3 */ {"???", nullptr, 0, 2},
    /* $F4 */ {"???", nullptr, 0, 2},
    /* $F5 */ {"???", nullptr, 0, 2},
    /* $F6 */ {"???", nullptr, 0, 2},
    /* $F7 */ {"???", nullptr, 0, 2},
    /* $F8 */ {"???", nullptr, 0, 2},
    /* $F9 */ {"???", nullptr, 0, 2},
    /* $FA */ {"???", nullptr, 0, 2},
    /* $FB */ {"???", nullptr, 0, 2},
    /* $FC */ {"???", nullptr, 0, 2},
    /* $FD */ {"???", nullptr, 0, 2},
    /* $FE */ {"???", nullptr, 0, 2},
    /* $FF */ {"???", nullptr, 0, 2},
};

// Extra bytes after an indexed postbyte with bit 7 set, by its low nibble;
// -1 marks a nibble the processor does not decode. Row 1 is the indirect
// form (bit 4 set), where ,R+ and ,-R do not exist and $F is [n16].
//   0 ,R+   1 ,R++   2 ,-R   3 ,--R   4 ,R   5 b,R   6 a,R   7 -
//   8 n8,R  9 n16,R  A -     B d,R    C n8,pc  D n16,pc  E -  F [n16]
const int kIndexExtraBytes[2][16] = {
    {0, 0, 0, 0, 0, 0, 0, -1, 1, 2, -1, 0, 1, 2, -1, -1},
    {-1, 0, -1, 0, 0, 0, 0, -1, 1, 2, -1, 0, 1, 2, -1, 2},
};

// Register codes of exg and tfr; nullptr for the codes that name nothing.
const char* const kRegisterPairNames[16] = {
    "d", "x", "y", "u", "s", "pc", nullptr, nullptr,
    "a", "b", "cc", "dp", nullptr, nullptr, nullptr, nullptr,
};

// Index registers of a postbyte, bits 5-6.
const char* const kIndexRegisters[4] = {"x", "y", "u", "s"};
// clang-format on

constexpr uint8_t kPostbyteLong = 0x80;      // bit 7: modes beyond the 5-bit offset
constexpr uint8_t kPostbyteIndirect = 0x10;  // bit 4 of a long-form postbyte
constexpr uint8_t kExtendedIndirect = 0x0F;  // low nibble of [n16]

bool IsExtendedIndirect(uint8_t postbyte) {
  return (postbyte & kPostbyteLong) && (postbyte & 0x0F) == kExtendedIndirect;
}

uint32_t ShortTarget(uint32_t operandAddress) {
  int displacement = static_cast<int8_t>(ReadImageByte(operandAddress));
  return (operandAddress + 1 + displacement) & 0xFFFF;
}

uint32_t LongTarget(uint32_t operandAddress) {
  return (operandAddress + 2 + FetchSignedWordBigEndian(operandAddress)) & 0xFFFF;
}

void AddLabel(uint32_t target, const OpcodeEntry& entry) {
  if (entry.flags & kCodeOperand)
    AddCodeLabel(target);
  else
    AddDataLabel(target);
}

// The indexed operand whose postbyte is at `operandAddress`: "-3,x", "[,y++]",
// "a,u", "[$1234]"; a pc-relative offset is followed by a comment naming the
// address that it reaches.
void FormatIndexed(uint32_t operandAddress, std::string& operand) {
  uint8_t postbyte = ReadImageByte(operandAddress);
  const char* reg = kIndexRegisters[(postbyte >> 5) & 3];
  if (!(postbyte & kPostbyteLong)) {
    int offset = (postbyte & 0x0F) - (postbyte & 0x10);
    operand = FormatText("%d,%s", offset, reg);
    return;
  }
  bool indirect = (postbyte & kPostbyteIndirect) != 0;
  int byteOffset = static_cast<int8_t>(ReadImageByte(operandAddress + 1));
  int wordOffset = FetchSignedWordBigEndian(operandAddress + 1);
  uint32_t effective = 0;
  bool pcRelative = false;
  if (indirect) operand = "[";
  switch (postbyte & 0x0F) {
    case 0x0: operand += FormatText(",%s+", reg); break;
    case 0x1: operand += FormatText(",%s++", reg); break;
    case 0x2: operand += FormatText(",-%s", reg); break;
    case 0x3: operand += FormatText(",--%s", reg); break;
    case 0x4: operand += FormatText(",%s", reg); break;
    case 0x5: operand += FormatText("b,%s", reg); break;
    case 0x6: operand += FormatText("a,%s", reg); break;
    case 0x8: operand += FormatText("%d,%s", byteOffset, reg); break;
    case 0x9: operand += FormatText("%d,%s", wordOffset, reg); break;
    case 0xB: operand += FormatText("d,%s", reg); break;
    case 0xC:
      operand += FormatText("%d,pc", byteOffset);
      effective = (operandAddress + 2 + byteOffset) & 0xFFFF;
      pcRelative = true;
      break;
    case 0xD:
      operand += FormatText("%d,pc", wordOffset);
      effective = (operandAddress + 3 + wordOffset) & 0xFFFF;
      pcRelative = true;
      break;
    case 0xF:
      FormatAddressOperand(operand, FetchWordBigEndian(operandAddress + 1), kSymbolType);
      break;
    default:   // invalid postbytes never reach here: fetch made them undefined
      break;
  }
  if (indirect) operand += "]";
  if (pcRelative) {
    operand.append(static_cast<size_t>(InfoTabCount(operand)), '\t');
    operand += ";(";
    FormatAddressOperand(operand, effective, kSymbolType);
    operand += ")";
  }
}

// Extra bytes of an indexed postbyte, or -1 when the postbyte is invalid.
int IndexPostbyteLength6809(uint8_t postbyte) {
  if (!(postbyte & kPostbyteLong)) return 0;
  return kIndexExtraBytes[(postbyte & kPostbyteIndirect) ? 1 : 0][postbyte & 0x0F];
}

// The registers of a push or pull postbyte, joined by ", ": pshs, pshu and
// pulu name them from bit 7 down (u or s as the other stack), puls from bit 0
// up, the order in which they leave the stack.
std::string FormatRegisterList6809(uint8_t postbyte, uint16_t kind) {
  static const char* const kSystemStack[8] = {"cc", "a", "b", "dp", "x", "y", "u", "pc"};
  static const char* const kUserStack[8] = {"cc", "a", "b", "dp", "x", "y", "s", "pc"};
  const char* const* names = (kind == kKindPshs || kind == kKindPuls) ? kSystemStack : kUserStack;
  std::string list;
  for (int i = 0; i < 8; ++i) {
    int bit = kind == kKindPuls ? i : 7 - i;
    if (!(postbyte & (1 << bit))) continue;
    if (!list.empty()) list += ", ";
    list += names[bit];
  }
  return list;
}

}  // namespace

uint32_t FetchOpcode6809(uint32_t address, OpcodeEntry& entry) {
  entry = kOpcodes6809[ReadImageByte(address)];
  uint32_t operandAddress = address + 1;
  if (KindOf(entry) == kKindPrefixPage2 || KindOf(entry) == kKindPrefixPage3) {
    const OpcodeEntry* page = KindOf(entry) == kKindPrefixPage2 ? kOpcodes6809Page2 : kOpcodes6809Page3;
    entry = page[ReadImageByte(address + 1)];
    operandAddress = address + 2;
  }
  if (KindOf(entry) == kKindIndexed) {
    int extra = IndexPostbyteLength6809(ReadImageByte(operandAddress));
    if (extra < 0)
      entry.flags = 0;
    else
      entry.length = static_cast<uint8_t>(entry.length + extra);
  } else if (KindOf(entry) == kKindRegisterPair) {
    uint8_t pair = ReadImageByte(operandAddress);
    if (!kRegisterPairNames[pair >> 4] || !kRegisterPairNames[pair & 0x0F]) entry.flags = 0;
  }
  return operandAddress;
}

void MakeLabels6809(uint32_t, uint32_t operandAddress, const OpcodeEntry& entry) {
  switch (KindOf(entry)) {
    case kKindRelative:
      AddCodeLabel(ShortTarget(operandAddress));
      break;
    case kKindLongRelative:
      AddCodeLabel(LongTarget(operandAddress));
      break;
    case kKindIndexed:
      if (IsExtendedIndirect(ReadImageByte(operandAddress)))
        AddDataLabel(FetchWordBigEndian(operandAddress + 1));
      break;
    case kKindAbsolute:
      AddLabel(FetchWordBigEndian(operandAddress), entry);
      break;
    case kKindDirect:
      AddLabel(ReadImageByte(operandAddress), entry);
      break;
    default:
      break;
  }
}

void FormatOperands6809(uint32_t, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text) {
  std::string& operand = text.operand;
  uint16_t kind = KindOf(entry);
  switch (kind) {
    case kKindImplied:
      if (entry.operandFormat) operand = entry.operandFormat;
      break;
    case kKindRelative:
      FormatAddressOperand(operand, ShortTarget(operandAddress), kSymbolType);
      break;
    case kKindLongRelative:
      FormatAddressOperand(operand, LongTarget(operandAddress), kSymbolType);
      break;
    case kKindAbsolute:
      FormatAddressOperand(operand, FetchWordBigEndian(operandAddress), kSymbolType);
      break;
    case kKindDirect:
      FormatAddressOperand(operand, ReadImageByte(operandAddress), kSymbolType);
      break;
    case kKindImmediate:
      operand = FormatText("#$%02X", ReadImageByte(operandAddress));
      break;
    case kKindImmediate16:
      operand = FormatText("#$%04X", FetchWordBigEndian(operandAddress));
      break;
    case kKindRegisterPair: {
      uint8_t pair = ReadImageByte(operandAddress);
      const char* from = kRegisterPairNames[pair >> 4];
      const char* to = kRegisterPairNames[pair & 0x0F];
      if (from && to) operand = FormatText("%s,%s", from, to);
      break;
    }
    case kKindPshu:
    case kKindPulu:
    case kKindPshs:
    case kKindPuls:
      operand = FormatRegisterList6809(ReadImageByte(operandAddress), kind);
      break;
    case kKindIndexed:
      FormatIndexed(operandAddress, operand);
      if (entry.flags & kCodeOperand) text.info = "index jump";
      break;
    default:
      break;
  }
}

void FollowBranches6809(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry) {
  if (!(entry.flags & kCodeOperand)) return;
  switch (KindOf(entry)) {
    case kKindRelative:
      PushCodeEntry(ShortTarget(operandAddress));
      break;
    case kKindLongRelative:
      PushCodeEntry(LongTarget(operandAddress));
      break;
    case kKindIndexed:
      PrintNote("Ignoring index branch opcode %02X at address %04X\n", ReadImageByte(address), address);
      break;
    case kKindAbsolute: {
      uint32_t target = FetchWordBigEndian(operandAddress);
      if (GetAddressClass(target) == kClassSkipped)
        PrintNote("Ignoring branch outside ROM to %04X at address %04X\n", target, address);
      else
        PushCodeEntry(target);
      break;
    }
    case kKindDirect:
      PushCodeEntry(ReadImageByte(operandAddress));
      break;
    default:
      break;
  }
}
