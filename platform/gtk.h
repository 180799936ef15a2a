// Native file dialogs and message boxes on GTK3. GTK starts on first use;
// without a display the dialogs answer "" (cancelled) and message boxes go
// to standard error as "caption: text".
#pragma once

#include "platform/dialogs.h"

namespace platform::gtk {

class GtkDialogs : public Dialogs {
 public:
  std::string OpenFile(const std::string& title, const std::string& filters,
                       const std::string& initial_path = "") override;
  std::string SaveFile(const std::string& title, const std::string& filters,
                       const std::string& initial_path = "") override;
  void Message(const std::string& text, const std::string& caption) override;

  // True when GTK could open the display.
  static bool Available();
};

}  // namespace platform::gtk
