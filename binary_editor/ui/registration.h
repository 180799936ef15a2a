// Registration of dravent with the desktop for ".bin" files, done only when
// the user asks for it (the button on the Options dialog's General page):
// a desktop entry in the user's applications folder, the document type
// "application/x-dravent-document" ("Hex Document") for *.bin with a low
// weight, so a type that already holds ".bin" keeps it, and dravent as that
// type's default program, through xdg-mime.
#pragma once

#include <wx/string.h>

namespace dravent::ui {

// True when all steps worked; report says what was done or what failed.
bool RegisterBinFiles(wxString& report);

}  // namespace dravent::ui
