// dravent's help: the HTML help book carried inside the program (F1, the
// Help menu) and What's This help on the windows and buttons (Shift+F1, the
// What's This button), shown from each window's help text.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace dravent::ui {

// Installs the help provider; call once at start-up.
void InitHelp();
// The help book at its contents page, or at one page ("view.html").
void ShowHelpContents(wxWindow* parent);
void ShowHelpTopic(wxWindow* parent, const wxString& page);

}  // namespace dravent::ui
