// The symbol table and the symbol file of pelto.
//
// The table has 8,221 slots hashed by the byte-swapped address with linear
// probing; it holds at most 8,220 symbols, so every probe meets a free slot.
// Names live in a 40,000-character pool. Symbols are never removed, and
// several may share one value; the first inserted is the one used in
// operands.
//
// The symbol file is read twice: `ReadSymbolSettings` (org, cpu) before the
// origin is fixed and `ReadSymbolCommands` (everything else) after the image
// is loaded. Lines of any length are read whole; no value can make a class
// marking or a word read leave the 64 KB space.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum SymbolKind : uint8_t {
  kSymbolPlain = 0,         // `symbol` command, automatic data label
  kSymbolCode = 2,
  kSymbolIndirectData = 3,  // target of an indirect data pointer
  kSymbolByte = 4,
  kSymbolWord = 5,
  kSymbolString = 6,
};

constexpr uint8_t kSymbolType = 4;   // type of every symbol; 0 marks a free slot
constexpr int kAnySymbolType = 1;    // FindSymbol: matches every symbol

struct SymbolEntry {
  const char* name = nullptr;   // in the name pool
  uint32_t value = 0;
  uint32_t length = 0;          // bytes covered (byte, word and string kinds)
  uint8_t type = 0;
  uint8_t kind = 0;
};

void AllocateSymbolTables();
// Stores a copy of `entry` (its name copied into the pool). Values above $FFFF
// are dropped silently; a full table or pool is a warning.
void InsertSymbol(const SymbolEntry& entry);
const SymbolEntry* FindSymbol(uint32_t value, int type);
const SymbolEntry* FindCodeLabel(uint32_t value);
// Every symbol of `value` in probe order.
std::vector<const SymbolEntry*> SymbolsAt(uint32_t value);
// Every symbol, by value, each value's symbols in probe order.
std::vector<const SymbolEntry*> SymbolsInOrder();
void FreeSymbolTables();

// Label makers of the processor modules.
void AddCodeLabel(uint32_t address);
void AddDataLabel(uint32_t address);
void AddIndirectCodeLabel(uint32_t pointer);
void AddIndirectDataLabel(uint32_t pointer);

// A number in C notation: decimal, hex after 0x, octal after a leading 0,
// optional sign; stops at the first character that does not belong. False
// only when no digit can be read.
bool ParseNumber(const std::string& text, int64_t& value);

// Splits a symbol-file line (comment removed, trimmed) into at most 20 fields.
std::vector<std::string> SplitSymbolLine(const std::string& line);

void ReadSymbolSettings(FILE* file);
void ReadSymbolCommands(FILE* file);
