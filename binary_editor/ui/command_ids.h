// Command identifiers of dravent's menus, toolbars, accelerators and context
// menus. The editor's own commands keep their historic numbers; commands the
// toolkit already knows (New, Open, Save, Cut, Copy, Paste, Undo, About ...)
// use the toolkit's stock ids so they get stock labels and key handling.
#pragma once

#include <wx/defs.h>

namespace dravent::ui {

// File
constexpr int kCmdFileNew = wxID_NEW;
constexpr int kCmdFileOpen = wxID_OPEN;
constexpr int kCmdFileClose = wxID_CLOSE;
constexpr int kCmdFileSave = wxID_SAVE;
constexpr int kCmdFileSaveAs = wxID_SAVEAS;
constexpr int kCmdFilePrint = wxID_PRINT;
constexpr int kCmdFilePrintSetup = wxID_PRINT_SETUP;
constexpr int kCmdFilePrintPreview = wxID_PREVIEW;
constexpr int kCmdAppExit = wxID_EXIT;
constexpr int kCmdFileMru1 = wxID_FILE1;  // recent files: wxID_FILE1..wxID_FILE9

// Edit
constexpr int kCmdEditUndo = wxID_UNDO;
constexpr int kCmdEditCut = wxID_CUT;
constexpr int kCmdEditCopy = wxID_COPY;
constexpr int kCmdEditPaste = wxID_PASTE;
constexpr int kCmdEditDelete = 32803;
constexpr int kCmdEditCopySource = 32781;   // Copy as Source Text (wizard)
constexpr int kCmdEditSelectAll = 32780;
constexpr int kCmdEditFindReplace = 32822;
constexpr int kCmdEditJump = 32804;

// View
constexpr int kCmdViewByte = 32771;
constexpr int kCmdViewWord = 32772;
constexpr int kCmdViewLong = 32773;
constexpr int kCmdViewDouble = 32774;
constexpr int kCmdViewAscii = 32775;
constexpr int kCmdViewBytesPerRow = 32776;
constexpr int kCmdViewAsciiPane = 32777;
constexpr int kCmdViewKeepCursor = 32779;
constexpr int kCmdViewSetDefault = 32782;
constexpr int kCmdViewToolbarGeneral = 30392;  // bar toggles
constexpr int kCmdViewToolbarView = 30396;
constexpr int kCmdViewToolbarTools = 30813;
constexpr int kCmdViewStatusBar = 30393;

// Insert
constexpr int kCmdInsertFile = 32806;
constexpr int kCmdInsertBytes = 32807;
constexpr int kCmdInsertSymbol = 32808;

// Tools
constexpr int kCmdToolsBookmarks = 32805;
constexpr int kCmdToolsTruncate = 32809;
constexpr int kCmdToolsAddBookmark = 32810;
constexpr int kCmdToolsProperties = 32814;
constexpr int kCmdToolsClipboardWizard = 32827;
constexpr int kCmdToolsOptions = 32778;

// Window
constexpr int kCmdWindowNext = 30680;      // Next Pane (F6)
constexpr int kCmdWindowPrevious = 30681;  // Previous Pane (Shift+F6)

// Help
constexpr int kCmdHelpTipOfTheDay = 110;
constexpr int kCmdHelpAbout = wxID_ABOUT;
constexpr int kCmdHelpWhatsThis = wxID_CONTEXT_HELP;
constexpr int kCmdHelp = wxID_HELP;

// Controls
constexpr int kIdBookmarkCombo = 30960;
constexpr int kIdToolbarGeneral = 30400;
constexpr int kIdToolbarView = 30401;
constexpr int kIdToolbarTools = 30402;

}  // namespace dravent::ui
