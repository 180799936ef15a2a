/*
 * Defines the one shared state object and puts its fields back to their start values between runs
 * in one process.
 */
#include "disassembler/state.h"

PeltoState Pelto;

void ResetPeltoState() {
  Pelto.assemblerOutput = false;
  Pelto.processor = ProcessorDescriptor{};
  Pelto.origin = kNoAddress;
  Pelto.codeEntry = kNoAddress;
  Pelto.threading = false;
  Pelto.inputName.clear();
  Pelto.inputLength = 0;
  Pelto.input = nullptr;
  Pelto.output = nullptr;
  Pelto.symbolFile = nullptr;
  Pelto.out = stdout;
  Pelto.err = stderr;
  Pelto.warningCount = 0;
  Pelto.image.fill(0);
  Pelto.classes.fill(0);
  Pelto.codeEntries.clear();
  // With these vectors empty, lookups find nothing and inserts are dropped until
  // `AllocateSymbolTables` runs.
  Pelto.symbols.clear();
  Pelto.firstSlot.clear();
  Pelto.valueCount.clear();
  Pelto.namePool.clear();
  Pelto.namePoolUsed = 0;
  Pelto.symbolCount = 0;
  Pelto.previousWasInstruction = false;
  Pelto.previousEndedFlow = false;
}
