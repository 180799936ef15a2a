// The state an emulator leaves after FRAMES passes on a ROM image, as one
// hash of console memory, processor registers and picture (rom_runner.h).
// Usage: frame_snapshot --emulator morva|varnoss|pmemu ROM FRAMES
// Prints the hash as 16 hexadecimal digits.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/rom_runner.h"

int main(int argc, char** argv) {
  const auto kind = argc == 5 && std::string(argv[1]) == "--emulator"
                        ? EmulatorNamed(argv[2])
                        : std::nullopt;
  char* end = nullptr;
  const long frames = argc == 5 ? std::strtol(argv[4], &end, 10) : 0;
  if (!kind || end == argv[4] || *end != '\0' || frames < 0) {
    std::fprintf(stderr, "usage: frame_snapshot --emulator morva|varnoss|pmemu ROM FRAMES\n");
    return 2;
  }
  std::string error;
  auto runner = MakeRomRunner(*kind, argv[3], &error);
  if (!runner) {
    std::fprintf(stderr, "frame_snapshot: %s\n", error.c_str());
    return 1;
  }
  for (long f = 0; f < frames; ++f) runner->RunPass();
  std::printf("%016" PRIx64 "\n", runner->StateHash());
  return 0;
}
