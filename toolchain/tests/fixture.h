// Shared set-up of the toolchain tests: fake platform backends (message
// boxes captured, dialogs scripted, a fixed date), clean console, processor,
// shell and toolchain state, and helpers that assemble lines, compile
// source text, load ROM bytes and run frames on the core.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "platform/fake/backends.h"
#include "shell/state.h"
#include "toolchain/assembler.h"
#include "toolchain/blocks.h"
#include "toolchain/compiler.h"
#include "toolchain/macros.h"
#include "toolchain/text.h"
#include "toolchain/toolchain.h"

namespace toolchain_test {

using Bytes = std::vector<int>;

class ToolchainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.Install();
    fakes.dialogs.messages.clear();
    fakes.dialogs.requests.clear();
    fakes.dialogs.answers.clear();
    ResetShellState();
    Shell.LibraryShown = 0;
    Cpu = CpuState{};
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    ResetToolchainState();
    debug_lines.clear();
    Toolchain.DebugOutput = &CaptureDebug;
    dir = std::filesystem::temp_directory_path() /
          ("toolchain_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    LoadMacroFileFrom("");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::string Join(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& l : lines) text += l + end;
    return text;
  }

  // Assembles the lines as an .asm file would be.
  void Assemble(const std::vector<std::string>& lines) {
    LoadAsmSource(WriteFile("source.asm", Join(lines)));
    AssembleSource();
  }

  void Compile(const std::vector<std::string>& lines) {
    LoadMacroFileFrom("");
    debug_lines.clear();
    CompileBasicFile(WriteFile("program.txt", Join(lines)));
  }

  static Bytes Memory(int address, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(ConsoleMemory[address + i]);
    return out;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& box : fakes.dialogs.messages) out.push_back(box.text);
    return out;
  }

  // The generated assembler lines of the last compile, as the compiler wrote
  // them to the debug output (the assembler's clean-up rewrites the list).
  static std::vector<std::string> AsmLines() {
    const size_t tail = 3 + Toolchain.BasicVariables.size();
    const size_t count = static_cast<size_t>(Toolchain.AsmLineList.Count);
    if (debug_lines.size() < tail + count) return {};
    const auto end = debug_lines.end() - static_cast<std::ptrdiff_t>(tail);
    return {end - static_cast<std::ptrdiff_t>(count), end};
  }
  static void CaptureDebug(const std::string& line) { debug_lines.push_back(line); }
  static inline std::vector<std::string> debug_lines;

  // Places ROM image bytes as the shell's loader does (without the mirror).
  static void LoadRom(const std::vector<uint8_t>& image) {
    std::memset(ConsoleMemory, 0, 0x8000);
    for (size_t k = 0; k < image.size(); ++k)
      ConsoleMemory[toolchain::RomAddress(static_cast<int>(k))] = image[k];
    Shell.RomSize = static_cast<int>(image.size());
  }

  static std::vector<uint8_t> RomBytes(int size) {
    std::vector<uint8_t> out;
    for (int k = 0; k < size; ++k) out.push_back(ConsoleMemory[toolchain::RomAddress(k)]);
    return out;
  }

  // One PAL frame as the shell runs it: 312 lines of 28 steps, Sense set
  // from the last line to the first.
  static void RunFrames(int frames) {
    for (int f = 0; f < frames; ++f)
      for (int line = 0; line < 312; ++line) {
        if (line == 0) Cpu.PSU &= ~kPsuSense;
        if (line == 311) Cpu.PSU |= kPsuSense;
        for (int s = 0; s < 28; ++s) StepCpu(4.55f);
      }
  }

  platform::fake::FakeBackends fakes;
  std::filesystem::path dir;
};

}  // namespace toolchain_test
