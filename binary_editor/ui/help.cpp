/*
 * Serves the help book from files embedded in the program, through wx's in-memory file system.
 * Controller() builds the single help controller on first use and returns null if the book cannot
 * be added. InitHelp hands it to the provider for context help, while the two Show functions open
 * its window. An unknown topic falls back to the contents page, and a missing book ends in a
 * message box.
 */
#include "binary_editor/ui/help.h"

#include <wx/cshelp.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/html/helpctrl.h>

#include "binary_editor/ui/message_box.h"
#include "binary_editor/ui/show_at_once.h"
#include "platform/embed.h"

namespace dravent::ui {

namespace {

// The folder has to match the one used for AddFile in Controller().
const char kBook[] = "memory:dravent_help/dravent.hhp";

// The help book's frame shows at once, its lists grown (see show_at_once.h).
class HelpController : public wxHtmlHelpController {
 public:
  using wxHtmlHelpController::wxHtmlHelpController;

 protected:
  // The base class still builds the frame; this hook just adjusts it before wx gets it back.
  wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    ShowAtOnce(frame);
    GrowLists(frame);
    return frame;
  }
};

wxHtmlHelpController* Controller() {
  static wxHtmlHelpController* controller = nullptr;
  if (controller) return controller;
  // Kept apart from the controller: after a failed AddBook the next call tries again, but the
  // files must not be added to the memory file system twice.
  static bool registered = false;
  if (!registered) {
    registered = true;
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    for (const std::string& name : platform::EmbeddedNames()) {
      // Only embedded names starting with "help/" belong to the book: "help/view.html" becomes
      // "dravent_help/view.html".
      if (name.rfind("help/", 0) != 0) continue;
      const std::span<const uint8_t> bytes = platform::FindEmbedded(name);
      wxMemoryFSHandler::AddFile("dravent_help/" + wxString::FromUTF8(name.substr(5)), bytes.data(),
                                 bytes.size());
    }
  }
  controller = new HelpController(wxHF_DEFAULT_STYLE, nullptr);
  controller->SetTitleFormat("Dravent Help: %s");
  if (!controller->AddBook(kBook, false)) {
    delete controller;
    controller = nullptr;
  }
  return controller;
}

}  // namespace

void InitHelp() {
  // What's This: a window's help text shows in a small pop-up next to the
  // pointer; a window without one asks its parent.
  auto* provider = new wxHelpControllerHelpProvider;
  provider->SetHelpController(Controller());
  // Set returns the previous provider, which the caller then owns; deleting null is harmless.
  delete wxHelpProvider::Set(provider);
}

void ShowHelpContents(wxWindow* parent) {
  if (wxHtmlHelpController* help = Controller()) {
    help->SetParentWindow(parent);
    help->DisplayContents();
    if (wxWindow* frame = help->GetFrame()) frame->CentreOnParent();
    return;
  }
  ShowMessageBox(parent, "The help book cannot be opened.", "Dravent", wxOK | wxICON_ERROR);
}

void ShowHelpTopic(wxWindow* parent, const wxString& page) {
  if (wxHtmlHelpController* help = Controller()) {
    help->SetParentWindow(parent);
    if (help->Display(page)) return;
  }
  ShowHelpContents(parent);
}

}  // namespace dravent::ui
