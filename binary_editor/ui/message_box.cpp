#include "binary_editor/ui/message_box.h"

#include "binary_editor/ui/dialog_hooks.h"

#include <wx/button.h>
#include <wx/msgdlg.h>

namespace dravent::ui {

namespace {

// The button the style names as the default: Cancel, No, else the first.
int DefaultButton(long style) {
  if ((style & wxCANCEL_DEFAULT) && (style & wxCANCEL)) return wxID_CANCEL;
  if ((style & wxNO_DEFAULT) && (style & wxNO)) return wxID_NO;
  return wxID_NONE;
}

}  // namespace

int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
  HideSplashWindow();  // it would stand over the box
  wxGenericMessageDialog box(parent, text, caption, style | wxCENTRE);
  // The generic box makes Yes (or OK) the default whatever the style asks:
  // once its buttons exist, the asked one takes the default and the focus,
  // so that Return gives it.
  if (const int id = DefaultButton(style); id != wxID_NONE)
    box.Bind(wxEVT_INIT_DIALOG, [&box, id](wxInitDialogEvent& event) {
      event.Skip();
      if (auto* button = dynamic_cast<wxButton*>(box.FindWindow(id))) {
        button->SetDefault();
        button->SetFocus();
      }
    });
  switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_CANCEL: return wxCANCEL;
    default: return wxOK;
  }
}

}  // namespace dravent::ui
