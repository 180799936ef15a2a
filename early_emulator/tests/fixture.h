// A clean varnoss: early core, shell state reset, memory cleared, fake
// platform backends installed, and a scratch folder removed afterwards.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "early_emulator/front_end.h"
#include "platform/fake/backends.h"
#include "shell/input.h"
#include "shell/state.h"
#include "shell/video.h"

using namespace early;

// The emulator keeps its state in globals, which outlive a test. SetUp therefore brings them to a
// known start before each test, and TearDown undoes what would carry over to the next.
class VarnossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Goes first, so that whatever the later steps or the test ask of the platform meets the
    // fakes.
    fakes.Install();
    ResetVarnossState();
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    FillDefaultKeyMap();
    FillVarnossPalette();
    BuildBitTable();
    // One folder, not nested: a parameterised test's name holds a '/'.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // For example, "Case/0" becomes "Case_0".
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test programs running at the same time apart, and the test name
    // separates tests within one process.
    dir = std::filesystem::temp_directory_path() / ("varnoss_test_" + std::to_string(::getpid()) + "_" + name);
    // A run that was cut short may have left a folder under the same name, as process ids are
    // reused.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A user state folder of the test's own, never the real one.
    const char* state = std::getenv("XDG_STATE_HOME");
    // An unset variable is kept apart from an empty one, so TearDown can remove it again instead
    // of setting it to "".
    saved_state_home = state ? std::optional<std::string>(state) : std::nullopt;
    ::setenv("XDG_STATE_HOME", (dir / "user-state").c_str(), 1);
  }
  void TearDown() override {
    if (saved_state_home) ::setenv("XDG_STATE_HOME", saved_state_home->c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");
    std::filesystem::remove_all(dir);
    // Also drops the variant and registers a test chose.
    Cpu = CpuState{};
    LineInputStep = nullptr;
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // The stream is a temporary, so the file is flushed and closed before the call returns and can
  // be read back at once.
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened gives an empty vector, not an error.
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Keeps the low byte of each value and checks no bounds, so the caller must stay inside
  // ConsoleMemory. It does not touch Shell.RomSize.
  static void Load(int at, const std::vector<int>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      ConsoleMemory[at + static_cast<int>(i)] = static_cast<uint8_t>(bytes[i]);
  }

  platform::fake::FakeBackends fakes;
  std::filesystem::path dir;
  std::optional<std::string> saved_state_home;
};
