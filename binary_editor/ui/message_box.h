// Message boxes of dravent: the text beside the icon the box's style asks
// for (stop, exclamation, question, information). GTK's own message dialogs
// show no icon, so the box is the toolkit's generic one.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace dravent::ui {

// A modal box owned by parent (none when null); style as wxMessageBox takes
// it. Returns wxYES, wxNO, wxCANCEL or wxOK as wxMessageBox does.
int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);

}  // namespace dravent::ui
