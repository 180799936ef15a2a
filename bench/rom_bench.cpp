// Whole passes of an emulator's loop on a ROM image, unpaced and with no
// window, timed from the first pass to the last (start-up not counted), by
// the clock and in processor time.
// Usage: rom_bench --emulator morva|varnoss|pmemu ROM FRAMES
// The last line printed is
//   F frames in S s (C s of processor time): N frames/s, X times real time,
//   Y times real time per processor second
// where real time is the emulator's own frame rate (morva 60 a second,
// varnoss 60 or 50, pmemu three frames a BIOS tick). Y holds on a loaded
// machine, where X falls with the share of a core the program gets. pmemu reads "2001.Ini"
// from the current folder as the program does; its CYCLESPERSCANLINE sets
// how much a frame holds.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/rom_runner.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: rom_bench --emulator morva|varnoss|pmemu ROM FRAMES\n");
  return 2;
}

double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "--emulator") return Usage();
  const auto kind = EmulatorNamed(argv[2]);
  char* end = nullptr;
  const long frames = std::strtol(argv[4], &end, 10);
  if (!kind || end == argv[4] || *end != '\0' || frames < 1) return Usage();

  std::string error;
  auto runner = MakeRomRunner(*kind, argv[3], &error);
  if (!runner) {
    std::fprintf(stderr, "rom_bench: %s\n", error.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ProcessorSeconds();
  for (long f = 0; f < frames; ++f) runner->RunPass();
  const double cpu = ProcessorSeconds() - cpu_start;
  const auto stop = std::chrono::steady_clock::now();
  if (!runner->Stopped().empty()) {
    std::fprintf(stderr, "rom_bench: %s\n", runner->Stopped().c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(stop - start).count();
  const double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  const double emulated = static_cast<double>(frames) / runner->FrameRate();
  std::printf("%ld frames in %.3f s (%.3f s of processor time): %.0f frames/s, %.1f times real "
              "time, %.1f times real time per processor second\n",
              frames, seconds, cpu, rate, rate / runner->FrameRate(), cpu > 0 ? emulated / cpu : 0.0);
  return 0;
}
