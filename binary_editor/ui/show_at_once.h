// GTK defers a top-level window's first show until the window manager has
// told the frame sizes, and meanwhile lays the window out at 2 x 1 pixels:
// a menu bar or a scroll bar given less than it needs warns on stderr. A
// window shown at once gets its own size from the start. The main frame, the
// help book and every dialog are shown so.
#pragma once

#include <algorithm>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace dravent::ui {

#ifdef __WXGTK__
// The flag is protected; a member pointer taken in a derived class reaches it.
struct DeferredShowFlag : wxTopLevelWindow {
  static bool wxTopLevelWindow::*Member() { return &DeferredShowFlag::m_deferShow; }
};
#endif

inline void ShowAtOnce(wxTopLevelWindow* window) {
#ifdef __WXGTK__
  if (window) window->*DeferredShowFlag::Member() = false;
#else
  (void)window;
#endif
}

// A list (box or control) on a page not yet laid out keeps the toolkit's smallest size,
// less than its scroll bars need, until the page first shows; the sizer-held
// lists of a window about to show start larger, and their sizers give them
// their size when they are laid out.
inline void GrowLists(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    const bool list = dynamic_cast<wxListBox*>(child) || dynamic_cast<wxListCtrl*>(child);
    if (list && child->GetContainingSizer() != nullptr) {
      const wxSize size = child->GetSize();
      child->SetSize(std::max(size.x, 120), std::max(size.y, 120));
    }
    GrowLists(child);
  }
}

// GTK's stock OK and Cancel buttons carry mnemonics (Alt+O, Alt+C) that
// would take the letter from a label of the dialog ("&COPY", "p&ostfix");
// the dialogs' OK and Cancel have none: Return and Escape press them.
inline void PlainOkCancel(wxWindow* window) {
#ifdef __WXGTK__
  for (wxWindow* child : window->GetChildren()) {
    auto* button = dynamic_cast<wxButton*>(child);
    const int id = child->GetId();
    if (button && (id == wxID_OK || id == wxID_CANCEL) && GTK_IS_BUTTON(button->GetHandle())) {
      GtkButton* gtk = GTK_BUTTON(button->GetHandle());
      // Only the stock ones: a button given its own text ("&Insert") keeps it.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      const bool stock = gtk_button_get_use_stock(gtk);
      if (stock) gtk_button_set_use_stock(gtk, FALSE);
      G_GNUC_END_IGNORE_DEPRECATIONS
      if (stock) {
        gtk_button_set_use_underline(gtk, FALSE);
        gtk_button_set_label(gtk, wxGetStockLabel(id, wxSTOCK_NOFLAGS).utf8_str());
      }
    }
    PlainOkCancel(child);
  }
#else
  (void)window;
#endif
}

// Every dialog passes its layout adapter before it first shows: there it is
// made to show at once with its lists grown and its OK and Cancel without
// mnemonics, and one larger than the screen gets scroll bars.
class DialogLayoutAdapter : public wxStandardDialogLayoutAdapter {
 public:
  bool CanDoLayoutAdaptation(wxDialog* dialog) override {
    ShowAtOnce(dialog);
    GrowLists(dialog);
    // Message boxes keep theirs: their own texts hold no mnemonics.
    if (!dynamic_cast<wxGenericMessageDialog*>(dialog)) PlainOkCancel(dialog);
    return wxStandardDialogLayoutAdapter::CanDoLayoutAdaptation(dialog);
  }
};

inline void InstallDialogLayoutAdapter() {
  wxDialog::EnableLayoutAdaptation(true);
  delete wxDialog::SetLayoutAdapter(new DialogLayoutAdapter);
}

}  // namespace dravent::ui
