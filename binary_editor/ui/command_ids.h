// Command identifiers of dravent's menus, toolbars, accelerators and context
// menus. The editor's own commands keep their historic numbers, moved down by
// $4000 into the range the toolkit accepts for item ids (below $7FFF); commands the
// toolkit already knows (New, Open, Save, Cut, Copy, Paste, Undo, About ...)
// use the toolkit's stock ids so they get stock labels and key handling.
#pragma once

#include <wx/defs.h>

namespace dravent::ui {

constexpr int Historic(int id) { return id - 0x4000; }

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
constexpr int kCmdEditDelete = Historic(32803);
constexpr int kCmdEditCopySource = Historic(32781);   // Copy as Source Text (wizard)
constexpr int kCmdEditSelectAll = Historic(32780);
constexpr int kCmdEditFindReplace = Historic(32822);
constexpr int kCmdEditJump = Historic(32804);

// View
constexpr int kCmdViewByte = Historic(32771);
constexpr int kCmdViewWord = Historic(32772);
constexpr int kCmdViewLong = Historic(32773);
constexpr int kCmdViewDouble = Historic(32774);
constexpr int kCmdViewAscii = Historic(32775);
constexpr int kCmdViewBytesPerRow = Historic(32776);
constexpr int kCmdViewAsciiPane = Historic(32777);
constexpr int kCmdViewKeepCursor = Historic(32779);
constexpr int kCmdViewSetDefault = Historic(32782);
constexpr int kCmdViewToolbarGeneral = Historic(30392);  // bar toggles
constexpr int kCmdViewToolbarView = Historic(30396);
constexpr int kCmdViewToolbarTools = Historic(30813);
constexpr int kCmdViewStatusBar = Historic(30393);

// Insert
constexpr int kCmdInsertFile = Historic(32806);
constexpr int kCmdInsertBytes = Historic(32807);
constexpr int kCmdInsertSymbol = Historic(32808);

// Tools
constexpr int kCmdToolsBookmarks = Historic(32805);
constexpr int kCmdToolsTruncate = Historic(32809);
constexpr int kCmdToolsAddBookmark = Historic(32810);
constexpr int kCmdToolsProperties = Historic(32814);
constexpr int kCmdToolsClipboardWizard = Historic(32827);
constexpr int kCmdToolsOptions = Historic(32778);

// Window
constexpr int kCmdWindowNext = Historic(30680);      // Next Pane (F6)
constexpr int kCmdWindowPrevious = Historic(30681);  // Previous Pane (Shift+F6)
constexpr int kCmdWindowNew = Historic(30648);       // New Window
constexpr int kCmdWindowCascade = Historic(30650);
constexpr int kCmdWindowTileHorizontal = Historic(30651);
constexpr int kCmdWindowTileVertical = Historic(30652);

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
