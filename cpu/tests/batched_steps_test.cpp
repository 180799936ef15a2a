// Batched steps (StepCpuTimes, StepCpuUntil), which run loops by their own
// shortcuts, against the same steps as single StepCpu calls: registers, the
// cycle accumulator, memory and the log must come out the same. The programs
// are loops of random instructions, generated from a fixed seed.
#include <bit>
#include <random>

#include "cpu_harness.h"

namespace cpu_test {
namespace {

struct Machine {
  CpuState cpu;
  std::vector<uint8_t> memory;
  std::vector<std::string> log;

  static Machine Now() {
    return {Cpu, {ConsoleMemory, ConsoleMemory + console::kMemorySize},
            {LogLines.Lines.begin(), LogLines.Lines.begin() + LogLines.Count}};
  }
  void Restore() const {
    Cpu = cpu;
    std::copy(memory.begin(), memory.end(), ConsoleMemory);
    LogLines.Count = 0;
    for (const std::string& line : log) LogLines.Lines[static_cast<size_t>(LogLines.Count++)] = line;
  }
};

// The first difference between two machines, or "".
std::string Difference(const Machine& a, const Machine& b) {
  const CpuState& x = a.cpu;
  const CpuState& y = b.cpu;
  for (size_t k = 0; k < x.R.size(); ++k)
    if (x.R[k] != y.R[k]) return "R[" + std::to_string(k) + "]";
  for (size_t k = 0; k < x.RAS.size(); ++k)
    if (x.RAS[k] != y.RAS[k]) return "RAS[" + std::to_string(k) + "]";
  const std::pair<const char*, std::pair<int, int>> fields[] = {
      {"IAR", {x.IAR, y.IAR}}, {"Page", {x.Page, y.Page}}, {"PSU", {x.PSU, y.PSU}},
      {"PSL", {x.PSL, y.PSL}}, {"FlagOut", {x.FlagOut, y.FlagOut}},
      {"Opcode", {x.Opcode, y.Opcode}}, {"RegIndex", {x.RegIndex, y.RegIndex}},
      {"LastCycles", {x.LastCycles, y.LastCycles}},
      {"OperandLength", {x.OperandLength, y.OperandLength}}};
  for (const auto& [name, values] : fields)
    if (values.first != values.second)
      return std::string(name) + " " + Hex(values.first) + " against " + Hex(values.second);
  if (std::bit_cast<uint32_t>(x.CycleAccumulator) != std::bit_cast<uint32_t>(y.CycleAccumulator))
    return "accumulator " + std::to_string(x.CycleAccumulator) + " against " +
           std::to_string(y.CycleAccumulator);
  for (size_t k = 0; k < a.memory.size(); ++k)
    if (a.memory[k] != b.memory[k]) return "memory " + Hex(static_cast<int>(k));
  if (a.log != b.log) return "log";
  return "";
}

// Loop bodies of instructions the interpreter treats in different ways:
// counters, register and memory operations, stores, status changes, ones
// that log; closed by one of the branches that may close a loop.
class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t seed) : rng_(seed) {}

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::vector<int> Instruction() {
    const int r = Pick(4);
    const int imm = Pick(256);
    const int lo = Pick(256);
    switch (Pick(26)) {
      case 0: case 1: return {0x84 | r, Pick(3) == 0 ? imm : 1};   // ADDI
      case 2: return {0xA4 | r, Pick(2) == 0 ? imm : 1};           // SUBI
      case 3: return {0x24 | r, imm};                              // EORI
      case 4: return {0x44 | r, imm};                              // ANDI
      case 5: return {0x64 | r, imm};                              // IORI
      case 6: return {0x04 | r, imm};                              // LODI
      case 7: return {0xE4 | r, imm};                              // COMI
      case 8: return {0x80 | r};                                   // ADDZ
      case 9: return {0xC0 | r};                                   // STRZ
      case 10: return {0x0C | r, 0x18, lo};                        // LODA $18xx
      case 11: return {0x0C | r, 0x19, 0xFC};                      // LODA $19FC
      case 12: return {0x0C | r, 0x78, lo};                        // LODA $18xx,Rr
      case 13: return {0x0C | r, 0x38, lo};                        // LODA $18xx,Rr+
      case 14: return {0xCC | r, 0x18, lo};                        // STRA $18xx
      case 15: return {0xCC | r, 0x78, Pick(16)};                  // STRA $180x,Rr
      case 16: return {0xB4, 0x80};                                // TPSU Sense
      case 17: return {0xB5, imm};                                 // TPSL
      case 18: return {0xF4 | r, imm};                             // TMI
      case 19: return {Pick(2) == 0 ? 0x50 | r : 0xD0 | r};        // RRR, RRL
      case 20: return {0x94 | r};                                  // DAR
      case 21: return {Pick(2) == 0 ? 0x77 : 0x75, 1 << Pick(5)};  // PPSL, CPSL
      case 22: return {Pick(2) == 0 ? 0x76 : 0x74, 0x40};          // PPSU, CPSU Flag
      case 23: return {Pick(2) == 0 ? 0x70 | r : 0x30 | r};        // REDD, REDC
      case 24: return {Pick(4) == 0 ? 0x10 : 0xC0};                // undefined (logs), NOP
      default: return {0x08 | r, 0x40 | Pick(64)};                 // LODR back into the code
    }
  }

  // A loop at `head` of `length` instructions and a closing branch.
  std::vector<int> Loop(int head, int length) {
    std::vector<int> bytes;
    for (int k = 0; k < length; ++k) {
      const std::vector<int> i = Instruction();
      bytes.insert(bytes.end(), i.begin(), i.end());
    }
    const int branch = head + static_cast<int>(bytes.size());
    const int c = Pick(4);
    const int r = Pick(4);
    static constexpr int kRows[] = {0x18, 0x98, 0x58, 0xD8, 0xF8};
    const int row = kRows[Pick(5)];
    const int op = row | (row == 0x18 ? c : (row == 0x98 ? Pick(3) : r));
    if (Pick(3) == 0) {
      bytes.insert(bytes.end(), {op | 0x04, head >> 8, head & 0xFF});
    } else {
      bytes.insert(bytes.end(), {op, (head - (branch + 2)) & 0x7F});
    }
    return bytes;
  }

 private:
  std::mt19937 rng_;
};

class BatchedStepsTest : public CpuTest {
 protected:
  // Runs `count` steps batched and as single calls from the same machine;
  // the machine goes on from where both ended.
  void Compare(int count, float budget, const std::string& what) {
    const Machine start = Machine::Now();
    StepCpuTimes(count, budget);
    const Machine batched = Machine::Now();
    start.Restore();
    for (int i = 0; i < count; ++i) StepCpu(budget);
    const std::string difference = Difference(batched, Machine::Now());
    if (!difference.empty()) {
      auto dump = [](const char* n, const Machine& m) { std::printf("%s: IAR %X R %X %X %X %X %X %X %X PSL %X PSU %X acc %.9g last %d\n", n, m.cpu.IAR, m.cpu.R[0], m.cpu.R[1], m.cpu.R[2], m.cpu.R[3], m.cpu.R[4], m.cpu.R[5], m.cpu.R[6], m.cpu.PSL, m.cpu.PSU, m.cpu.CycleAccumulator, m.cpu.LastCycles); };
      dump("start", start); dump("batched", batched); dump("single", Machine::Now());
    }
    ASSERT_EQ(difference, "") << what << ", " << count << " steps of " << budget;
  }
};

TEST_F(BatchedStepsTest, LoopsOfRandomInstructionsRunAsSingleSteps) {
  const char* seedText = std::getenv("FUZZ_SEED"); ProgramMaker maker(seedText ? std::atoi(seedText) : 2650);
  const float budgets[] = {2.23f, 4.55f, 7.0f, 16.0f};
  const int counts[] = {1, 5, 28, 28, 28, 283, 700};
  const char* nText = std::getenv("FUZZ_N"); for (int program = 0; program < (nText ? std::atoi(nText) : 400); ++program) {
    for (const CoreVariant variant : {CoreVariant::Morva, CoreVariant::Early}) {
      SetUp();
      ProgramMaker copy = maker;   // the same program for both cores
      Cpu.Variant = variant;
      for (int a = 0x1800; a < 0x1B00; ++a) ConsoleMemory[a] = static_cast<uint8_t>(copy.Pick(256));
      // A start, one or two loops, and a way back to the start.
      std::vector<int> code = {0x05, copy.Pick(256), 0x06, copy.Pick(256)};
      const int loops = 1 + copy.Pick(2);
      for (int l = 0; l < loops; ++l) {
        const std::vector<int> loop = copy.Loop(0x0100 + static_cast<int>(code.size()), 1 + copy.Pick(5));
        code.insert(code.end(), loop.begin(), loop.end());
      }
      code.insert(code.end(), {0x1F, 0x01, 0x00});   // BCTA,UN $0100
      Start(0x0100, code);
      for (int k = 0; k < 7; ++k) Cpu.R[static_cast<size_t>(k)] = copy.Pick(256);
      Cpu.PSL = copy.Pick(256);
      Cpu.PSU = 0x18 | (copy.Pick(4) << 6) | copy.Pick(8);
      for (int batch = 0; batch < 24; ++batch) {
        const float budget = budgets[copy.Pick(4)];
        const int count = counts[copy.Pick(7)];
        // What the renderer does between batches.
        if (copy.Pick(4) == 0) {
          Cpu.CycleAccumulator = 0.0f;
          Cpu.LastCycles = 0;
        }
        if (copy.Pick(3) == 0) Cpu.PSU ^= kPsuSense;
        if (copy.Pick(3) == 0) ConsoleMemory[0x18FF] = static_cast<uint8_t>(copy.Pick(256));
        Compare(count, budget,
                "program " + std::to_string(program) +
                    (variant == CoreVariant::Early ? " (early)" : "") + ", batch " +
                    std::to_string(batch));
      }
      if (variant == CoreVariant::Early) maker = copy;
    }
  }
}

// The shortcuts at work, against single steps: whole frames' worth of steps
// in the loops that wait, count or delay, with the accumulator cleared now
// and then as the renderer does.
TEST_F(BatchedStepsTest, WaitingCountingAndDelayLoops) {
  struct Case {
    const char* name;
    std::vector<int> code;
    int psl = 0;
  };
  const Case cases[] = {
      {"counts up", {0x84, 0x01, 0x1B, 0x7C}},
      {"counts up with carry", {0x84, 0x01, 0x1B, 0x7C}, kPslWC | kPslC},
      {"counts while R0 stays zero", {0x84, 0x00, 0x18, 0x7C, 0x1F, 0x01, 0x00}},
      {"counts down in bank 1", {0xA5, 0x03, 0x1F, 0x01, 0x00}, kPslRS},
      {"waits for Sense", {0xB4, 0x80, 0x98, 0x7C, 0xB4, 0x80, 0x18, 0x7C, 0x1F, 0x01, 0x00}},
      {"branches to itself", {0x1B, 0x7E}},
      {"delays", {0xF9, 0x7E, 0xDA, 0x7E, 0x1F, 0x01, 0x00}},
      {"polls a register", {0x0C, 0x18, 0xFF, 0xE4, 0xF3, 0x98, 0x79, 0x1F, 0x01, 0x00}},
      {"counts while waiting", {0x85, 0x02, 0xB4, 0x80, 0x18, 0x7A, 0x1F, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    for (const CoreVariant variant : {CoreVariant::Morva, CoreVariant::Early}) {
      SetUp();
      Cpu.Variant = variant;
      Start(0x0100, c.code);
      Cpu.PSL = c.psl;
      Cpu.R = {7, 250, 3, 0, 1, 9, 0, 0};
      for (int line = 0; line < 3 * 312; ++line) {
        const float budget = line % 312 < 40 ? 7.0f : (line % 312 < 272 ? 2.23f : 4.55f);
        if (line % 8 == 1) {
          Cpu.CycleAccumulator = 0.0f;
          Cpu.LastCycles = 0;
        }
        if (line % 312 == 0) Cpu.PSU &= ~kPsuSense;
        if (line % 312 == 311) Cpu.PSU |= kPsuSense;
        ConsoleMemory[0x18FF] = static_cast<uint8_t>(0xF0 + line % 16);
        const int count = (line % 312 == 0 || line % 312 == 311) ? 283 : 28;
        Compare(count, budget, std::string(c.name) + (variant == CoreVariant::Early ? " (early)" : "") +
                                   ", line " + std::to_string(line));
      }
    }
  }
}

// StepCpuUntil ends in front of the first step that would run a watched
// instruction: a Flag setter, or a store into a watched range.
TEST_F(BatchedStepsTest, WatchedStepsEndARun) {
  OpcodeSet ppsu{};
  ppsu[0x76] = true;
  const OpcodeWatch opcodes = OpcodeWatch::Of(ppsu, true);
  StepWatch watch;
  watch.opcodes = &opcodes;
  watch.stores[0] = {0x1810, 0x181F};
  watch.stores[1] = {0x19F9, 0x19F9};
  // R1 counts 0-31: R0's stores at $1800 + R1 land below and in the range;
  // the store through the pointer at $010C always in it.
  const std::vector<int> fill = {0x85, 0x01,         // ADDI,R1 1
                                 0x45, 0x1F,         // ANDI,R1 $1F
                                 0xCD, 0x78, 0x00,   // STRA,R0 $1800,R1
                                 0xC9, 0x83,         // STRR,R1 *$010C
                                 0x1F, 0x01, 0x00,   // BCTA,UN $0100
                                 0x19, 0xF9};
  const std::vector<int> flag = {0x84, 0x01, 0x76, 0x40, 0x74, 0x40, 0x1F, 0x01, 0x00};
  for (const auto& code : {fill, flag}) {
    SetUp();
    Start(0x0100, code);
    for (int batch = 0; batch < 200; ++batch) {
      const float budget = batch % 3 == 0 ? 7.0f : 2.23f;
      const Machine start = Machine::Now();
      const int taken = StepCpuUntil(28, budget, watch);
      const Machine batched = Machine::Now();
      start.Restore();
      for (int i = 0; i < taken; ++i) StepCpu(budget);
      ASSERT_EQ(Difference(batched, Machine::Now()), "") << "batch " << batch;
      if (taken == 28) continue;
      // The step not taken would run a watched instruction.
      ASSERT_GE(Cpu.CycleAccumulator + budget, static_cast<float>(Cpu.LastCycles));
      const int op = ConsoleMemory[Cpu.IAR];
      bool watched = op == 0x76;
      if (op == 0xCD) watched = Cpu.R[1] >= 0x10;
      if (op == 0xC9) watched = RelativeOperandAddress() == 0x19F9;
      ASSERT_TRUE(watched) << "batch " << batch << " ended in front of " << Hex(op);
      StepCpu(budget);   // the renderer's own step past it
    }
  }
}

}  // namespace
}  // namespace cpu_test
