// Short loops of the running program, and runs of steps over them (internal
// to the interpreter, execute.cpp).
//
// A loop is a straight run of instructions closed by a direct branch back to
// its first one, as the interpreter meets it. While a run of steps stays in
// one, the instructions it runs and their costs repeat. So how many of them
// the remaining steps run, and the cycle accumulator those steps leave, follow
// from the accumulator, the last cost, the budget, the step count and where
// in the loop the run starts: `TimeLoop` works that out with the same float
// arithmetic as the steps themselves and keeps the answer by those values, so
// a run that starts the same way again (each frame of a program that waits)
// takes it from there.
//
// The instructions then run one after the other, except where whole
// iterations can be skipped (see `Loop::skips`): when an iteration leaves the
// registers as it found them, but for counters that only step, the iterations
// in between are done by stepping the counters.
#pragma once

#include <array>
#include <cstdint>

namespace cpu_core {

constexpr int kLoopMaxInstructions = 8;
constexpr int kLoopMaxBytes = 24;
// Steps timed at once over a loop whose iterations are never skipped.
constexpr int kLoopTimedSteps = 64;

struct LoopStep {
  int address;   // where the instruction sits
  int cost;      // its cycles, indirection included
  int opcode;
};

// A register that an iteration only steps: an ADDI or SUBI that nothing else
// in the loop reads or writes, whose flags are overwritten before anything
// reads them, or the closing BIRR or BDRR.
struct LoopCounter {
  int field;   // register field 0-3, in the bank RS selects
  int step;    // added each iteration, modulo 256
  int exit;    // +1: the closing BIRR leaves when it reaches 0; -1: the closing BDRR; 0: none
};

// What an iteration carries over to the next, at the loop's first instruction.
struct LoopCarried {
  int PSU, PSL, Page, FlagOut;
  std::array<int, 8> R;
};

struct Loop {
  uint32_t serial = 0;      // unique per analysis; 0: empty slot
  int head = -1;            // the first instruction, the branch's target
  int branch = -1;          // the closing branch
  bool runs = false;        // false: looked at, and not a loop of this kind
  int count = 0;            // instructions, the branch included
  int maxCost = 0;          // the dearest instruction's cycles
  LoopStep steps[kLoopMaxInstructions] = {};
  int8_t phaseAt[kLoopMaxBytes] = {};   // by offset from `head`: the instruction there, or -1
  uint64_t code[3] = {};    // the loop's bytes from `head`, for checking
  uint64_t mask[3] = {};    // which bytes of `code` belong to it

  // Iterations may be skipped: nothing in the loop stores, logs, sets the
  // Flag output, writes PSL or clears the collision register by reading it,
  // so registers are all an iteration depends on.
  bool skips = false;
  bool readsMemory = false;   // some instruction reads console memory
  bool needsNoCarry = false;  // an ADDI or SUBI counter: skipped only with WC clear
  int counterCount = 0;
  LoopCounter counters[kLoopMaxInstructions] = {};
  unsigned carriedFields = 0; // register fields read before written, counters left out
  int carriedPsl = 0xFF;      // PSL bits read before written, or never written
  // A carried state known to repeat (kept only for loops that read no
  // memory, whose iterations depend on the registers alone).
  bool repeats = false;
  LoopCarried repeating = {};
};

// The loop that the branch at `branch` closes back to `head`, or null when it
// is none the interpreter runs fast (its body branches, or it is long, or it
// sits in writable memory, where its own stores could change it).
Loop* FindLoop(int head, int branch);

// The loop found last, with `phase` set to the instruction at `iar`, when
// `iar` is one of its instructions and its bytes are unchanged; else null.
Loop* LoopAt(int iar, int& phase);

struct LoopTiming {
  int instructions;     // instructions the steps run
  uint32_t accumulator; // the accumulator's bits after the steps
  int last;             // the cost of the last instruction run (or `last` as given)
};

// `steps` steps at `budget` from an accumulator with bits `accumulator` and a
// last cost `last` (0-255), running the loop's instructions from `phase`.
// (The answer comes back through `timing`: a returned record of this shape
// is built on the stack and read back, which stalls.)
void TimeLoop(const Loop& loop, int phase, uint32_t accumulator, int last, float budget, int steps,
              LoopTiming& timing);

// Steps that run the loop's first `instructions` instructions from `phase`,
// the step that runs the last of them included (0 when none); updates
// `accumulator` and `last` as those steps do.
int StepsForInstructions(const Loop& loop, int phase, int instructions, float& accumulator,
                         float& last, float budget);

// Forgets every loop and timing (tests; a new program needs no call).
void ForgetLoops();

}  // namespace cpu_core
