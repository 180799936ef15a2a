// Cross-compiler run tests: one Console BASIC example compiled by pellandro
// and by morva's own compiler runs on the 2650 core for the same number of
// frames with no input. Both programs must leave the same value in every
// variable, each variable read at the address its own compiler's table gives,
// and the same bytes in the rest of console RAM and the register block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler.h"
#include "cpu/cpu.h"
#include "frame_runner.h"
#include "platform/fake/backends.h"
#include "shell/state.h"
#include "toolchain/compiler.h"
#include "toolchain/macros.h"
#include "toolchain/toolchain.h"

namespace {

using Bytes = std::vector<uint8_t>;
using VariableTable = std::vector<std::pair<std::string, int>>;  // name, address

constexpr int kRamStart = 0x1800;  // screen rows, registers and free RAM
constexpr int kRamEnd = 0x1B00;
constexpr int kLineRegister = 0x18FF;  // set by the frame runner, not the program

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Hex4(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value);
  return text;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SourcePath(const std::string& name) {
  return std::string(EXAMPLES_SOURCE_DIR) + "/" + name + ".txt";
}

// What a program left behind after its frames.
struct Outcome {
  std::map<std::string, int> values;  // variable name (upper case) -> value
  std::set<int> addresses;            // where its variables live
  Bytes ram;                          // $1800-$1AFF
};

// Runs a ROM image from reset for `frames` frames and reads its variables.
void RunImage(const Bytes& image, const VariableTable& variables, int frames, Outcome& out) {
  LoadRomImage(image);
  RunFrames(frames);
  for (int i = 0; i < LogLines.Count; ++i) {
    const std::string& line = LogLines.Lines[static_cast<size_t>(i)];
    EXPECT_NE(line.rfind("ERR:", 0), 0u) << line;
  }
  for (const auto& [name, address] : variables) {
    ASSERT_TRUE(address >= kRamStart && address < kRamEnd) << name << " at " << Hex4(address);
    ASSERT_TRUE(out.values.emplace(Upper(name), ConsoleMemory[address]).second)
        << "two variables named " << name;
    out.addresses.insert(address);
  }
  out.ram.assign(ConsoleMemory + kRamStart, ConsoleMemory + kRamEnd);
}

struct CrossCase {
  const char* name;
  int frames;
  // A few values the program must end with, so that two equally wrong
  // compiles do not pass.
  std::map<std::string, int> expected;
};

void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class CrossCompileTest : public ::testing::TestWithParam<CrossCase> {
 protected:
  void SetUp() override {
    fakes_.Install();
    ResetToolchainState();
  }
  void TearDown() override { platform::Use({}); }

  // pellandro: the ROM image the build made, which must be what the source
  // compiles to; the variables come from that compile's table.
  void RunPellandro(const std::string& name, int frames, Outcome& out) {
    const Bytes rom = ReadFile(std::string(EXAMPLES_BINARY_DIR) + "/" + name + ".bin");
    const Bytes source = ReadFile(SourcePath(name));
    const CompileResult again =
        CompileSource(std::string(source.begin(), source.end()), EXAMPLES_BINARY_DIR);
    ASSERT_TRUE(again.ok) << "pellandro: " << again.message;
    ASSERT_EQ(again.image, rom) << "the built ROM is not what the source compiles to";
    VariableTable variables;
    for (const Variable& v : Compiler.Variables) variables.emplace_back(v.Name, v.Address);
    RunImage(rom, variables, frames, out);
  }

  // morva: the compile assembles into console memory; its first two ROM
  // blocks ($0000-$0FFF, $2000-$2FFF) are run as an image from reset like
  // any other, with the variables of `BasicVariables`.
  void RunMorva(const std::string& name, int frames, Outcome& out) {
    LoadMacroFileFrom("");  // the built-in commands only
    fakes_.dialogs.messages.clear();
    CompileBasicFile(SourcePath(name));
    for (const auto& box : fakes_.dialogs.messages) ADD_FAILURE() << "morva: " << box.text;
    ASSERT_TRUE(fakes_.dialogs.messages.empty());
    Bytes image(0x2000);
    std::copy(ConsoleMemory, ConsoleMemory + 0x1000, image.begin());
    std::copy(ConsoleMemory + 0x2000, ConsoleMemory + 0x3000, image.begin() + 0x1000);
    VariableTable variables;
    for (const BasicVariable& v : Toolchain.BasicVariables) variables.emplace_back(v.Name, v.Address);
    RunImage(image, variables, frames, out);
  }

  platform::fake::FakeBackends fakes_;
};

TEST_P(CrossCompileTest, BothCompilesLeaveTheSameValues) {
  const CrossCase& c = GetParam();
  Outcome pellandro, morva;
  ASSERT_NO_FATAL_FAILURE(RunPellandro(c.name, c.frames, pellandro));
  ASSERT_NO_FATAL_FAILURE(RunMorva(c.name, c.frames, morva));

  std::vector<std::string> names_p, names_m;
  for (const auto& entry : pellandro.values) names_p.push_back(entry.first);
  for (const auto& entry : morva.values) names_m.push_back(entry.first);
  ASSERT_EQ(names_m, names_p) << "the compilers made different variables";
  for (const auto& [name, value] : pellandro.values)
    EXPECT_EQ(morva.values[name], value) << "variable " << name;
  for (const auto& [name, value] : c.expected)
    EXPECT_EQ(pellandro.values[name], value) << "variable " << name;

  // Everything else in RAM: registers the commands set, and no stray stores.
  std::string differences;
  for (int a = kRamStart; a < kRamEnd; ++a) {
    if (a == kLineRegister || pellandro.addresses.count(a) || morva.addresses.count(a)) continue;
    const size_t i = static_cast<size_t>(a - kRamStart);
    if (pellandro.ram[i] != morva.ram[i])
      differences += " " + Hex4(a) + ": pellandro " + std::to_string(pellandro.ram[i]) +
                     ", morva " + std::to_string(morva.ram[i]) + ";";
  }
  EXPECT_EQ(differences, "");
}

// The existing examples all use statements of pellandro's own (sync,
// sprites, peek, level files, for/next), so morva compiles only the shared one.
INSTANTIATE_TEST_SUITE_P(
    Examples, CrossCompileTest,
    ::testing::Values(CrossCase{"shared_counter",
                                30,
                                {{"DONE", 1},
                                 {"N", 0},
                                 {"TOTAL", 128},  // 1 + ... + 256 in a byte
                                 {"BIG", 27},     // 101-127: signed comparisons
                                 {"HUGE", 7},
                                 {"MID", 20},
                                 {"THREES", 85},
                                 {"HOPS", 7},
                                 {"A", 300 & 0xFF},
                                 {"C", 20},
                                 {"LEVEL", 11}}}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

}  // namespace
