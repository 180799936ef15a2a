// The menus and picture strips the editor builds its menus from, by number as
// a resource file would hold them: the two menu bars (no document open, a
// document open), the three context menus of the view, the toolbars whose
// buttons lend their pictures to the menu commands, and the plain pictures
// (check marks, Delete, New Window, Cascade, Tile).
#pragma once

#include <span>

namespace dravent::ui {

// One entry of a menu template, in the order a menu resource lists them: a
// pop-up's items follow it, and the end flag marks the last item of a menu.
struct MenuTemplateItem {
  unsigned flags;
  int id;  // 0 with an empty text: a separator
  const char* text;  // "&" before the mnemonic, "\t" before the key text
};
constexpr unsigned kMenuPopup = 0x10;
constexpr unsigned kMenuEnd = 0x80;
// The toolkit has to know up front which items carry a mark.
constexpr unsigned kMenuCheck = 0x10000;
constexpr unsigned kMenuRadio = 0x20000;

// Menus.
constexpr int kMenuEmptyFrame = 128;  // no document open
constexpr int kMenuDocument = 129;
constexpr int kMenuAddressColumn = 135;
constexpr int kMenuHexPane = 136;
constexpr int kMenuAsciiPane = 137;

// Picture sources: toolbars (a button's picture) and plain pictures.
constexpr int kToolbarGeneral = 128;
constexpr int kToolbarTools = 140;
constexpr int kToolbarView = 26628;
constexpr int kBitmapCheckSelected = 157;
constexpr int kBitmapCheck = 158;
constexpr int kBitmapNewWindow = 159;
constexpr int kBitmapTile = 160;
constexpr int kBitmapCascade = 161;
constexpr int kBitmapDelete = 162;

// A menu template; empty when there is none of that number.
std::span<const MenuTemplateItem> MenuResource(int id);

// A toolbar's buttons in order (separators left out): each button's command
// and the name of its picture in the program's pictures.
struct ToolbarButton {
  int command;
  const char* picture;
};
// Empty when the number names no toolbar.
std::span<const ToolbarButton> ToolbarResource(int id);
// The picture of a plain picture resource; null when there is none.
const char* BitmapResource(int id);

}  // namespace dravent::ui
