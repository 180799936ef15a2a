// dravent: multi-document binary file editor. Reads the settings, installs
// the message box and beep for the document code, opens the file named on
// the command line (or a new document) and writes the settings at exit.
#include <cstdlib>
#include <ctime>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/main_frame.h"
#include "binary_editor/ui/settings_store.h"
#include "binary_editor/ui/view_model.h"

namespace {

int ShowDraventMessage(const dravent::DraventMessage& message) {
  long style = wxCENTRE;
  style |= (message.flags & 0x0F) == dravent::kMbYesNo ? wxYES_NO : wxOK;
  switch (message.flags & 0xF0) {
    case dravent::kMbIconStop: style |= wxICON_ERROR; break;
    case 0x20: style |= wxICON_QUESTION; break;
    case dravent::kMbIconExclamation: style |= wxICON_WARNING; break;
    case dravent::kMbIconInformation: style |= wxICON_INFORMATION; break;
    default: break;
  }
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  const int answer = wxMessageBox(wxString::FromUTF8(message.text),
                                  wxString::FromUTF8(message.caption), style, parent);
  if (answer == wxYES) return dravent::kIdYes;
  if (answer == wxNO) return dravent::kIdNo;
  return dravent::kIdOk;
}

class DraventApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName("dravent");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    auto& state = dravent::AppState();
    state.messageHandler = ShowDraventMessage;
    state.beepHandler = [] { wxBell(); };
    state.settings.temporaryFolder = dravent::WithTrailingSlash(dravent::DefaultTemporaryFolder());
    dravent::ui::LoadSettings();
    state.insertMode = 1;

    auto* frame = new dravent::ui::MainFrame();
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
      config->SetPath("/Recent File List");
      frame->history_.Load(*config);
      config->SetPath("/");
    }
    frame->Show();
    SetTopWindow(frame);
    bool opened = false;
    for (int i = 1; i < argc; ++i) {
      if (argv[i].StartsWith("-")) continue;
      opened = frame->OpenDocument(argv[i]) || opened;
    }
    if (!opened) frame->NewDocument();
    dravent::ui::ShowSplashWindow(frame);
    if (argc <= 1) dravent::ui::ShowTipOfTheDayDialog(frame, true);
    return true;
  }

  int OnExit() override {
    dravent::view::InternalClipboard().clear();
    dravent::ui::SaveSettings();
    return wxApp::OnExit();
  }
};

}  // namespace

wxIMPLEMENT_APP(DraventApp);
