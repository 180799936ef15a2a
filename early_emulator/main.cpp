// varnoss: the earlier build of the Arcadia 2001 emulator. Puts the SDL
// display, input and audio and the GTK dialogs in place and runs VarnossMain.
#include <cstdio>
#include <string>
#include <vector>

#include "early_emulator/front_end.h"
#include "platform/backends.h"
#include "platform/gtk.h"
#include "platform/sdl.h"

int main(int argc, char** argv) {
  platform::sdl::System system;
  if (!system.Ok()) {
    std::fprintf(stderr, "varnoss: %s\n", system.Error().c_str());
    return 1;
  }
  platform::gtk::GtkDialogs dialogs;
  dialogs.SetOwner({[&system] { return system.X11Window(); },
                    [&system](bool whole) { system.Repaint(whole); },
                    [&system] { system.AwaitButtonsUp(); }});
  platform::Use(system.MakeBackends(&dialogs));
  return early::VarnossMain(std::vector<std::string>(argv, argv + argc));
}
