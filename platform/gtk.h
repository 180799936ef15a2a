// Native file dialogs and message boxes on GTK3. GTK starts on first use;
// without a display the dialogs answer "" (cancelled) and message boxes go
// to standard error as "caption: text".
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dialogs.h"

namespace platform::gtk {

// The program window that dialogs belong to.
struct Owner {
  // Its X11 window id; 0 while there is none (or it is no X11 window).
  std::function<uint64_t()> x11_window;
  // Shows the window's picture again: all of it when `whole`, else only
  // where the window was uncovered since it last drew. Called while a dialog
  // is up (the program's own loop is not running then) and after one closed.
  std::function<void(bool whole)> repaint;
  // Called before a dialog shows: returns once no mouse button is down on
  // the window, so that the release of a click reaches the program.
  std::function<void()> await_buttons_up;
};

class GtkDialogs : public Dialogs {
 public:
  std::string OpenFile(const std::string& title, const std::string& filters,
                       const std::string& initial_path = "") override;
  std::string SaveFile(const std::string& title, const std::string& filters,
                       const std::string& initial_path = "") override;
  void Message(const std::string& text, const std::string& caption) override;

  // Dialogs then stay above the owner's window (transient for it), centred
  // on it; file dialogs take its size, within the screen's work area.
  void SetOwner(Owner owner) { owner_ = std::move(owner); }

  // True when GTK could open the display.
  static bool Available();

 private:
  Owner owner_;
};

}  // namespace platform::gtk
