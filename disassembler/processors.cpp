// The processor table: the twelve names pelto accepts, in the order of the -l
// list and of the search by name. Several rows share one module. A row whose
// routines are nullptr (a module not built) is refused by SelectProcessor.
#include <strings.h>

#include "disassembler/cpus/modules.h"
#include "disassembler/processor.h"
#include "disassembler/state.h"

// The 6800 and 6801 rows differ only in their fetch routine, as do 8080 and 8085; a change to a
// shared routine reaches every row that names it. The values follow the field order of
// ProcessorDescriptor. A missing row would be zero-filled, and its null name would reach
// strcasecmp.
const ProcessorDescriptor ProcessorTable[kProcessorCount] = {
    {"2650", "Signetics", "2650", 1, FetchOpcode2650, MakeLabels2650, FormatOperands2650,
     FollowBranches2650},
    {"6502", "MOS Technology", "6502", 0, FetchOpcode6502, MakeLabels6502, FormatOperands6502,
     FollowBranches6502},
    {"6800", "Motorola", "6800/6802/6808", 1, FetchOpcode6800, MakeLabels6800, FormatOperands6800,
     FollowBranches6800},
    {"6801", "Motorola", "6801/6803", 1, FetchOpcode6801, MakeLabels6800, FormatOperands6800,
     FollowBranches6800},
    {"6802", "Motorola", "6800/6802/6808", 1, FetchOpcode6800, MakeLabels6800, FormatOperands6800,
     FollowBranches6800},
    {"6803", "Motorola", "6801/6803", 1, FetchOpcode6801, MakeLabels6800, FormatOperands6800,
     FollowBranches6800},
    {"6808", "Motorola", "6800/6802/6808", 1, FetchOpcode6800, MakeLabels6800, FormatOperands6800,
     FollowBranches6800},
    {"6809", "Motorola", "6809", 1, FetchOpcode6809, MakeLabels6809, FormatOperands6809,
     FollowBranches6809},
    {"8048", "Intel", "MCS-48", 0, FetchOpcode8048, MakeLabels8048, FormatOperands8048,
     FollowBranches8048},
    {"8080", "Intel", "8080", 0, FetchOpcode8080, MakeLabels8080, FormatOperands8080,
     FollowBranches8080},
    {"8085", "Intel", "8085", 0, FetchOpcode8085, MakeLabels8080, FormatOperands8080,
     FollowBranches8080},
    {"Z80", "Zilog", "Z80", 0, FetchOpcodeZ80, MakeLabelsZ80, FormatOperandsZ80, FollowBranchesZ80},
};

SelectResult SelectProcessor(const char* name) {
  for (const ProcessorDescriptor& row : ProcessorTable) {
    if (strcasecmp(row.name, name) != 0) continue;
    // All four routines are required because threading and both passes call them without a null
    // test.
    if (!row.fetch || !row.makeLabels || !row.formatOperands || !row.followBranches)
      return SelectResult::NotBuilt;
    // The row is copied, so the table stays constant. Threading and the passes read this copy, so
    // a processor must be chosen before they run.
    Pelto.processor = row;
    return SelectResult::Selected;
  }
  return SelectResult::Unknown;
}

// The reference is to the run's copy, not to a table row, so a later successful selection shows
// through it.
const ProcessorDescriptor& CurrentProcessor() { return Pelto.processor; }
