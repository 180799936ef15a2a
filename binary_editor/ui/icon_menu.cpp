#include "binary_editor/ui/icon_menu.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <wx/image.h>
#include <wx/menu.h>

#include "binary_editor/ui/art.h"

namespace dravent::ui {

namespace {

constexpr int kPw = kMenuPictureWidth;
constexpr int kPh = kMenuPictureHeight;
constexpr int kCheckMarkRoom = 16;

// ---------------------------------------------------------------- texts

// The text shown for a menu text: "&&" shows "&", "&x" shows x, whose byte
// offset goes to `mnemonic` (-1 when there is none).
std::string Shown(const std::string& text, int* mnemonic = nullptr) {
  std::string out;
  if (mnemonic) *mnemonic = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && mnemonic && *mnemonic < 0) *mnemonic = static_cast<int>(out.size());
    }
    out += text[i];
  }
  // Pango takes UTF-8 only.
  if (!g_utf8_validate(out.c_str(), static_cast<gssize>(out.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(out.c_str(), static_cast<gssize>(out.size()));
    out = valid;
    g_free(valid);
    if (mnemonic) *mnemonic = -1;
  }
  return out;
}

// A GTK label ("_" before the mnemonic, "__" for "_") as a menu text.
std::string FromGtkLabel(const char* label) {
  std::string out;
  for (const char* p = label ? label : ""; *p; ++p) {
    if (*p == '_' && p[1] != '\0') {
      ++p;
      if (*p != '_') out += '&';
      out += *p;
    } else if (*p == '&') {
      out += "&&";
    } else {
      out += *p;
    }
  }
  return out;
}

std::string BeforeTab(const std::string& text) { return text.substr(0, text.find('\t')); }

int TextWidth(GtkWidget* item, const std::string& shown) {
  PangoLayout* layout = gtk_widget_create_pango_layout(item, shown.c_str());
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return width;
}

// The height of a one-line menu bar in the theme, measured once on a bar
// that is never shown.
int SystemMenuHeight() {
  static const int height = [] {
    GtkWidget* bar = gtk_menu_bar_new();
    g_object_ref_sink(bar);
    GtkWidget* item = gtk_menu_item_new_with_mnemonic("_File");
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
    gtk_widget_show(item);
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(bar, &minimum, &natural);
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    return natural;
  }();
  return height;
}

// ---------------------------------------------------------------- colours

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double Luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{1, 1, 1};

// The theme's colours of a menu in the roles the painting needs. The theme
// has no 3-D colours: the light and shadow of frames and embossing are drawn
// from the menu colour, darker on a light menu and lighter on a dark one.
struct MenuColours {
  Rgb menu, text, highlight, highlightText, grayText;
  Rgb light, shadow;  // a raised frame is light above and left, shadow below and right
  Rgb embossLight;    // the offset copy under embossed text and pictures
  Rgb lightened;      // behind the picture of a checked command
};

std::optional<Rgb> StyleColour(GtkStyleContext* context, GtkStateFlags state, const char* property) {
  GdkRGBA* value = nullptr;
  gtk_style_context_save(context);
  gtk_style_context_set_state(context, state);
  gtk_style_context_get(context, state, property, &value, nullptr);
  gtk_style_context_restore(context);
  std::optional<Rgb> out;
  if (value != nullptr && value->alpha >= 0.5) out = Rgb{value->red, value->green, value->blue};
  if (value != nullptr) gdk_rgba_free(value);
  return out;
}

Rgb NamedColour(GtkStyleContext* context, const char* name, const Rgb& otherwise) {
  GdkRGBA value;
  if (gtk_style_context_lookup_color(context, name, &value)) return {value.red, value.green, value.blue};
  return otherwise;
}

MenuColours ReadColours(GtkWidget* item) {
  MenuColours c;
  GtkStyleContext* context = gtk_widget_get_style_context(item);
  const auto direction = static_cast<GtkStateFlags>(gtk_style_context_get_state(context) &
                                                    (GTK_STATE_FLAG_DIR_LTR | GTK_STATE_FLAG_DIR_RTL));
  const auto state = [direction](int flags) { return static_cast<GtkStateFlags>(direction | flags); };
  GtkWidget* parent = gtk_widget_get_parent(item);
  GtkStyleContext* menuContext = parent ? gtk_widget_get_style_context(parent) : context;
  c.menu = StyleColour(menuContext, gtk_style_context_get_state(menuContext), "background-color")
               .value_or(NamedColour(menuContext, "theme_base_color", kWhite));
  c.text = StyleColour(context, state(GTK_STATE_FLAG_NORMAL), "color").value_or(kBlack);
  c.highlight = StyleColour(context, state(GTK_STATE_FLAG_PRELIGHT), "background-color")
                    .value_or(NamedColour(context, "theme_selected_bg_color", Rgb{0.2, 0.4, 0.8}));
  c.highlightText = StyleColour(context, state(GTK_STATE_FLAG_PRELIGHT), "color").value_or(kWhite);
  c.grayText = StyleColour(context, state(GTK_STATE_FLAG_INSENSITIVE), "color").value_or(Mix(c.menu, c.text, 0.5));
  const bool lightMenu = Luma(c.menu) > 0.5;
  c.shadow = Mix(c.menu, kBlack, lightMenu ? 0.45 : 0.6);
  c.light = Luma(c.menu) > 0.85 ? Mix(c.menu, kBlack, 0.12) : Mix(c.menu, kWhite, 0.6);
  c.embossLight = lightMenu ? kWhite : Mix(c.menu, kBlack, 0.7);
  const auto lighten = [](double v) { return (std::floor(v * 255 + 0.5) / 2 + 127) / 255; };
  c.lightened = {lighten(c.menu.r), lighten(c.menu.g), lighten(c.menu.b)};
  return c;
}

// ---------------------------------------------------------------- painting

void SetColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The rectangle [x0, x1) x [y0, y1).
void Fill(cairo_t* cr, const Rgb& c, int x0, int y0, int x1, int y1) {
  if (x1 <= x0 || y1 <= y0) return;
  SetColour(cr, c);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
}

// A one-pixel frame on the edge of [x0, x1) x [y0, y1).
void Frame(cairo_t* cr, int x0, int y0, int x1, int y1, const Rgb& topLeft, const Rgb& bottomRight) {
  Fill(cr, topLeft, x0, y0, x1 - 1, y0 + 1);
  Fill(cr, topLeft, x0, y0, x0 + 1, y1 - 1);
  Fill(cr, bottomRight, x0, y1 - 1, x1, y1);
  Fill(cr, bottomRight, x1 - 1, y0, x1, y1);
}

void PaintPicture(cairo_t* cr, const MenuPicture& picture, int x, int y) {
  if (!picture.Ok()) return;
  cairo_set_source_surface(cr, picture.Surface(), x, y);
  cairo_rectangle(cr, x, y, picture.Width(), picture.Height());
  cairo_fill(cr);
}

// The picture's shape without its colours: every pixel that is not
// background, in `light` one pixel right and down, then in `shape` in place.
void PaintEmbossed(cairo_t* cr, const MenuPicture& picture, int x, int y, const Rgb& light, const Rgb& shape) {
  if (!picture.Ok()) return;
  const int w = picture.Width(), h = picture.Height();
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_t* source = picture.Surface();
  cairo_surface_flush(source);
  const unsigned char* from = cairo_image_surface_get_data(source);
  const int fromStride = cairo_image_surface_get_stride(source);
  unsigned char* to = cairo_image_surface_get_data(mask);
  const int toStride = cairo_image_surface_get_stride(mask);
  for (int j = 0; j < h; ++j) {
    const auto* row = reinterpret_cast<const uint32_t*>(from + j * fromStride);
    for (int i = 0; i < w; ++i) to[j * toStride + i] = (row[i] >> 24) != 0 ? 255 : 0;
  }
  cairo_surface_mark_dirty(mask);
  SetColour(cr, light);
  cairo_mask_surface(cr, mask, x + 1, y + 1);
  SetColour(cr, shape);
  cairo_mask_surface(cr, mask, x, y);
  cairo_surface_destroy(mask);
}

// One line of text centred in the height h, from x (or ending at `right`
// when that is 0 or more); the mnemonic underlined when asked.
void PaintText(cairo_t* cr, GtkWidget* item, const std::string& shown, int mnemonic, bool underline,
               const Rgb& colour, int x, int right, int h) {
  if (shown.empty()) return;
  PangoLayout* layout = gtk_widget_create_pango_layout(item, shown.c_str());
  if (underline && mnemonic >= 0) {
    PangoAttrList* attributes = pango_attr_list_new();
    PangoAttribute* line = pango_attr_underline_new(PANGO_UNDERLINE_LOW);
    line->start_index = static_cast<guint>(mnemonic);
    line->end_index = static_cast<guint>(g_utf8_next_char(shown.c_str() + mnemonic) - shown.c_str());
    pango_attr_list_insert(attributes, line);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  SetColour(cr, colour);
  cairo_move_to(cr, right >= 0 ? right - width : x, (h - height) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

bool MnemonicsShown(GtkWidget* item) {
  GtkWidget* top = gtk_widget_get_toplevel(item);
  return GTK_IS_WINDOW(top) && gtk_window_get_mnemonics_visible(GTK_WINDOW(top));
}

// The key the toolkit gave an item of its own (Ctrl+W for Close, Ctrl+Q for
// Exit ...), as it would show it; "" when there is none.
std::string ToolkitKeyText(GtkWidget* item) {
  std::string text;
  GList* closures = gtk_widget_list_accel_closures(item);
  for (GList* l = closures; l && text.empty(); l = l->next) {
    auto* closure = static_cast<GClosure*>(l->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    if (group == nullptr) continue;
    const GtkAccelKey* key = gtk_accel_group_find(
        group, [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean { return found == wanted; }, closure);
    if (key == nullptr || key->accel_key == 0) continue;
    gchar* label = gtk_accelerator_get_label(key->accel_key, key->accel_mods);
    if (label) text = label;
    g_free(label);
  }
  g_list_free(closures);
  return text;
}

// ---------------------------------------------------------------- widgets

constexpr char kRecordKey[] = "dravent-menu-record";

using RecordPointer = std::shared_ptr<CIconMenuItem>;

CIconMenuItem* RecordOf(GtkWidget* widget) {
  auto* held = static_cast<RecordPointer*>(g_object_get_data(G_OBJECT(widget), kRecordKey));
  return held ? held->get() : nullptr;
}

void AlignAndMeasure(GtkWidget* menu);

gboolean OnDrawItem(GtkWidget* widget, cairo_t* cr, gpointer) {
  const CIconMenuItem* record = RecordOf(widget);
  if (record == nullptr) return FALSE;
  CIconMenu::DrawItem(widget, cr, *record);
  return TRUE;  // the theme paints nothing of it
}

// The picture column is part of the item: no room kept for the toolkit's marks.
void OnToggleSizeRequest(GtkMenuItem*, gint* size, gpointer) { *size = 0; }

// The toolkit changed an item's text (Undo names what it takes back).
void OnLabelChanged(GObject* label, GParamSpec*, gpointer widget) {
  CIconMenuItem* record = RecordOf(GTK_WIDGET(widget));
  if (record == nullptr) return;
  std::string text = FromGtkLabel(gtk_label_get_label(GTK_LABEL(label)));
  if (const size_t tab = record->text.find('\t'); tab != std::string::npos) text += record->text.substr(tab);
  if (text == record->text) return;
  record->text = text;
  if (GtkWidget* menu = gtk_widget_get_parent(GTK_WIDGET(widget))) AlignAndMeasure(menu);
  gtk_widget_queue_draw(GTK_WIDGET(widget));
}

GtkStyleProvider* ItemStyle() {
  // The item's size is the measured one: the theme adds no room of its own.
  static GtkCssProvider* const provider = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "menuitem { padding: 0; min-height: 0; min-width: 0; }", -1, nullptr);
    return css;
  }();
  return GTK_STYLE_PROVIDER(provider);
}

// Makes an item widget ours: its record, painting and size.
void Attach(GtkWidget* widget, RecordPointer record) {
  const bool attached = RecordOf(widget) != nullptr;
  g_object_set_data_full(G_OBJECT(widget), kRecordKey, new RecordPointer(std::move(record)),
                         [](gpointer held) { delete static_cast<RecordPointer*>(held); });
  if (attached) return;
  g_signal_connect(widget, "draw", G_CALLBACK(OnDrawItem), nullptr);
  g_signal_connect(widget, "toggle-size-request", G_CALLBACK(OnToggleSizeRequest), nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), ItemStyle(),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The toolkit gives its stock commands (Cut, Copy ...) a picture of its own,
  // which would only make their items taller.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (GTK_IS_IMAGE_MENU_ITEM(widget)) gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(widget), nullptr);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget))) {
    // The key texts are painted in our column; the toolkit's own would only
    // widen the menu.
    if (GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), nullptr);
    if (GTK_IS_LABEL(label)) g_signal_connect(label, "notify::label", G_CALLBACK(OnLabelChanged), widget);
  }
}

// Lines up the key texts of a drop-down in one column: the part before the
// tab padded with blanks to the widest such part and one blank; then each
// item's size follows its text.
void AlignAndMeasure(GtkWidget* menu) {
  if (!GTK_IS_CONTAINER(menu)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  int widest = 0;
  for (GList* l = children; l; l = l->next) {
    auto* widget = static_cast<GtkWidget*>(l->data);
    if (const CIconMenuItem* record = RecordOf(widget))
      widest = std::max(widest, TextWidth(widget, Shown(BeforeTab(record->text)) + " "));
  }
  for (GList* l = children; l; l = l->next) {
    auto* widget = static_cast<GtkWidget*>(l->data);
    CIconMenuItem* record = RecordOf(widget);
    if (record == nullptr) continue;
    const size_t tab = record->text.find('\t');
    record->aligned = record->text;
    if (tab != std::string::npos) {
      std::string before = record->text.substr(0, tab);
      int width = TextWidth(widget, Shown(before));
      // Blanks in one go as far as their width says, then one by one.
      const int blank = std::max(TextWidth(widget, "  ") - TextWidth(widget, " "), 1);
      if (width < widest) before.append(static_cast<size_t>((widest - width) / blank), ' ');
      for (int guard = 0; guard < 64 && (width = TextWidth(widget, Shown(before))) < widest; ++guard) before += ' ';
      record->aligned = before + record->text.substr(tab);
    }
    CIconMenu::MeasureItem(widget, *record);
  }
  g_list_free(children);
}

// Items the toolkit's menu gains later (the recent files) are painted as
// the others, without a picture.
struct MenuHook {
  wxMenu* menu;
  std::shared_ptr<const CheckImages> checks;
};

void OnInsert(GtkMenuShell* shell, GtkWidget* child, gint, gpointer data) {
  if (!GTK_IS_MENU_ITEM(child) || GTK_IS_SEPARATOR_MENU_ITEM(child) || RecordOf(child) != nullptr) return;
  const auto* hook = static_cast<const MenuHook*>(data);
  auto record = std::make_shared<CIconMenuItem>();
  record->checks = hook->checks;
  record->menuFlags = kMenuOwnerDraw;
  wxMenuItem* found = nullptr;
  for (wxMenuItem* item : hook->menu->GetMenuItems())
    if (item->GetMenuItem() == child) found = item;
  if (found) {
    record->text = found->GetItemLabel().utf8_string();
    record->commandId = found->GetId();
  } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(child)); label && GTK_IS_LABEL(label)) {
    record->text = FromGtkLabel(gtk_label_get_label(GTK_LABEL(label)));
  }
  Attach(child, std::move(record));
  AlignAndMeasure(GTK_WIDGET(shell));
}

void HookMenu(wxMenu* menu, const std::shared_ptr<const CheckImages>& checks) {
  gtk_menu_set_reserve_toggle_size(GTK_MENU(menu->m_menu), FALSE);
  g_signal_connect_data(menu->m_menu, "insert", G_CALLBACK(OnInsert), new MenuHook{menu, checks},
                        [](gpointer hook, GClosure*) { delete static_cast<MenuHook*>(hook); },
                        G_CONNECT_AFTER);
  AlignAndMeasure(menu->m_menu);
}

}  // namespace

// ---------------------------------------------------------------- MenuPicture

MenuPicture::MenuPicture(const char* name, uint32_t transparentRgb) {
  const wxBitmap bitmap = Picture(name);
  if (!bitmap.IsOk()) return;
  const wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk()) return;
  const int w = image.GetWidth(), h = image.GetHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      uint32_t a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
      if (image.HasMask() && r == image.GetMaskRed() && g == image.GetMaskGreen() && b == image.GetMaskBlue()) a = 0;
      if (((r << 16) | (g << 8) | b) == (transparentRgb & 0xFFFFFF)) a = 0;
      row[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
  }
  cairo_surface_mark_dirty(surface);
  surface_ = surface;
}

MenuPicture::MenuPicture(const MenuPicture& other)
    : surface_(other.surface_ ? cairo_surface_reference(other.surface_) : nullptr) {}

MenuPicture& MenuPicture::operator=(MenuPicture other) {
  std::swap(surface_, other.surface_);
  return *this;
}

MenuPicture::~MenuPicture() {
  if (surface_) cairo_surface_destroy(surface_);
}

int MenuPicture::Width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int MenuPicture::Height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

// ---------------------------------------------------------------- CIconMenu

CIconMenu::CIconMenu() : checks_(std::make_shared<CheckImages>()) {}

CIconMenu::~CIconMenu() { DestroyItems(); }

bool CIconMenu::LoadOwnerDrawMenu(int resource) {
  const std::span<const MenuTemplateItem> items = MenuResource(resource);
  if (items.empty()) return false;
  return LoadMenuTemplate(items);
}

bool CIconMenu::LoadMenuTemplate(std::span<const MenuTemplateItem> items) {
  if (menu_ != nullptr || !popups_.empty() || !items_.empty()) return false;
  size_t pos = 0;
  if (ReadMenu(items, pos, *this) && pos == items.size() && !popups_.empty()) return true;
  // A broken template leaves no menu behind.
  auto checks = checks_;
  DestroyItems();
  checks_ = checks;
  return false;
}

bool CIconMenu::ReadMenu(std::span<const MenuTemplateItem> items, size_t& pos, CIconMenu& menu) {
  while (pos < items.size()) {
    const MenuTemplateItem& item = items[pos++];
    const std::string text = item.text ? item.text : "";
    if (item.flags & kMenuPopup) {
      auto sub = std::make_unique<CIconMenu>();
      sub->checks_ = menu.checks_;
      sub->transparent_ = menu.transparent_;
      sub->menu_ = new wxMenu;
      CIconMenu* raw = sub.get();
      menu.subMenus_.push_back(std::move(sub));
      menu.AppendItemWithImage(text, item.flags, 0, -1, raw);
      if (!ReadMenu(items, pos, *raw)) return false;
    } else {
      if (menu.menu_ == nullptr) return false;  // a menu bar holds pop-ups only
      menu.AppendItemWithImage(text, item.flags, item.id, -1, nullptr);
    }
    if (item.flags & kMenuEnd) {
      if (menu.menu_ != nullptr) HookMenu(menu.menu_, menu.checks_);
      return true;
    }
  }
  return false;  // no end flag before the end
}

void CIconMenu::AppendItemWithImage(const std::string& text, unsigned flags, int id, int source, CIconMenu* sub) {
  auto record = std::make_shared<CIconMenuItem>();
  record->text = text;
  record->imageSource = source;
  record->commandId = sub ? 0 : id;
  record->menuFlags = flags;
  record->checks = checks_;
  if (menu_ == nullptr) {
    // The menu bar's own items: the toolkit's plain text.
    if (sub) popups_.emplace_back(sub->menu_, text);
    items_.push_back(std::move(record));
    return;
  }
  const wxString label = wxString::FromUTF8(text);
  wxMenuItem* item = nullptr;
  if (sub) {
    item = menu_->AppendSubMenu(sub->menu_, label);
  } else if (id == 0) {
    menu_->AppendSeparator();  // the theme's own line
  } else {
    const wxItemKind kind = (flags & kMenuCheck) ? wxITEM_CHECK : (flags & kMenuRadio) ? wxITEM_RADIO : wxITEM_NORMAL;
    item = menu_->Append(id, label, wxEmptyString, kind);
  }
  if (item != nullptr && item->GetMenuItem() != nullptr) {
    // A key the toolkit added to a command of its own shows too.
    if (record->text.find('\t') == std::string::npos)
      if (const std::string key = ToolkitKeyText(item->GetMenuItem()); !key.empty()) record->text += "\t" + key;
    record->menuFlags |= kMenuOwnerDraw;
    if (source >= 0) LookUpPicture(*record, id, source);
    Attach(item->GetMenuItem(), record);
  }
  items_.push_back(std::move(record));
}

void CIconMenu::AppendItem(const std::string& text, unsigned flags, int id) {
  if (menu_ == nullptr) return;
  AppendItemWithImage(text, flags & ~kMenuPopup, id, -1, nullptr);
  AlignAndMeasure(menu_->m_menu);
}

bool CIconMenu::SetCheckImages(int unselected, int selected) {
  if (unselected < 0 || selected < 0) return false;
  const int ids[2] = {unselected, selected};
  for (int i = 0; i < 2; ++i) {
    const char* name = BitmapResource(ids[i]);
    checks_->ids[i] = ids[i];
    checks_->pictures[i] = name ? MenuPicture(name, transparent_) : MenuPicture();
  }
  return checks_->pictures[0].Ok() && checks_->pictures[1].Ok();
}

void CIconMenu::SetTransparentColor(uint32_t rgb) {
  transparent_ = rgb & 0xFFFFFF;
  for (auto& sub : subMenus_) sub->SetTransparentColor(rgb);
}

CIconMenuItem* CIconMenu::FindCommand(int id, CIconMenu** owner) {
  if (id == 0) return nullptr;
  for (auto& record : items_) {
    if (record->commandId == id) {
      *owner = this;
      return record.get();
    }
  }
  for (auto& sub : subMenus_)
    if (CIconMenuItem* found = sub->FindCommand(id, owner)) return found;
  return nullptr;
}

bool CIconMenu::SetItemImage(const char* text, int id, int source) {
  CIconMenu* owner = nullptr;
  CIconMenuItem* record = FindCommand(id, &owner);
  if (record == nullptr || owner->menu_ == nullptr) return false;
  wxMenuItem* item = owner->menu_->FindChildItem(id);
  if (text != nullptr) {
    record->text = text;
    if (item) item->SetItemLabel(wxString::FromUTF8(text));
  }
  record->imageSource = source;
  owner->LookUpPicture(*record, id, source);
  record->menuFlags |= kMenuOwnerDraw;
  if (item && item->GetMenuItem()) {
    AlignAndMeasure(owner->menu_->m_menu);
    gtk_widget_queue_draw(item->GetMenuItem());
  }
  return true;
}

void CIconMenu::LookUpPicture(CIconMenuItem& record, int id, int source) const {
  record.imageIndex = -1;
  record.picture = MenuPicture();
  const char* name = nullptr;
  int index = -1;
  const std::span<const ToolbarButton> buttons = ToolbarResource(source);
  if (!buttons.empty()) {
    // The button of that command on the toolbar; a command the toolbar
    // lacks gets no picture.
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].command == id) {
        index = static_cast<int>(i);
        name = buttons[i].picture;
        break;
      }
    }
  } else if ((name = BitmapResource(source)) != nullptr) {
    index = 0;
  }
  if (name == nullptr) return;
  record.picture = MenuPicture(name, transparent_);
  if (record.picture.Ok()) record.imageIndex = index;
}

wxMenuBar* CIconMenu::CreateMenuBar() {
  if (menu_ != nullptr || popups_.empty() || !ownsPopups_) return nullptr;
  auto* bar = new wxMenuBar;
  for (auto& [menu, title] : popups_) bar->Append(menu, wxString::FromUTF8(title));
  ownsPopups_ = false;
  return bar;
}

wxMenu* CIconMenu::GetSubMenu(size_t pos) const { return pos < popups_.size() ? popups_[pos].first : nullptr; }

void CIconMenu::DestroyItems() {
  while (!subMenus_.empty()) subMenus_.pop_back();  // last first
  items_.clear();
  if (ownsPopups_)
    for (auto& popup : popups_) delete popup.first;
  popups_.clear();
  ownsPopups_ = true;
  checks_ = std::make_shared<CheckImages>();
}

// ---------------------------------------------------------------- measure and paint

void CIconMenu::MeasureItem(GtkWidget* item, const CIconMenuItem& record) {
  // The tab measures as a blank. Beside the measured width every item keeps
  // the room of a check mark, as menus do for the items they let a program draw.
  std::string full = record.aligned.empty() ? record.text : record.aligned;
  std::replace(full.begin(), full.end(), '\t', ' ');
  const int width = TextWidth(item, Shown(full)) + 2 * kPw + kCheckMarkRoom;
  const int height = std::max(kPh + 4, SystemMenuHeight() - 4);
  gtk_widget_set_size_request(item, width, height);
}

void CIconMenu::DrawItem(GtkWidget* item, cairo_t* cr, const CIconMenuItem& record) {
  GtkAllocation area;
  gtk_widget_get_allocation(item, &area);
  const int w = area.width, h = area.height;
  const GtkStateFlags state = gtk_widget_get_state_flags(item);
  const bool selected = (state & GTK_STATE_FLAG_PRELIGHT) != 0;
  const bool grayed = !gtk_widget_is_sensitive(item);
  const bool checked = GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  const MenuColours c = ReadColours(item);
  const Rgb text = selected ? c.highlightText : c.text;

  const bool picture = record.imageSource != -1;
  const CheckImages* checks = record.checks.get();
  const int checkIndex = selected ? 1 : 0;
  const bool checkImage = checked && !picture && checks != nullptr && checks->ids[checkIndex] > 0 &&
                          checks->pictures[checkIndex].Ok();

  // Background: the highlight leaves the picture's place in the menu colour.
  Fill(cr, c.menu, 0, 0, w, h);
  if (selected) Fill(cr, c.highlight, picture || checkImage ? kPw + 4 : 0, 0, w, h);

  // The picture's place.
  const int f = std::max((h - kPh - 4) / 2, 0);
  const int x0 = 1, y0 = f + 1, x1 = kPw + 3, y1 = f + kPh + 3;
  const int px = 2, py = f + 2;
  if (checkImage) {
    Fill(cr, c.menu, x0, y0, x1, y1);
    PaintPicture(cr, checks->pictures[checkIndex], px, py);
  } else if (picture && grayed) {
    Fill(cr, c.menu, x0, y0, x1, y1);
    PaintEmbossed(cr, record.picture, px, py, c.embossLight, c.grayText);
  } else if (picture && selected) {
    Fill(cr, c.menu, x0, y0, x1, y1);
    if (checked) Frame(cr, x0, y0, x1, y1, c.shadow, c.light);
    else Frame(cr, x0, y0, x1, y1, c.light, c.shadow);
    PaintPicture(cr, record.picture, px, py);
  } else if (picture) {
    if (checked) {
      Fill(cr, c.lightened, x0, y0, x1, y1);
      Frame(cr, x0, y0, x1, y1, c.shadow, c.light);
    } else {
      Fill(cr, c.menu, x0, y0, x1, y1);
    }
    PaintPicture(cr, record.picture, px, py);
  }

  // The text, and the key text right-aligned 16 pixels from the right edge.
  const size_t tab = record.text.find('\t');
  int mnemonic = -1;
  const std::string before = Shown(record.text.substr(0, tab), &mnemonic);
  const std::string after = tab == std::string::npos ? std::string() : Shown(record.text.substr(tab + 1));
  const bool underline = MnemonicsShown(item);
  const int tx = kPw + 8, right = w - kPw;
  const auto paint = [&](const Rgb& colour, int dx, int dy) {
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    PaintText(cr, item, before, mnemonic, underline, colour, tx, -1, h);
    PaintText(cr, item, after, -1, false, colour, 0, right, h);
    cairo_restore(cr);
  };
  if (!grayed) {
    paint(text, 0, 0);
  } else if (selected) {
    paint(c.menu, 0, 0);
  } else {
    paint(c.embossLight, 1, 1);
    paint(c.grayText, 0, 0);
  }

  // A checked item with neither picture nor check-mark picture: a drawn mark.
  if (checked && !picture && !checkImage) {
    const int m = (kPw - 3) / 2, x = m, y = f + m;
    SetColour(cr, text);
    const auto dot = [cr](int i, int j) { cairo_rectangle(cr, i, j, 1, 1); };
    dot(x, y + 2); dot(x, y + 3); dot(x, y + 4);
    dot(x + 1, y + 3); dot(x + 1, y + 4); dot(x + 1, y + 5);
    dot(x + 2, y + 4);
    for (int i = 0; i <= 3; ++i) {
      dot(x + 2 + i, y + 5 - i);
      dot(x + 2 + i, y + 6 - i);
      dot(x + 3 + i, y + 3 - i);
    }
    dot(x + 6, y + 1); dot(x + 6, y + 2);
    cairo_fill(cr);
  }

  // A sub-menu's arrow in the right margin.
  if (gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) != nullptr) {
    const int ax = w - kPw + 5, cy = h / 2;
    SetColour(cr, grayed ? c.grayText : text);
    cairo_move_to(cr, ax, cy - 4);
    cairo_line_to(cr, ax + 4, cy);
    cairo_line_to(cr, ax, cy + 4);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

}  // namespace dravent::ui
