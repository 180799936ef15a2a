#include "binary_editor/ui/message_box.h"

#include "binary_editor/ui/dialog_hooks.h"

#include <wx/msgdlg.h>

namespace dravent::ui {

int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
  HideSplashWindow();  // it would stand over the box
  wxGenericMessageDialog box(parent, text, caption, style | wxCENTRE);
  switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_CANCEL: return wxCANCEL;
    default: return wxOK;
  }
}

}  // namespace dravent::ui
