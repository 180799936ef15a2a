// The routines of every processor module, one file per module in this folder.
// A module plugs in by its file and its row(s) in the processor table.
#pragma once

#include "disassembler/processor.h"

// 2650.cpp
uint32_t FetchOpcode2650(uint32_t address, OpcodeEntry& entry);
// The routines have the same parameter lists from one module to the next. `entry` is an output of
// the fetch routine and read-only in the other three, so a fetch for the same address has to come
// first.
void MakeLabels2650(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
void FormatOperands2650(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text);
void FollowBranches2650(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);

// 6502.cpp
uint32_t FetchOpcode6502(uint32_t address, OpcodeEntry& entry);
void MakeLabels6502(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
void FormatOperands6502(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text);
void FollowBranches6502(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);

// 6800.cpp: rows 6800, 6802, 6808 (6800 table) and 6801, 6803 (6801 table)
uint32_t FetchOpcode6800(uint32_t address, OpcodeEntry& entry);
// Only the fetch routine is separate for the 6801. The three declarations below serve both tables,
// so a change to one of them affects all five processors.
uint32_t FetchOpcode6801(uint32_t address, OpcodeEntry& entry);
void MakeLabels6800(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
void FormatOperands6800(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text);
void FollowBranches6800(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);

// 6809.cpp
uint32_t FetchOpcode6809(uint32_t address, OpcodeEntry& entry);
void MakeLabels6809(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
void FormatOperands6809(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text);
void FollowBranches6809(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);

// 8048.cpp
uint32_t FetchOpcode8048(uint32_t address, OpcodeEntry& entry);
void MakeLabels8048(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
void FormatOperands8048(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text);
void FollowBranches8048(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);

// 8080.cpp: rows 8080 (8080 table) and 8085 (8085 table)
uint32_t FetchOpcode8080(uint32_t address, OpcodeEntry& entry);
// Fetches from the 8085 table; the next three routines are shared with the 8080 and depend only on
// the row they are given.
uint32_t FetchOpcode8085(uint32_t address, OpcodeEntry& entry);
// The definitions of this routine and the two below leave `operandAddress` unused and work out the
// operand's place as `address` + 1, so `address` must be that of the opcode.
void MakeLabels8080(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
// Adds to `text` only what the instruction calls for, so the caller should pass it in a fresh
// state for each instruction.
void FormatOperands8080(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                        OperandText& text);
void FollowBranches8080(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);

// z80.cpp
uint32_t FetchOpcodeZ80(uint32_t address, OpcodeEntry& entry);
// The Z80 has a full set of its own and shares no routine with the 8080 module, so a change there
// does not carry over.
void MakeLabelsZ80(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
void FormatOperandsZ80(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry,
                       OperandText& text);
void FollowBranchesZ80(uint32_t address, uint32_t operandAddress, const OpcodeEntry& entry);
