/*
 * Keeps the editor's menus and toolbars as constant tables and hands them out by number. A menu
 * table is a flat list whose nesting lies only in its flags, so the order of the rows is the
 * structure: moving a row or dropping a flag changes which menu the rows after it belong to. The
 * lookups at the end return spans and strings over static storage, so callers free nothing. An
 * unknown number gives an empty span or a null pointer, not an error.
 */
#include "binary_editor/ui/menu_resources.h"

#include "binary_editor/ui/command_ids.h"

namespace dravent::ui {

namespace {

// Each flag is a bit of its own, so a row can join several with |. C | E is 0x10000 | 0x80 =
// 0x10080: a checkable item that also closes its menu.
constexpr unsigned P = kMenuPopup;
// Whoever appends an item to a menu must move this flag from the old last row to the new one;
// otherwise the new row falls to the level above.
constexpr unsigned E = kMenuEnd;
constexpr unsigned C = kMenuCheck;
constexpr unsigned R = kMenuRadio;
// A pop-up row has id 0 as well; the empty text is what tells a separator from it. The flags are
// 0, so a separator cannot close a menu, and an item with the end flag has to follow it.
constexpr MenuTemplateItem kSeparator = {0, 0, ""};

// The frame with no document: only what works without one.
constexpr MenuTemplateItem kEmptyFrame[] = {
    {P, 0, "&File"},
    {0, kCmdFileNew, "&New\tCtrl+N"},
    {0, kCmdFileOpen, "&Open...\tCtrl+O"},
    kSeparator,
    {0, kCmdFilePrintSetup, "P&rint Setup..."},
    kSeparator,
    {E, kCmdAppExit, "E&xit"},
    {P, 0, "&View"},
    {C, kCmdViewToolbarGeneral, "&General Toolbar"},
    {C, kCmdViewToolbarView, "&View Toolbar"},
    {C, kCmdViewToolbarTools, "&Tools Toolbar"},
    {C | E, kCmdViewStatusBar, "&Status Bar"},
    {P, 0, "&Tools"},
    {E, kCmdToolsOptions, "&Options..."},
    {P | E, 0, "&Help"},
    {0, kCmdHelp, "&Help Topics\tF1"},
    {0, kCmdHelpWhatsThis, "&What's This?\tShift+F1"},
    {0, kCmdHelpTipOfTheDay, "&Tip of the Day..."},
    kSeparator,
    {E, kCmdHelpAbout, "&About Dravent..."},
};

// Read as a tree, File opens a level, Exit closes it with E, and Edit is then the next entry of
// the bar. Help has P | E, which makes it the last entry of the bar, yet its own items still
// follow and About closes them. A new top-level menu therefore goes before Help, with E on its own
// last item.
constexpr MenuTemplateItem kDocument[] = {
    {P, 0, "&File"},
    {0, kCmdFileNew, "&New\tCtrl+N"},
    {0, kCmdFileOpen, "&Open...\tCtrl+O"},
    {0, kCmdFileClose, "&Close"},
    {0, kCmdFileSave, "&Save\tCtrl+S"},
    {0, kCmdFileSaveAs, "Save &As..."},
    kSeparator,
    {0, kCmdToolsProperties, "Propert&ies"},
    kSeparator,
    {0, kCmdFilePrint, "&Print...\tCtrl+P"},
    {0, kCmdFilePrintPreview, "Print Pre&view"},
    {0, kCmdFilePrintSetup, "P&rint Setup..."},
    kSeparator,
    {E, kCmdAppExit, "E&xit"},
    {P, 0, "&Edit"},
    {0, kCmdEditUndo, "&Undo\tCtrl+Z"},
    kSeparator,
    {0, kCmdEditCut, "Cu&t\tCtrl+X"},
    {0, kCmdEditCopy, "&Copy\tCtrl+C"},
    {0, kCmdEditPaste, "&Paste\tCtrl+V"},
    {0, kCmdEditDelete, "&Delete\tCtrl+D"},
    {0, kCmdEditCopySource, "Copy a&s Source Text...\tCtrl+Y"},
    kSeparator,
    {0, kCmdEditSelectAll, "Select &All\tCtrl+A"},
    kSeparator,
    {0, kCmdEditFindReplace, "&Find/Replace...\tCtrl+F"},
    {E, kCmdEditJump, "&Jump to...\tCtrl+J"},
    {P, 0, "&View"},
    {C, kCmdViewToolbarGeneral, "&General Toolbar"},
    {C, kCmdViewToolbarView, "&View Toolbar"},
    {C, kCmdViewToolbarTools, "&Tools Toolbar"},
    {C, kCmdViewStatusBar, "&Status Bar"},
    kSeparator,
    {R, kCmdViewByte, "&Byte\tF8"},
    {R, kCmdViewWord, "&Word\tF9"},
    {R, kCmdViewDouble, "&Double\tF10"},
    {R, kCmdViewLong, "&Long\tF11"},
    {R, kCmdViewAscii, "&ASCII View\tF12"},
    kSeparator,
    {C, kCmdViewAsciiPane, "ASCII &Pane\tF7"},
    {C, kCmdViewKeepCursor, "&Keep Cursor in Pane"},
    {0, kCmdViewBytesPerRow, "Bytes per &Row..."},
    kSeparator,
    {E, kCmdViewSetDefault, "Set &Default"},
    {P, 0, "&Insert"},
    {0, kCmdInsertFile, "&File..."},
    {0, kCmdInsertBytes, "Insert &Bytes..."},
    {E, kCmdInsertSymbol, "Insert &Symbol..."},
    {P, 0, "&Tools"},
    {0, kCmdToolsBookmarks, "&Bookmarks..."},
    {0, kCmdToolsAddBookmark, "&Add Bookmark...\tCtrl+B"},
    kSeparator,
    {0, kCmdToolsTruncate, "&Truncate file"},
    kSeparator,
    {0, kCmdToolsClipboardWizard, "&Clipboard Wizard..."},
    kSeparator,
    {E, kCmdToolsOptions, "&Options..."},
    {P, 0, "&Window"},
    {0, kCmdWindowNew, "&New Window"},
    {0, kCmdWindowCascade, "&Cascade"},
    {0, kCmdWindowTileHorizontal, "Tile &Horizontally"},
    {0, kCmdWindowTileVertical, "Tile &Vertically"},
    kSeparator,
    {0, kCmdWindowNext, "Ne&xt Pane\tF6"},
    {E, kCmdWindowPrevious, "P&revious Pane\tShift+F6"},
    {P | E, 0, "&Help"},
    {0, kCmdHelp, "&Help Topics\tF1"},
    {0, kCmdHelpWhatsThis, "&What's This?\tShift+F1"},
    {0, kCmdHelpTipOfTheDay, "&Tip of the Day..."},
    kSeparator,
    {E, kCmdHelpAbout, "&About Dravent..."},
};

// Over the address column.
constexpr MenuTemplateItem kAddressColumn[] = {
    {P | E, 0, "Address"},
    {0, kCmdEditUndo, "&Undo\tCtrl+Z"},
    kSeparator,
    {0, kCmdEditCut, "Cu&t\tCtrl+X"},
    {0, kCmdEditCopy, "&Copy\tCtrl+C"},
    {0, kCmdEditPaste, "&Paste\tCtrl+V"},
    kSeparator,
    {0, kCmdEditJump, "&Jump to...\tCtrl+J"},
    {E, kCmdToolsAddBookmark, "&Add Bookmark...\tCtrl+B"},
};

// Over the hexadecimal pane and over the ASCII pane: the same commands. The
// view commands carry their keys as in the View menu.
constexpr MenuTemplateItem kPanes[] = {
    {P | E, 0, "Pane"},
    {0, kCmdEditUndo, "&Undo\tCtrl+Z"},
    kSeparator,
    {0, kCmdEditCut, "Cu&t\tCtrl+X"},
    {0, kCmdEditCopy, "&Copy\tCtrl+C"},
    {0, kCmdEditPaste, "&Paste\tCtrl+V"},
    kSeparator,
    {P, 0, "&Insert"},
    {0, kCmdInsertFile, "&File..."},
    {0, kCmdInsertBytes, "&Bytes..."},
    {E, kCmdInsertSymbol, "&Symbol..."},
    {P, 0, "&View"},
    {R, kCmdViewByte, "&Byte\tF8"},
    {R, kCmdViewWord, "&Word\tF9"},
    {R, kCmdViewDouble, "&Double\tF10"},
    {R, kCmdViewLong, "&Long\tF11"},
    {R, kCmdViewAscii, "&ASCII View\tF12"},
    kSeparator,
    {C | E, kCmdViewAsciiPane, "ASCII &Pane\tF7"},
    kSeparator,
    {0, kCmdEditJump, "&Jump to...\tCtrl+J"},
    {E, kCmdToolsAddBookmark, "&Add Bookmark...\tCtrl+B"},
};

// These commands all have a row in kDocument too, so each picture has a menu item to go to. No
// command stands in two of the three toolbar tables; keep it so when adding a button, or the
// picture would depend on which table is searched first.
constexpr ToolbarButton kGeneralButtons[] = {
    {kCmdFileNew, "new"},         {kCmdFileOpen, "open"},     {kCmdFileSave, "save"},
    {kCmdEditCut, "cut"},         {kCmdEditCopy, "copy"},     {kCmdEditPaste, "paste"},
    {kCmdEditUndo, "undo"},       {kCmdEditFindReplace, "find"}, {kCmdFilePrint, "print"},
    {kCmdHelpAbout, "about"},     {kCmdHelpWhatsThis, "whats_this"},
};

// The grouping follows the toolbars, not the menus: the Tip of the Day button sits here although
// its command is in the Help menu.
constexpr ToolbarButton kViewButtons[] = {
    {kCmdViewAsciiPane, "ascii_pane"}, {kCmdViewByte, "byte"},        {kCmdViewWord, "word"},
    {kCmdViewDouble, "double"},        {kCmdViewLong, "long"},        {kCmdViewAscii, "ascii_view"},
    {kCmdViewKeepCursor, "keep_cursor"}, {kCmdViewBytesPerRow, "bytes_per_row"},
    {kCmdHelpTipOfTheDay, "tip"},
};

// These commands are spread over four menus of kDocument: Properties is under File, Jump under
// Edit, the three insert commands under Insert and the rest under Tools. A picture has to be found
// by its command, not by the menu's name.
constexpr ToolbarButton kToolsButtons[] = {
    {kCmdToolsBookmarks, "bookmarks"},     {kCmdToolsAddBookmark, "add_bookmark"},
    {kCmdToolsProperties, "properties"},   {kCmdToolsTruncate, "truncate"},
    {kCmdInsertBytes, "insert_bytes"},     {kCmdInsertFile, "insert_file"},
    {kCmdInsertSymbol, "insert_symbol"},   {kCmdEditJump, "jump"},
    {kCmdToolsClipboardWizard, "clipboard_wizard"}, {kCmdToolsOptions, "options"},
};

}  // namespace

// A number is unique only within its kind: 128 is kMenuEmptyFrame here and kToolbarGeneral in
// ToolbarResource. The caller must pick the function that fits the number, since a wrong pairing
// can return a filled but unrelated table.
std::span<const MenuTemplateItem> MenuResource(int id) {
  switch (id) {
    case kMenuEmptyFrame: return kEmptyFrame;
    case kMenuDocument: return kDocument;
    case kMenuAddressColumn: return kAddressColumn;
    // Both panes share one table, so a change to kPanes shows in both context menus.
    case kMenuHexPane:
    case kMenuAsciiPane: return kPanes;
    // The empty span has size 0, so a loop over it does nothing, but code that reads the first row
    // must test for this case.
    default: return {};
  }
}

std::span<const ToolbarButton> ToolbarResource(int id) {
  switch (id) {
    case kToolbarGeneral: return kGeneralButtons;
    case kToolbarView: return kViewButtons;
    case kToolbarTools: return kToolsButtons;
    default: return {};
  }
}

// Returns a picture's name, not its pixels. A miss gives null here, unlike the empty span of the
// other lookups, so test the result before making a string of it.
const char* BitmapResource(int id) {
  switch (id) {
    case kBitmapCheckSelected: return "menu_check_selected";
    case kBitmapCheck: return "menu_check";
    case kBitmapNewWindow: return "new_window";
    case kBitmapTile: return "tile_horizontal";
    case kBitmapCascade: return "cascade";
    case kBitmapDelete: return "delete";
    default: return nullptr;
  }
}

}  // namespace dravent::ui
