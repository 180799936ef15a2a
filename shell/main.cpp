// morva: the Arcadia 2001 emulator. Puts the SDL display, input and audio and
// the GTK dialogs in place and hands over to the main program. The files
// carried inside the program register themselves before main runs.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/gtk.h"
#include "platform/sdl.h"
#include "shell/main_loop.h"

int main(int argc, char** argv) {
  platform::sdl::System system;
  if (!system.Ok()) {
    std::fprintf(stderr, "morva: %s\n", system.Error().c_str());
    return 1;
  }
  platform::gtk::GtkDialogs dialogs;
  dialogs.SetOwner({[&system] { return system.X11Window(); },
                    [&system](bool whole) { system.Repaint(whole); },
                    [&system] { system.AwaitButtonsUp(); }});
  platform::Use(system.MakeBackends(&dialogs));
  return MainProgram(std::vector<std::string>(argv, argv + argc));
}
