// A program of ours that leaks on purpose: the sanitizer test run must still
// report it with scripts/lsan.supp in force, so that the suppressions can
// never hide a leak in our own code. With the argument "callback" the leak is
// made in a GLib main-loop callback, as every event handler of the window
// programs runs: the library's frames below ours must not hide it either.
#include <glib.h>

#include <cstdlib>
#include <cstring>

namespace {
void* volatile kept = nullptr;

void Leak() {
  kept = std::malloc(64);
  std::memset(kept, 1, 64);
  kept = nullptr;
}

gboolean LeakInCallback(gpointer loop) {
  Leak();
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "callback") == 0) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_idle_add(LeakInCallback, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
  }
  Leak();
  return 0;
}
