// The dialogs of dravent, one free function each. The frame and the view call
// these from their command handlers; every dialog is modal. A dialog changes
// the document only through its byte operations and then calls Redraw() on
// the view it was given.
#pragma once

class wxWindow;

namespace dravent::ui {

class DraventViewAccess;

// Splash window over the main window (closes after 2.5 s, on a key or a click).
void ShowSplashWindow(wxWindow* mainFrame);
// Takes the splash away at once (a message box shows in its place).
void HideSplashWindow();
// Tip of the Day. atStartup: only shows when the "Tip"/"StartUp" setting allows.
void ShowTipOfTheDayDialog(wxWindow* parent, bool atStartup);

// Bookmark combo on the General toolbar: created once by the frame; filled
// from the given view's document (nullptr: empty and disabled) whenever the
// active document or its bookmarks change. Choosing an entry moves the caret
// of the view last given (Shift selects from the caret).
wxWindow* CreateBookmarkCombo(wxWindow* toolbar, int id);
void FillBookmarkCombo(wxWindow* combo, DraventViewAccess* view);
// Bookmarks dialog (list, add, delete, jump).
void ShowBookmarksDialog(wxWindow* parent, DraventViewAccess& view);
// "Bookmark Current Address": names the caret's offset.
void ShowAddBookmarkDialog(wxWindow* parent, DraventViewAccess& view);

// Find/Replace (replace: open on the replace side).
void ShowFindReplaceDialog(wxWindow* parent, DraventViewAccess& view, bool replace);

void ShowInsertBytesDialog(wxWindow* parent, DraventViewAccess& view);
void ShowInsertSymbolDialog(wxWindow* parent, DraventViewAccess& view);

// Jump to Address; opened by Ctrl+J and by typing on the address column.
void ShowJumpDialog(wxWindow* parent, DraventViewAccess& view);

// Copy as Source Text: the selection as source text on the clipboard.
void ShowSourceTextWizard(wxWindow* parent, DraventViewAccess& view);
// Clipboard Content Wizard: pastes a chosen clipboard format through
// view.PasteBytes() (or over the whole document).
void ShowClipboardWizard(wxWindow* parent, DraventViewAccess& view);

// Options (settings in dravent::AppState().settings).
void ShowOptionsDialog(wxWindow* parent);

// Document Properties.
void ShowPropertiesDialog(wxWindow* parent, DraventViewAccess& view);

}  // namespace dravent::ui
