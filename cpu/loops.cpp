// Loops of the running program and the timing of steps over them; see loops.h.
#include "cpu/loops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "cpu/cpu.h"

namespace cpu_core {

namespace {

constexpr int kLoopSlots = 64;
constexpr int kTimingSlots = 4096;
constexpr int kMaxMemoSteps = 0xFFFF;

// Bytes of the instruction with opcode `op`.
constexpr int InstructionLength(int op) {
  if ((op & 0x10) == 0) {
    switch ((op >> 2) & 3) {
      case 0: return 1;
      case 3: return 3;
      default: return 2;
    }
  }
  if ((op & 0x08) != 0) return (op == 0x9B || op == 0xBB || (op & 0x04) == 0) ? 2 : 3;  // branches
  switch (op) {
    case 0x74: case 0x75: case 0x76: case 0x77:  // CPSU CPSL PPSU PPSL
    case 0xB4: case 0xB5:                        // TPSU TPSL
      return 2;
    default: break;
  }
  const int low = op & 0x0F;
  const int row = op & 0xF0;
  if (low >= 4 && low < 8 && (row == 0xF0 || row == 0x50 || row == 0xD0)) return 2;  // TMI REDE WRTE
  return 1;
}

// Opcodes that move IAR other than on to the next instruction.
constexpr bool Transfers(int op) {
  if ((op & 0x10) == 0) return false;
  if ((op & 0x08) != 0) return true;                       // branches, calls, ZBRR, BXA ...
  return (op & 0xEC) == 0x04 && (op & 0x10) != 0;          // RETC $14-$17, RETE $34-$37
}

// The branches that may close a loop: the condition and register tested
// ones that do not call, with a fixed target.
constexpr bool ClosesLoop(int op) {
  if ((op & 0x18) != 0x18) return false;
  if (op == 0x9B || op == 0x9F) return false;              // ZBRR, BXA
  switch (op & 0xF0) {
    case 0x10: case 0x50: case 0x90: case 0xD0: case 0xF0: return true;
    default: return false;                                 // calls
  }
}

constexpr int kArithmeticFlags = kPslCC | kPslC | kPslIDC | kPslOVF;

// What an instruction reads and writes of the registers, as far as skipping
// iterations goes: register fields (bit n, in the bank RS selects), PSL bits
// and console memory. `allowed` is false for what rules skipping out.
struct Footprint {
  bool allowed = true;
  unsigned reads = 0, writes = 0;
  int flagReads = 0, flagWrites = 0;
  bool memory = false;
};

// `b1` is the byte after the opcode, `b2` the one after that.
Footprint FootprintOf(int op, int b1, int b2) {
  Footprint f;
  const int n = op & 3;
  const unsigned field = 1u << n;
  if ((op & 0x10) == 0) {
    const int cls = op >> 5;
    const int mode = (op >> 2) & 3;
    if (cls == 6) {                      // stores, and $C4-$C7, which log
      if (mode != 0) f.allowed = false;
      if (mode == 0 && n != 0) {         // STRZ
        f.reads = 1;
        f.writes = field;
        f.flagWrites = kPslCC;
      }
      return f;
    }
    const bool load = cls == 0;
    const bool compare = cls == 7;
    const bool arithmetic = cls == 4 || cls == 5;
    f.flagWrites = arithmetic ? kArithmeticFlags : kPslCC;
    f.flagReads = arithmetic ? kPslC : 0;   // with carry
    unsigned destination = field;
    if (mode == 0) {
      destination = 1;
      f.reads |= field;
    } else if (mode == 3 && (b1 & 0x60) != 0) {   // indexed: R0 takes the result
      destination = 1;
      f.reads |= field;
      if ((b1 & 0x60) != 0x60) f.writes |= field;
    }
    if (mode == 3 && (b1 & 0x60) == 0) {
      // A plain absolute read of the collision register clears it; an
      // indirect one may be such a read.
      if ((b1 & 0x80) != 0 || ((b1 & 0x1F) * 256 + b2) == console::kSpriteCharacterCollisions)
        f.allowed = false;
    }
    f.memory = mode >= 2;
    if (!load) f.reads |= destination;
    if (!compare) f.writes |= destination;
    return f;
  }
  const int row = op & 0xF0;
  const int low = op & 0x0F;
  if ((op & 0x08) != 0) {                // the closing branch
    switch (row) {
      case 0x10: case 0x90: if (n != 3) f.flagReads = kPslCC; break;
      case 0x50: f.reads = field; break;
      case 0xD0: case 0xF0: f.reads = field; f.writes = field; break;
      default: f.allowed = false; break;
    }
    return f;
  }
  if (op == 0x13) {                      // SPSL
    f.writes = 1;
    f.flagReads = 0xFF;
  } else if (op == 0xB4) {               // TPSU
    f.flagWrites = kPslCC;
  } else if (op == 0xB5) {               // TPSL
    f.flagReads = 0xFF;
    f.flagWrites = kPslCC;
  } else if (row == 0xF0 && low >= 4) {  // TMI
    f.reads = field;
    f.flagWrites = kPslCC;
  } else if ((row == 0x50 || row == 0xD0) && low < 4) {   // RRR, RRL
    f.reads = field;
    f.writes = field;
    f.flagReads = kPslC | kPslOVF;
    f.flagWrites = kArithmeticFlags;
  } else if (row == 0x90 && low >= 4) {  // DAR
    f.reads = field;
    f.writes = field;
    f.flagReads = kPslC | kPslIDC;
    f.flagWrites = kPslCC;
  } else if ((row == 0x30 && low < 4) || (row == 0x50 && low >= 4)) {   // REDC, REDE
    f.writes = field;
    f.flagWrites = kPslCC;
  } else if (op == 0x90 || op == 0x91 || ((row == 0xB0 || row == 0xF0) && low < 4) ||
             (row == 0xD0 && low >= 4)) {   // quiet undefined, WRTC, WRTD, WRTE
  } else {
    // Undefined opcodes that log, the Flag setters, the PSL writers, and
    // REDD, which the early core runs as no operation.
    f.allowed = false;
  }
  return f;
}

// Decides whether the loop's iterations may be skipped, and how.
void AnalyseSkipping(Loop& loop) {
  Footprint f[kLoopMaxInstructions];
  for (int k = 0; k < loop.count; ++k) {
    const int a = loop.steps[k].address;
    f[k] = FootprintOf(loop.steps[k].opcode, ConsoleMemory[a + 1], ConsoleMemory[a + 2]);
    if (!f[k].allowed) return;
    loop.readsMemory = loop.readsMemory || f[k].memory;
  }
  // Counters.
  bool counter[kLoopMaxInstructions] = {};
  for (int k = 0; k < loop.count; ++k) {
    const int op = loop.steps[k].opcode;
    const bool addSub = (op & 0xFC) == 0x84 || (op & 0xFC) == 0xA4;   // ADDI, SUBI
    const bool closing = k == loop.count - 1 && ((op & 0xF8) == 0xD8 || (op & 0xF8) == 0xF8);
    if (!addSub && !closing) continue;
    const unsigned field = 1u << (op & 3);
    bool alone = true;
    for (int j = 0; j < loop.count; ++j)
      if (j != k && ((f[j].reads | f[j].writes) & field) != 0) alone = false;
    if (!alone) continue;
    if (addSub) {
      // Its flags are overwritten before anything reads them, round the loop.
      int pending = kArithmeticFlags;
      for (int j = (k + 1) % loop.count; j != k && pending != 0; j = (j + 1) % loop.count) {
        if ((f[j].flagReads & pending) != 0) alone = false;
        pending &= ~f[j].flagWrites;
      }
      if (!alone) continue;
      const int v = ConsoleMemory[loop.steps[k].address + 1];
      loop.counters[loop.counterCount++] = {op & 3, (op & 0xE0) == 0x80 ? v : -v, 0};
      loop.needsNoCarry = true;
    } else {
      loop.counters[loop.counterCount++] = {op & 3, (op & 0xF0) == 0xD0 ? 1 : -1,
                                            (op & 0xF0) == 0xD0 ? 1 : -1};
    }
    counter[k] = true;
  }
  // What an iteration carries: read before written, from the loop's start.
  unsigned written = 0;
  int flagsWritten = 0;
  int flagsCarried = 0;
  for (int k = 0; k < loop.count; ++k) {
    if (!counter[k]) {
      loop.carriedFields |= f[k].reads & ~written;
      flagsCarried |= f[k].flagReads & ~flagsWritten;
    }
    written |= f[k].writes;
    flagsWritten |= f[k].flagWrites;
  }
  for (int c = 0; c < loop.counterCount; ++c) loop.carriedFields &= ~(1u << loop.counters[c].field);
  loop.carriedPsl = 0xFF & ~(flagsWritten & ~flagsCarried);
  loop.skips = true;
}

struct LoopSlots {
  std::array<Loop, kLoopSlots> slot{};
  uint32_t serial = 0;
  int last = -1;      // the slot found last
};
LoopSlots loops;

struct TimingEntry {
  uint32_t serial = 0;
  uint32_t accumulator = 0;
  uint32_t budget = 0;
  uint16_t steps = 0;
  uint8_t phase = 0;
  uint8_t last = 0;
  uint32_t accumulatorOut = 0;
  uint16_t instructions = 0;
  uint8_t lastOut = 0;
  uint16_t next = 0;   // the entry looked up after this one, last time
};
std::array<TimingEntry, kTimingSlots> timings{};
uint16_t lastTiming = 0;   // the entry looked up last

bool Holds(const TimingEntry& e, uint32_t serial, uint32_t accumulator, uint32_t budget,
           int steps, int phase, int last) {
  return e.serial == serial && e.accumulator == accumulator && e.budget == budget &&
         e.steps == steps && e.phase == phase && e.last == last;
}

void ReadCode(int head, uint64_t (&words)[3]) {
  std::memcpy(words, ConsoleMemory + head, sizeof words);
}

[[gnu::always_inline]] inline bool CodeUnchanged(const Loop& loop) {
  uint64_t words[3];
  ReadCode(loop.head, words);
  return ((words[0] ^ loop.code[0]) & loop.mask[0]) == 0 &&
         ((words[1] ^ loop.code[1]) & loop.mask[1]) == 0 &&
         ((words[2] ^ loop.code[2]) & loop.mask[2]) == 0;
}

int Cost(int address) {
  const int op = ConsoleMemory[address];
  int cost = CycleTable[static_cast<size_t>(op)];
  if ((op & 0x08) != 0 && (ConsoleMemory[address + 1] & 0x80) != 0) cost += 6;
  return cost;
}

// Looks at the bytes from `head` to the branch at `branch` and fills `loop`.
void Analyse(Loop& loop, int head, int branch) {
  loop = Loop{};
  loop.serial = ++loops.serial;
  if (loop.serial == 0) loop.serial = ++loops.serial;   // 0 marks an empty slot
  loop.head = head;
  loop.branch = branch;
  if (head < 0 || branch < head || branch - head > kLoopMaxBytes - 3) return;
  const int op = ConsoleMemory[branch];
  if (!ClosesLoop(op) || (ConsoleMemory[branch + 1] & 0x80) != 0) return;   // indirect
  const int end = branch + InstructionLength(op);
  if (end > console::kAddressMask + 1) return;
  // Stores may change code in writable memory while the loop runs.
  if (end > console::kWritableFirst && head <= console::kWritableLast) return;
  int count = 0;
  int at = head;
  for (; at < branch && count < kLoopMaxInstructions - 1; ++count) {
    const int body = ConsoleMemory[at];
    if (Transfers(body)) return;
    loop.steps[count] = {at, Cost(at), body};
    at += InstructionLength(body);
  }
  if (at != branch) return;
  loop.steps[count++] = {branch, Cost(branch), op};
  loop.count = count;
  for (int k = 0; k < count; ++k) loop.maxCost = std::max(loop.maxCost, loop.steps[k].cost);
  std::fill(std::begin(loop.phaseAt), std::end(loop.phaseAt), int8_t{-1});
  for (int k = 0; k < count; ++k) loop.phaseAt[loop.steps[k].address - head] = static_cast<int8_t>(k);
  ReadCode(head, loop.code);
  const int bytes = end - head;
  for (int i = 0; i < bytes; ++i) loop.mask[i / 8] |= uint64_t{0xFF} << (8 * (i % 8));
  for (int i = 0; i < 3; ++i) loop.code[i] &= loop.mask[i];
  loop.runs = true;
  AnalyseSkipping(loop);
}

size_t LoopSlot(int head, int branch) {
  return (static_cast<uint32_t>(head) * 0x9E3779B1u ^ static_cast<uint32_t>(branch) * 0x85EBCA77u) >>
         26;
}

}  // namespace


Loop* FindLoop(int head, int branch) {
  const size_t index = LoopSlot(head, branch);
  Loop& loop = loops.slot[index];
  if (loop.serial == 0 || loop.head != head || loop.branch != branch ||
      (loop.runs && !CodeUnchanged(loop))) {
    Analyse(loop, head, branch);
  }
  if (!loop.runs) return nullptr;
  loops.last = static_cast<int>(index);
  return &loop;
}

Loop* LoopAt(int iar, int& phase) {
  if (loops.last < 0) return nullptr;
  Loop& loop = loops.slot[static_cast<size_t>(loops.last)];
  const unsigned offset = static_cast<unsigned>(iar - loop.head);
  if (!loop.runs || offset >= static_cast<unsigned>(kLoopMaxBytes) || loop.phaseAt[offset] < 0 ||
      !CodeUnchanged(loop))
    return nullptr;
  phase = loop.phaseAt[offset];
  return &loop;
}

// One step of the interpreter's cycle arithmetic on the loop's instruction at
// `at`: true when the granted budget covers the last cost and the instruction
// runs (its cost becomes `last`, `at` moves on).
static inline bool TimedStep(const Loop& loop, int& at, float& accumulator, float& last, float budget) {
  const float granted = accumulator + budget;
  if (granted < last) {
    accumulator = granted;
    return false;
  }
  const int cycles = loop.steps[at].cost;
  accumulator = granted - static_cast<float>(cycles);
  last = static_cast<float>(cycles);
  if (++at == loop.count) at = 0;
  return true;
}

void TimeLoop(const Loop& loop, int phase, uint32_t accumulator, int last, float budget, int steps,
              LoopTiming& timing) {
  const uint32_t budgetBits = std::bit_cast<uint32_t>(budget);
  TimingEntry* entry = nullptr;
  if (steps <= kMaxMemoSteps) {
    // Runs of steps come in the same order frame after frame: the entry that
    // followed the last one the time before is looked at first, and is
    // fetched ahead for the next time.
    entry = &timings[timings[lastTiming].next];
    if (!Holds(*entry, loop.serial, accumulator, budgetBits, steps, phase, last)) {
      uint64_t h = (uint64_t{loop.serial} << 32 | accumulator) * 0x9E3779B97F4A7C15ull;
      h ^= (uint64_t{budgetBits} << 32 | static_cast<uint32_t>(steps) << 16 |
            static_cast<uint32_t>(phase) << 8 | static_cast<uint32_t>(last)) *
           0xC2B2AE3D27D4EB4Full;
      entry = &timings[static_cast<size_t>(h >> 52)];
    }
    const auto index = static_cast<uint16_t>(entry - timings.data());
    timings[lastTiming].next = index;
    lastTiming = index;
    __builtin_prefetch(&timings[entry->next]);
    if (Holds(*entry, loop.serial, accumulator, budgetBits, steps, phase, last)) {
      timing.instructions = entry->instructions;
      timing.accumulator = entry->accumulatorOut;
      timing.last = entry->lastOut;
      return;
    }
  }
  // The steps' own arithmetic, as the interpreter does it.
  float a = std::bit_cast<float>(accumulator);
  float l = static_cast<float>(last);
  int lastOut = last;
  int instructions = 0;
  int at = phase;
  for (int i = 0; i < steps; ++i) {
    if (!TimedStep(loop, at, a, l, budget)) continue;
    lastOut = static_cast<int>(l);
    ++instructions;
  }
  timing.instructions = instructions;
  timing.accumulator = std::bit_cast<uint32_t>(a);
  timing.last = lastOut;
  if (entry != nullptr) {
    *entry = {loop.serial, accumulator, budgetBits, static_cast<uint16_t>(steps),
              static_cast<uint8_t>(phase), static_cast<uint8_t>(last), timing.accumulator,
              static_cast<uint16_t>(instructions), static_cast<uint8_t>(lastOut), entry->next};
  }
}

int StepsForInstructions(const Loop& loop, int phase, int instructions, float& accumulator,
                         float& last, float budget) {
  int steps = 0;
  int at = phase;
  for (int done = 0; done < instructions; ++steps)
    if (TimedStep(loop, at, accumulator, last, budget)) ++done;
  return steps;
}

void ForgetLoops() {
  loops = LoopSlots{};
  timings.fill(TimingEntry{});
  lastTiming = 0;
}

}  // namespace cpu_core
