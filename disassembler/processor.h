// Processor module interface of pelto. A module is one file under cpus/:
// 256-entry tables of `OpcodeEntry` rows (one row per opcode) and the four
// routines of a `ProcessorDescriptor`. The processor table (processors.cpp)
// binds the routines to the names that -c and the symbol file accept.
//
// The rest of the program reaches a module only through the chosen
// descriptor: threading calls fetch then followBranches, the label pass fetch
// then makeLabels, the output pass fetch then formatOperands, each time with
// the operand address that fetch returned.
//
// Addresses are 32-bit and may run past $FFFF (address + length, a target
// computed from an operand). Every service below reads such an address as a
// skipped byte of value 0 and ignores writes to it, so a module never needs a
// range check of its own to stay inside the 64 KB image.
#pragma once

#include <cstdint>
#include <string>

#include "disassembler/image.h"
#include "disassembler/output.h"
#include "disassembler/report.h"
#include "disassembler/symbols.h"

// Operand kinds: the low byte of OpcodeEntry::flags. A kind keeps its number
// in every table that uses it.
enum OperandKind : uint16_t {
  kKindNone = 0,               // with flags 0: undefined opcode
  kKindImplied = 1,            // no operand bytes; the format, if any, is fixed text
  kKindRelative = 2,           // 8-bit signed displacement (7-bit on the 2650)
  kKindIndexed = 3,            // 2650 absolute data; 6800/6809 indexed; Z80 (ix+d)
  kKindAbsolute = 4,           // 16-bit address
  kKindDirect = 5,             // 8-bit direct / zero-page address
  kKindImmediate = 6,          // 8-bit immediate
  kKindImmediate16 = 7,        // 16-bit immediate
  kKindPrefixPage2 = 8,        // 6809 $10
  kKindPrefixPage3 = 9,        // 6809 $11
  kKindRegisterPair = 10,      // 6809 tfr, exg
  kKindLongRelative = 11,      // 16-bit signed displacement (6809)
  kKindPshu = 12,              // 6809 register lists
  kKindPulu = 13,
  kKindPshs = 14,
  kKindPuls = 15,
  kKindPort = 16,              // 8-bit port number
  kKindDataAddress = 17,       // 16-bit data address inside the operand format
  kKindPrefixCB = 18,          // Z80 prefixes
  kKindPrefixED = 19,
  kKindPrefixDD = 20,
  kKindPrefixFD = 21,
  kKindIndexImmediate = 22,    // Z80 (ix+d),n
  kKindRestart = 23,           // fixed operand text, code flag set
  kKindZeroPageIndirectX = 24, // 6502 (zp,x)
  kKindZeroPageIndirectY = 25, // 6502 (zp),y
  kKindZeroPageX = 26,
  kKindZeroPageY = 27,
  kKindAbsoluteX = 28,
  kKindAbsoluteY = 29,
  kKindIndirect = 30,          // 6502 jmp (abs)
  kKindPageJump = 48,          // 8048 jump within the page
  kKindLongJump = 49,          // 8048 11-bit jmp / call
  kKindBranch2650 = 56,        // 2650 15-bit branch address with indirect bit
};

constexpr uint16_t kKindMask = 0x00FF;
constexpr uint16_t kFlowEnds = 0x0100;    // execution never falls through
constexpr uint16_t kCodeOperand = 0x0200; // the operand is a code address

struct OpcodeEntry {
  const char* mnemonic;       // lower case; "???" for undefined rows
  const char* operandFormat;  // fixed text or "%s" slots; nullptr for none
  uint16_t flags;             // kind | kFlowEnds | kCodeOperand; 0 = undefined
  uint8_t length;             // bytes, prefixes and operands included
};

inline uint16_t KindOf(const OpcodeEntry& entry) { return entry.flags & kKindMask; }

// What formatOperands fills for one output line.
struct OperandText {
  std::string mnemonic;          // preset to the entry's mnemonic; may be replaced
  std::string operand;           // starts empty
  const char* info = nullptr;    // constant comment text ("indirect jump"), or none
};

// fetch: copies the row for the instruction at `address` into `entry` (it may
// adjust the copy: add a variable length, or clear flags to 0 when the bytes
// make the instruction invalid) and returns the operand address, the first
// byte after the opcode and any prefix. Never changes the tables.
using FetchRoutine = uint32_t (*)(uint32_t address, OpcodeEntry& entry);
// makeLabels: label pass; creates labels through AddCodeLabel, AddDataLabel,
// AddIndirectCodeLabel and AddIndirectDataLabel.
using MakeLabelsRoutine = void (*)(uint32_t address, uint32_t operandAddress,
                                   const OpcodeEntry& entry);
// formatOperands: output pass; never called for undefined entries.
using FormatOperandsRoutine = void (*)(uint32_t address, uint32_t operandAddress,
                                       const OpcodeEntry& entry, OperandText& text);
// followBranches: threading, after the instruction's bytes became code;
// pushes targets with PushCodeEntry or writes a note with PrintNote.
using FollowBranchesRoutine = void (*)(uint32_t address, uint32_t operandAddress,
                                       const OpcodeEntry& entry);

struct ProcessorDescriptor {
  const char* name;           // accepted by -c and the symbol file's cpu line
  const char* manufacturer;
  const char* family;
  int bigEndian;              // 1: words stored high byte first
  FetchRoutine fetch;         // nullptr: no processor, or module not built
  MakeLabelsRoutine makeLabels;
  FormatOperandsRoutine formatOperands;
  FollowBranchesRoutine followBranches;
};

constexpr int kProcessorCount = 12;
extern const ProcessorDescriptor ProcessorTable[kProcessorCount];

enum class SelectResult { Selected, Unknown, NotBuilt };

// Chooses the first row whose name matches without regard to case and copies
// it into the run's current processor. Unknown names and rows whose module is
// not built leave the current processor unchanged.
SelectResult SelectProcessor(const char* name);

// The chosen processor (empty until SelectProcessor succeeds).
const ProcessorDescriptor& CurrentProcessor();
