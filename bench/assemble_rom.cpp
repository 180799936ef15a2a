// Builds a cartridge image from one of the benchmark ROM sources with morva's
// own assembler: the source is assembled into console memory and the bytes
// from address 0 are written out, padded with zeros to whole 4 KB blocks.
// Usage: assemble_rom SOURCE.asm OUT.bin
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "cpu/cpu.h"
#include "platform/fake/backends.h"
#include "shell/state.h"
#include "toolchain/assembler.h"
#include "toolchain/macros.h"
#include "toolchain/toolchain.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: assemble_rom SOURCE.asm OUT.bin\n");
    return 2;
  }
  platform::fake::FakeBackends fakes;   // the assembler reports in message boxes
  fakes.Install();
  ResetShellState();
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  ResetToolchainState();
  LoadAsmSource(argv[1]);
  AssembleSource();
  if (!fakes.dialogs.messages.empty() || Shell.RomSize <= 0) {
    std::fprintf(stderr, "assemble_rom: %s does not assemble", argv[1]);
    if (!fakes.dialogs.messages.empty())
      std::fprintf(stderr, ": %s", fakes.dialogs.messages.front().text.c_str());
    std::fprintf(stderr, "\n");
    return 1;
  }
  constexpr int kBlock = 0x1000;
  if (Shell.RomSize > kBlock) {
    std::fprintf(stderr, "assemble_rom: %s is larger than 4 KB\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> image(kBlock, 0);
  std::memcpy(image.data(), ConsoleMemory, static_cast<size_t>(Shell.RomSize));
  std::string error;
  if (!suite::WriteFileAtomically(argv[2], image.data(), image.size(), &error)) {
    std::fprintf(stderr, "assemble_rom: cannot write %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
