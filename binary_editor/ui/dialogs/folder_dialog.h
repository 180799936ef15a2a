// Select folder: walks the folders from the current directory; true with
// the chosen path when closed with OK.
#pragma once

#include <string>

class wxWindow;

namespace dravent::ui {

bool RunFolderDialog(wxWindow* parent, std::string& path);

}  // namespace dravent::ui
