// Small helpers shared by dravent's wx dialogs.
#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>

#include "binary_editor/dravent_app.h"

namespace dravent::ui {

// Bytes that are no UTF-8 (a name read from a file) show as U+FFFD, not as nothing.
inline wxString Wx(const std::string& text) { return wxString::FromUTF8(DisplayText(text).c_str()); }
inline std::string Std(const wxString& text) { return std::string(text.utf8_str()); }

// A label above a control, added to a vertical sizer.
inline void AddLabelled(wxWindow* parent, wxSizer* sizer, const wxString& label, wxWindow* control) {
  sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 8);
  sizer->Add(control, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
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
