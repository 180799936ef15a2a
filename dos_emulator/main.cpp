// pmemu: runs one ROM image on the SDL-backed DOS machine.
#include <cstdio>

#include "dos_emulator/pmemu.h"
#include "platform/dos/sdl_machine.h"

int main(int argc, char** argv) {
  dos::SdlMachine machine;
  if (!machine.Ok()) {
    std::fprintf(stderr, "pmemu: %s\n", machine.Error().c_str());
    return 1;
  }
  dos::Use(&machine);
  int status = pmemu::StartEmulator(argc, argv);
  dos::Use(nullptr);
  return status;
}
