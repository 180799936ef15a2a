// One of the suite's three emulators run headless on a ROM image: loaded the
// way the program loads it, then run one whole pass of its loop at a time
// (processor, renderer, sprites and collisions, sound update, input step and
// the picture drawn) on the fake backends, with no window and no pacing.
// rom_bench times the passes; frame_snapshot hashes what they leave behind.
// The emulators keep their state in globals: one runner at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class EmulatorKind { Morva, Varnoss, Pmemu };

std::optional<EmulatorKind> EmulatorNamed(std::string_view name);

class RomRunner {
 public:
  virtual ~RomRunner() = default;
  // One pass: one emulated frame.
  virtual void RunPass() = 0;
  // Frames a second at the emulator's own pace.
  virtual double FrameRate() const = 0;
  // FNV-1a of console memory, the processor's registers and the picture.
  virtual uint64_t StateHash() const = 0;
  // Set once the emulator stopped on its own (pmemu entering its monitor).
  virtual std::string Stopped() const { return {}; }
};

// Null with `error` set when the ROM cannot be loaded or the emulator cannot start.
std::unique_ptr<RomRunner> MakeRomRunner(EmulatorKind kind, const std::string& rom,
                                         std::string* error);
