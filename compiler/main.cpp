// pellandro: asks for a Console BASIC source (or takes it from the command
// line), compiles it into a ROM image beside it and reports an error in a
// message box. Exit status 1 after an error or a quit signal, 0 otherwise
// (also on cancel).
#include <signal.h>

#include "compiler/compiler.h"
#include "platform/gtk.h"
#include "platform/input.h"

namespace {

// While a dialog is up, SIGINT and SIGTERM close it as cancelled (the dialogs
// watch for them); at other times they end the program as usual.
void QuitSignalsCloseDialogs(bool on) {
  if (on) {
    platform::InstallQuitSignals();
    return;
  }
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  platform::gtk::GtkDialogs dialogs;
  std::string path;
  if (argc > 1) {
    path = argv[1];
  } else {
    QuitSignalsCloseDialogs(true);
    path = dialogs.OpenFile("Open", "Text files:txt;All files:*");
    QuitSignalsCloseDialogs(false);
    if (platform::QuitSignalled) return 1;
  }
  if (path.empty()) return 0;
  const FileResult result = CompileFile(path);
  if (!result.ok) {
    QuitSignalsCloseDialogs(true);
    dialogs.Message(result.message, kProgramTitle);
    return 1;
  }
  return 0;
}
