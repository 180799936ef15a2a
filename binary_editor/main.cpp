// dravent: multi-document binary file editor. Reads the settings, installs
// the message box and beep for the document code, opens the file named on
// the command line (or a new document) and writes the settings at exit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "binary_editor/doc_progress.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/file_names.h"
#include "binary_editor/ui/help.h"
#include "binary_editor/ui/main_frame.h"
#include "binary_editor/ui/message_box.h"
#include "binary_editor/ui/progress.h"
#include "binary_editor/ui/registration.h"
#include "binary_editor/ui/settings_store.h"
#include "binary_editor/ui/show_at_once.h"
#include "binary_editor/ui/view_model.h"
#include "platform/wx_assert.h"

namespace {

// The command line as the shell passed it: file names are bytes, whatever
// the locale makes of them.
std::vector<std::string> g_arguments;

int ShowDraventMessage(const dravent::DraventMessage& message) {
  long style = wxCENTRE;
  switch (message.flags & 0x0F) {
    case dravent::kMbYesNo: style |= wxYES_NO; break;
    case dravent::kMbYesNoCancel:
      style |= wxYES_NO | wxCANCEL | (message.flags & dravent::kMbDefButton3 ? wxCANCEL_DEFAULT : 0);
      break;
    default: style |= wxOK; break;
  }
  switch (message.flags & 0xF0) {
    case dravent::kMbIconStop: style |= wxICON_ERROR; break;
    case 0x20: style |= wxICON_QUESTION; break;
    case dravent::kMbIconExclamation: style |= wxICON_WARNING; break;
    case dravent::kMbIconInformation: style |= wxICON_INFORMATION; break;
    default: break;
  }
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  const int answer = dravent::ui::ShowMessageBox(parent, dravent::ui::DisplayString(message.text),
                                                 dravent::ui::DisplayString(message.caption), style);
  if (answer == wxYES) return dravent::kIdYes;
  if (answer == wxNO) return dravent::kIdNo;
  if (answer == wxCANCEL) return dravent::kIdCancel;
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

    dravent::ui::InitHelp();
    dravent::ui::InstallDialogLayoutAdapter();
#ifdef __WXGTK__
    // GTK hides the pictures of menu items unless told otherwise; the menus
    // show each command's toolbar picture beside it.
    g_object_set(gtk_settings_get_default(), "gtk-menu-images", TRUE, nullptr);
#endif

    auto* frame = new dravent::ui::MainFrame();
    dravent::ui::InstallProgressDisplay(frame);
    // The document type, registered with the desktop at every start. A
    // failure stops nothing: it is told on the status bar and standard error.
    const dravent::ui::RegistrationResult registered =
        dravent::ui::RegisterDocumentType(dravent::ui::DesktopPlaces());
    if (!registered.ok) {
      std::string line = registered.error;
      std::replace(line.begin(), line.end(), '\n', ' ');
      std::fprintf(stderr, "dravent: the document type is not registered: %s\n", line.c_str());
      frame->SetStatusText(wxString::FromUTF8("The document type is not registered: " + line), 0);
    }
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
      config->SetPath("/Recent File List");
      frame->history_.Load(*config);
      config->SetPath("/");
    }
    SetTopWindow(frame);
    const bool named = std::any_of(g_arguments.begin(), g_arguments.end(),
                                   [](const std::string& a) { return !a.empty() && a[0] != '-'; });
    if (!named) frame->NewDocument();
    frame->Show();
    dravent::ui::ShowSplashWindow(frame);
    if (named) {
      // Files named on the command line open once the window is on the
      // screen, so a big one shows its progress there. When none of them
      // opens (missing, a folder, unreadable) the program ends after the
      // message, as it does when it cannot start.
      CallAfter([this, frame] {
        bool opened = false;
        for (const std::string& argument : g_arguments) {
          if (dravent::ProgressScope::StopAsked()) break;  // closed during an open: the frame closes
          if (argument.empty() || argument[0] == '-') continue;
          opened = frame->OpenDocument(dravent::ui::FileNameString(argument)) || opened;
        }
        if (!opened && !dravent::ProgressScope::StopAsked()) {
          failed_ = true;
          frame->Destroy();
        }
      });
    } else {
      // The tip waits until the window is on the screen, then shows above it.
      CallAfter([frame] { dravent::ui::ShowTipOfTheDayDialog(frame, true); });
    }
    return true;
  }

  int OnRun() override {
    const int status = wxApp::OnRun();
    return failed_ ? 1 : status;
  }

  int OnExit() override {
    dravent::SetProgressDisplay(nullptr);
    dravent::view::InternalClipboard().clear();
    if (!failed_) dravent::ui::SaveSettings();  // a start that opened nothing changed nothing
    return wxApp::OnExit();
  }

 private:
  bool failed_ = false;  // no file named on the command line opened
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(DraventApp);

int main(int argc, char** argv) {
  platform::InstallWxAssertionLog();  // an assertion is logged, never a box
  g_arguments.assign(argv + 1, argv + argc);
  // The toolkit sees only the options: it would turn names it cannot convert into warnings.
  std::vector<char*> options{argv[0]};
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') options.push_back(argv[i]);
  int count = static_cast<int>(options.size());
  options.push_back(nullptr);
  return wxEntry(count, options.data());
}
