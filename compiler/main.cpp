// pellandro: asks for a Console BASIC source (or takes it from the command
// line), compiles it into a ROM image beside it and reports an error in a
// message box. Exit status 1 after an error, 0 otherwise (also on cancel).
#include "compiler/compiler.h"
#include "platform/gtk.h"

int main(int argc, char** argv) {
  platform::gtk::GtkDialogs dialogs;
  const std::string path = argc > 1 ? argv[1] : dialogs.OpenFile("Open", "Text files:txt;All files:*");
  if (path.empty()) return 0;
  const FileResult result = CompileFile(path);
  if (!result.ok) {
    dialogs.Message(result.message, kProgramTitle);
    return 1;
  }
  return 0;
}
