// The global state of pelto, gathered in `PeltoState` with one instance
// `Pelto`: the run settings, the 64 KB memory image with one address class
// per address, the code-entry stack, the symbol table with its name pool and
// the output writer's separator state. `ResetPeltoState` gives the start
// state of a run (image zero, every address skipped, no symbols).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "disassembler/processor.h"

constexpr uint32_t kAddressSpace = 0x10000;
constexpr uint32_t kNoAddress = 0xFFFF;       // origin or entry not given
constexpr int kSymbolSlots = 8221;
constexpr int kMaxSymbols = kSymbolSlots - 1; // one slot always stays free
constexpr size_t kNamePoolSize = 40000;
constexpr size_t kMaxCodeEntries = 999;
constexpr int kMaxWarnings = 10;

struct PeltoState {
  // Run settings.
  bool assemblerOutput = false;
  ProcessorDescriptor processor{};
  uint32_t origin = kNoAddress;
  uint32_t codeEntry = kNoAddress;
  bool threading = false;
  std::string inputName;             // as typed on the command line
  uint32_t inputLength = 0;
  FILE* input = nullptr;
  FILE* output = nullptr;
  FILE* symbolFile = nullptr;
  FILE* out = nullptr;               // the run's standard output
  FILE* err = nullptr;               // the run's standard error
  int warningCount = 0;

  // Memory image, address classes and pending entry points.
  std::array<uint8_t, kAddressSpace> image{};
  std::array<uint8_t, kAddressSpace> classes{};
  std::vector<uint32_t> codeEntries;

  // Symbol table: kSymbolSlots slots once allocated; names in the pool.
  std::vector<SymbolEntry> symbols;
  std::vector<int16_t> firstSlot;    // per address: slot of its first symbol, or -1
  std::vector<uint16_t> valueCount;  // per address: number of its symbols
  std::vector<char> namePool;
  size_t namePoolUsed = 0;
  int symbolCount = 0;

  // Separator state of the output pass.
  bool previousWasInstruction = false;
  bool previousEndedFlow = false;
};

extern PeltoState Pelto;

// Start state of a run; streams are forgotten, not closed.
void ResetPeltoState();
