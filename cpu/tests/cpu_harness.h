// Test fixture and table runner for the processor core. A case places its
// bytes at `at`, sets the listed fields, runs one StepCpu and expects the whole
// state to equal the state before with the `after` fields changed, memory to
// be untouched but for `memoryAfter`, and the log to hold exactly `log`.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "shell/state.h"

namespace cpu_test {

enum Field {
  R0, R1, R2, R3, R1b, R2b, R3b,
  IAR, Page, PSU, PSL, FlagOut,
  S0, S1, S2, S3, S4, S5, S6, S7,  // return stack entries
  kFieldCount
};

inline const char* FieldName(int f) {
  static const char* const kNames[kFieldCount] = {
      "R0", "R1", "R2", "R3", "R1'", "R2'", "R3'", "IAR", "Page", "PSU", "PSL", "FlagOut",
      "RAS[0]", "RAS[1]", "RAS[2]", "RAS[3]", "RAS[4]", "RAS[5]", "RAS[6]", "RAS[7]"};
  return kNames[f];
}

inline int& FieldRef(int f) {
  if (f <= R3b) return Cpu.R[f];
  switch (f) {
    case IAR: return Cpu.IAR;
    case Page: return Cpu.Page;
    case PSU: return Cpu.PSU;
    case PSL: return Cpu.PSL;
    case FlagOut: return Cpu.FlagOut;
    default: return Cpu.RAS[f - S0];
  }
}

using FieldValues = std::vector<std::pair<Field, int>>;

struct Poke {
  int address;
  int value;
};

struct CpuCase {
  const char* name;
  int at = 0x0100;
  std::vector<int> bytes = {};
  FieldValues before = {};
  FieldValues after = {};
  int cycles = 0;
  std::vector<Poke> memory = {};
  std::vector<Poke> memoryAfter = {};
  std::vector<std::string> log = {};
  int singleStep = 0;  // the debugger's single-step flag during the step
};

inline std::string Hex(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "$%X", v);
  return text;
}

class CpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShellState();
    Shell.LibraryShown = 0;
    Cpu = CpuState{};
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  }

  static void Load(int at, const std::vector<int>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) ConsoleMemory[at + static_cast<int>(i)] = static_cast<uint8_t>(bytes[i]);
  }

  // Places a program and points IAR (and Page) at it.
  static void Start(int at, const std::vector<int>& bytes) {
    Load(at, bytes);
    Cpu.IAR = at;
    Cpu.Page = (at >> 13) & 3;
  }

  // One instruction whatever the previous one cost.
  static void Step() { StepCpu(100.0f); }

  static std::vector<std::string> Log() {
    return {LogLines.Lines.begin(), LogLines.Lines.begin() + LogLines.Count};
  }

  void RunCases(const std::vector<CpuCase>& cases) {
    for (const CpuCase& c : cases) {
      SetUp();
      for (const Poke& p : c.memory) ConsoleMemory[p.address] = static_cast<uint8_t>(p.value);
      Start(c.at, c.bytes);
      for (const auto& [f, v] : c.before) FieldRef(f) = v;

      std::array<int, kFieldCount> expected{};
      for (int f = 0; f < kFieldCount; ++f) expected[f] = FieldRef(f);
      for (const auto& [f, v] : c.after) expected[f] = v;
      std::vector<uint8_t> memory(ConsoleMemory, ConsoleMemory + console::kMemorySize);
      for (const Poke& p : c.memoryAfter) memory[p.address] = static_cast<uint8_t>(p.value);

      Shell.SingleStep = c.singleStep;
      Step();
      Shell.SingleStep = 0;

      for (int f = 0; f < kFieldCount; ++f) {
        if (FieldRef(f) != expected[f])
          ADD_FAILURE() << "case '" << c.name << "': " << FieldName(f) << " = " << Hex(FieldRef(f))
                        << ", expected " << Hex(expected[f]);
      }
      if (Cpu.LastCycles != c.cycles)
        ADD_FAILURE() << "case '" << c.name << "': cycles = " << Cpu.LastCycles << ", expected "
                      << c.cycles;
      for (int a = 0; a < console::kMemorySize; ++a) {
        if (ConsoleMemory[a] != memory[a]) {
          ADD_FAILURE() << "case '" << c.name << "': memory " << Hex(a) << " = "
                        << Hex(ConsoleMemory[a]) << ", expected " << Hex(memory[a]);
          break;
        }
      }
      if (Log() != c.log) {
        std::string got;
        for (const auto& line : Log()) got += "\n  [" + line + "]";
        ADD_FAILURE() << "case '" << c.name << "': log holds" << (got.empty() ? " nothing" : got);
      }
    }
  }
};

}  // namespace cpu_test
