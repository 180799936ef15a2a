// pmemu as built, on the real SDL machine, except that F9 is pressed at the
// first wait of the debug monitor: the program goes straight into its run
// loop. For measuring the run loop where no key can be typed (SDL's
// offscreen driver). Usage: pmemu_run ROM
#include <cstdio>

#include "dos_emulator/pmemu.h"
#include "platform/dos/sdl_machine.h"

namespace {

class RunningMachine : public dos::SdlMachine {
 public:
  void Idle() override {
    constexpr uint8_t kF9 = 0x43;
    if (presses_ == 0) KeyboardByte(kF9);
    if (presses_ == 1) KeyboardByte(kF9 | 0x80);
    if (presses_ < 2) ++presses_;
    SdlMachine::Idle();
  }

 private:
  int presses_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  RunningMachine machine;
  if (!machine.Ok()) {
    std::fprintf(stderr, "pmemu_run: %s\n", machine.Error().c_str());
    return 1;
  }
  dos::Use(&machine);
  int status = pmemu::StartEmulator(argc, argv);
  dos::Use(nullptr);
  return status;
}
