// Small helpers shared by dravent's wx dialogs.
#pragma once

#include <wx/dialog.h>
#include <wx/utils.h>
#include <wx/validate.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "binary_editor/dravent_app.h"

namespace dravent::ui {

// Bytes that are no UTF-8 (a name read from a file) show as U+FFFD, not as nothing.
inline wxString Wx(const std::string& text) { return wxString::FromUTF8(DisplayText(text).c_str()); }
inline std::string Std(const wxString& text) { return std::string(text.utf8_str()); }

// The label's mnemonic focuses `control`. GTK would hand it to whatever
// widget was made after the label, a button or a frame as often as not.
inline void NameControl(wxStaticText* label, wxWindow* control) {
#ifdef __WXGTK__
  GtkWidget* widget = label->GetHandle();
  if (!GTK_IS_LABEL(widget)) return;
  auto activate = +[](GtkWidget*, gboolean, gpointer target) -> gboolean {
    static_cast<wxWindow*>(target)->SetFocus();
    return TRUE;  // handled: GTK's own target is never asked
  };
  g_signal_connect(widget, "mnemonic-activate", G_CALLBACK(activate), control);
#else
  (void)label;
  (void)control;
#endif
}

// A text box that takes digits only. Unlike wxTextValidator(wxFILTER_DIGITS)
// it lets Alt and Ctrl keys through, so the dialog's mnemonics and the
// clipboard keys work while it has the focus.
class DigitsValidator : public wxValidator {
 public:
  DigitsValidator() { Bind(wxEVT_CHAR, &DigitsValidator::OnChar, this); }
  wxObject* Clone() const override { return new DigitsValidator(); }
  bool Validate(wxWindow*) override { return true; }
  bool TransferToWindow() override { return true; }
  bool TransferFromWindow() override { return true; }

 private:
  void OnChar(wxKeyEvent& e) {
    const int key = e.GetUnicodeKey();
    if (e.HasAnyModifiers() || key == WXK_NONE || key < WXK_SPACE || key == WXK_DELETE ||
        (key >= '0' && key <= '9')) {
      e.Skip();
      return;
    }
    wxBell();
  }
};

// A label above a control, added to a vertical sizer.
inline wxStaticText* AddLabelled(wxWindow* parent, wxSizer* sizer, const wxString& label, wxWindow* control) {
  auto* text = new wxStaticText(parent, wxID_ANY, label);
  NameControl(text, control);
  sizer->Add(text, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  sizer->Add(control, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
  return text;
}

// Escape (and the close box) end the dialog as cancelled, for dialogs
// without a Cancel button.
inline void CancelOnEscape(wxDialog* dialog) {
  dialog->SetEscapeId(wxID_NONE);
  dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) dialog->EndModal(wxID_CANCEL);
    else e.Skip();
  });
}

}  // namespace dravent::ui
