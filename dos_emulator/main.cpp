// pmemu: runs one ROM image on the SDL-backed DOS machine.
#include <cstdio>
#include <string>

#include "dos_emulator/pmemu.h"
#include "platform/dos/sdl_machine.h"

namespace {

// Without exactly one ROM image pmemu only prints its banner: that needs the
// DOS console, not a window.
class ConsoleMachine : public dos::PcMachine {
 protected:
  void OnPrint(const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

int Run(dos::Machine& machine, int argc, char** argv) {
  dos::Use(&machine);
  int status = pmemu::StartEmulator(argc, argv);
  dos::Use(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    ConsoleMachine console;
    return Run(console, argc, argv);
  }
  dos::SdlMachine machine;
  if (!machine.Ok()) {
    std::fprintf(stderr, "pmemu: %s\n", machine.Error().c_str());
    return 1;
  }
  return Run(machine, argc, argv);
}
