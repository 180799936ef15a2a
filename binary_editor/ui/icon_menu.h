// CIconMenu: menus whose drop-down items the editor measures and paints
// itself: the command's toolbar picture beside its text, a sunken button for a
// checked command with a picture, check-mark pictures for a checked command
// without one (a radio mark shows as a check), disabled items embossed, and
// the key texts of a drop-down right-aligned in one column. The items of the
// menu bar itself stay the toolkit's plain text.
//
// Built from a menu template (menu_resources.h): a menu bar or a context menu.
// The toolkit keeps the keyboard (navigation, mnemonics, accelerators) and the
// item states; only painting and size are ours. Under GTK each drop-down item
// is a widget: a "draw" handler that paints it and returns TRUE stands in for
// the theme, and its size request is the size measured here. Colours come
// from the theme's style context, so a dark theme reads as well as a light one.
//
// Each item's record belongs to its widget as much as to the menu: it lives
// until both are gone, so a menu may go before or after its widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "binary_editor/ui/menu_resources.h"

class wxMenu;
class wxMenuBar;
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace dravent::ui {

// A picture ready to paint: transparent where the picture has no pixel or
// shows the transparent colour.
class MenuPicture {
 public:
  MenuPicture() = default;
  // The program's picture of that name; empty when there is none.
  MenuPicture(const char* name, uint32_t transparentRgb);
  MenuPicture(const MenuPicture& other);
  MenuPicture& operator=(MenuPicture other);
  ~MenuPicture();
  bool Ok() const { return surface_ != nullptr; }
  int Width() const;
  int Height() const;
  cairo_surface_t* Surface() const { return surface_; }

 private:
  cairo_surface_t* surface_ = nullptr;
};

// The two check-mark pictures, shared by a menu and its sub-menus.
struct CheckImages {
  MenuPicture pictures[2];  // 0: an item not selected, 1: a selected one
  int ids[2] = {-1, -1};
};

// Flags of an item beyond those of the template.
constexpr unsigned kMenuOwnerDraw = 0x100;

struct CIconMenuItem {
  std::string text;     // as given: "&" before the mnemonic, "\t" before the key text
  std::string aligned;  // text with the part before "\t" padded to the drop-down's key column
  int imageIndex = -1;  // the picture's place in its source, -1 none
  int imageSource = -1;  // toolbar or picture resource, -1 none
  unsigned menuFlags = 0;
  int commandId = 0;
  MenuPicture picture;
  std::shared_ptr<const CheckImages> checks;
};

// Size of the pictures in the menus (the toolbars' pictures).
constexpr int kMenuPictureWidth = 16;
constexpr int kMenuPictureHeight = 16;
constexpr uint32_t kMenuTransparentColor = 0xC0C0C0;

class CIconMenu {
 public:
  CIconMenu();
  ~CIconMenu();
  CIconMenu(const CIconMenu&) = delete;
  CIconMenu& operator=(const CIconMenu&) = delete;

  // Builds the menus of template `resource`; false (and no menu) when there
  // is no such template or it is malformed.
  bool LoadOwnerDrawMenu(int resource);
  // The check-mark pictures of checked items without a picture; both ids
  // must be 0 or more.
  bool SetCheckImages(int unselected, int selected);
  // The colour that pictures added from now on leave transparent (0xRRGGBB).
  void SetTransparentColor(uint32_t rgb);
  // Gives the item of command `id` (here or, depth first, in a sub-menu) the
  // picture of that command from `source`, and `text` when given; false when
  // no item has that command.
  bool SetItemImage(const char* text, int id, int source);
  // Appends an item that the menu paints, without a picture (a drop-down only).
  void AppendItem(const std::string& text, unsigned flags, int id);
  // Lets go of the sub-menus, the records and the check marks; the menus
  // this object still owns (not handed to a menu bar) go with them.
  void DestroyItems();

  // The template's top-level pop-ups as a menu bar, which takes them; the
  // caller owns the bar. Null when nothing is loaded or a bar was made.
  wxMenuBar* CreateMenuBar();
  // Top-level pop-up `pos` (a context menu's one menu); null when there is none.
  wxMenu* GetSubMenu(size_t pos) const;

  // Painting and size of one drop-down item; the item's widget calls them.
  static void DrawItem(GtkWidget* item, cairo_t* cr, const CIconMenuItem& record);
  static void MeasureItem(GtkWidget* item, const CIconMenuItem& record);

 private:
  bool LoadMenuTemplate(std::span<const MenuTemplateItem> items);
  // Reads one menu's items from `pos` up to its end flag into `menu`.
  bool ReadMenu(std::span<const MenuTemplateItem> items, size_t& pos, CIconMenu& menu);
  void AppendItemWithImage(const std::string& text, unsigned flags, int id, int source, CIconMenu* sub);
  void LookUpPicture(CIconMenuItem& record, int id, int source) const;
  CIconMenuItem* FindCommand(int id, CIconMenu** owner);

  wxMenu* menu_ = nullptr;  // the drop-down painted here; null at the top level
  std::vector<std::shared_ptr<CIconMenuItem>> items_;
  std::vector<std::unique_ptr<CIconMenu>> subMenus_;
  std::vector<std::pair<wxMenu*, std::string>> popups_;  // top level: the pop-ups and their titles
  bool ownsPopups_ = true;
  std::shared_ptr<CheckImages> checks_;
  uint32_t transparent_ = kMenuTransparentColor;
};

}  // namespace dravent::ui
