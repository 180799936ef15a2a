// Shared set-up of the spine tests: fake backends, a clean shell, processor
// and console memory, and a fresh folder that plays the program's folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "platform/backends.h"
#include "platform/fake/backends.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/picture.h"
#include "shell/state.h"

namespace spine {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// An image of n bytes whose 4 KB blocks are told apart: byte k = (k >> 12) * 16 + 1 + (k & 7).
inline std::vector<uint8_t> BlockImage(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(((k >> 12) * 16 + 1 + (k & 7)) & 0xFF);
  return bytes;
}

// A program that stores $2A at $18D0, then counts $18D1 up for ever.
inline std::vector<uint8_t> CountingProgram(size_t size) {
  std::vector<uint8_t> rom = {
      0x04, 0x2A,        // 0000 LODI,R0 $2A
      0xCC, 0x18, 0xD0,  // 0002 STRA,R0 $18D0
      0x0C, 0x18, 0xD1,  // 0005 LODA,R0 $18D1
      0x84, 0x01,        // 0008 ADDI,R0 1
      0xCC, 0x18, 0xD1,  // 000A STRA,R0 $18D1
      0x1F, 0x00, 0x05,  // 000D BCTA,UN $0005
  };
  rom.resize(size, 0);
  return rom;
}

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes_.Install();
    ResetMorvaState();
    FillPalette();
    BuildBitTable();
    char pattern[] = "/tmp/spine_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    Loop.AppDir = dir_.string();
    // A user state folder of the test's own, never the real one.
    for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_env_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("XDG_STATE_HOME", (dir_ / "user-state").c_str(), 1);
  }

  void TearDown() override {
    UnlockPicture();
    Screen = DisplayState{};
    platform::Use({});
    for (const auto& [name, value] : saved_env_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
  platform::fake::FakeBackends fakes_;
};

}  // namespace spine
