// The one state record of pmemu and its start-up contents.
#include <cstring>
#include <new>

#include "dos_emulator/pmemu.h"

namespace pmemu {

PmemuGlobals g;

namespace {
const PaletteGroup kInitialPalette[kPaletteGroups] = {
    {7, 0, 4}, {5, 4, 1}, {3, 5, 1}, {6, 6, 1}, {0, 7, 1},
    {1, 8, 8}, {1, 16, 16}, {2, 32, 32}, {2, 64, 64}};

struct Init {
  Init() { ResetGlobals(); }
} init;
}  // namespace

void ResetGlobals() {
  g.~PmemuGlobals();
  new (&g) PmemuGlobals();
  std::memcpy(g.CharacterShapes, kInitialShapes, sizeof g.CharacterShapes);
  std::memcpy(g.palette, kInitialPalette, sizeof g.palette);
}

}  // namespace pmemu
