// wxWidgets side of the forms layer. Frames, picture boxes, labels, buttons
// and option buttons are panels that paint themselves, so that they keep the
// exact pixel sizes they are given whatever the GTK theme asks for; text boxes
// are native text controls with the theme's entry padding taken off. The
// client area sits in a scrolled window, which scrolls only where the screen
// is too small for the form.
#include "platform/forms/forms.h"

#include <gtk/gtk.h>
#include <wx/wx.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/renderer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>

#include <cmath>
#include <stdexcept>

namespace forms {

// The division is done in double because integer division would cut the fraction off: 22 twips are
// 1.47 pixels and give 1, 23 are 1.53 and give 2.
int Px(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

namespace {

wxColour ToWx(Color c) {
  // Bit 31 marks a system colour whose number is in the low byte, so 0x80000005 asks for index 5.
  // Otherwise the low byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
  if (c & 0x80000000u) {
    int index = static_cast<int>(c & 0xFF);
    // An index past wx's table falls back to the window background, so GetColour is not asked for
    // a colour that does not exist.
    if (index >= wxSYS_COLOUR_MAX) index = wxSYS_COLOUR_WINDOW;
    return wxSystemSettings::GetColour(static_cast<wxSystemColour>(index));
  }
  return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

wxString FromUtf8(const std::string& s) {
  wxString text = wxString::FromUTF8(s.data(), s.size());
  // Line ends become a bare \n for wx. ToUtf8 does not turn them back, so text read from a text
  // box can differ from what was set.
  text.Replace("\r\n", "\n");
  return text;
}

std::string ToUtf8(const wxString& s) {
  wxScopedCharBuffer buf = s.utf8_str();
  // The length is passed along, so a zero character inside the text does not cut it short.
  return std::string(buf.data(), buf.length());
}

// Pixel rectangle of a twips rectangle: edges are rounded, so that boxes laid
// out on a twips grid meet without gaps.
wxRect PixelRect(Rect r) {
  // Width and height come from the rounded far edges. With left 20 and width 20 the edges are
  // Px(20) = 1 and Px(40) = 3, so the box is 2 pixels wide and a neighbour at left 40 starts at 3.
  // Rounding the width alone would give 1 and leave a gap.
  int x = Px(r.left), y = Px(r.top);
  return wxRect(x, y, Px(r.left + r.width) - x, Px(r.top + r.height) - y);
}

// A narrow sans-serif, close to the metrics the twips layouts were made for.
wxFont FormFont() {
  // The first installed face wins. If none is there, a generic sans-serif is used one point
  // smaller.
  for (const char* face : {"DejaVu Sans Condensed", "Liberation Sans Narrow", "Arial Narrow"}) {
    if (wxFontEnumerator::IsValidFacename(face)) return wxFont(wxFontInfo(8).FaceName(face));
  }
  return wxFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS));
}

class FormsApp : public wxApp {
 public:
  // Does not call the base class, so wx's own command-line parsing is skipped. It makes no window
  // either; forms are created after Init returns.
  bool OnInit() override { return true; }
};

}  // namespace

// A panel that paints itself as a frame, picture box, label, button or option
// button, and turns a press and release inside it into Click.
class Painted : public wxPanel {
 public:
  Painted(wxWindow* parent, Control* control, wxRect rect)
      : wxPanel(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
        control_(control) {
    // OnPaint clears the whole panel itself, so wx must not erase the background separately first,
    // which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &Painted::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &Painted::OnDown, this);
    // The second press of a quick pair arrives as a double-click event instead of a button-down.
    // Without this binding every other fast click on a button would be lost.
    Bind(wxEVT_LEFT_DCLICK, &Painted::OnDown, this);
    Bind(wxEVT_LEFT_UP, &Painted::OnUp, this);
    // When something else takes the mouse, no release will arrive here, so the press is dropped
    // without a Click. wx also expects a window that captures the mouse to handle this event.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { SetPressed(false); });
  }

 private:
  bool Clickable() const {
    Kind k = control_->kind();
    return k == Kind::PictureBox || k == Kind::Button || k == Kind::OptionButton || k == Kind::Label;
  }
  void SetPressed(bool pressed) {
    // pressed_ lives in the Control and is read by OnPaint; repainting on a change alone avoids
    // needless redraws.
    if (control_->pressed_ != pressed) {
      control_->pressed_ = pressed;
      Refresh();
    }
  }
  void OnDown(wxMouseEvent& e) {
    if (!Clickable()) {
      e.Skip();
      return;
    }
    // Capturing the mouse brings the release here even when the pointer has left the panel. The
    // test avoids capturing twice, which wx treats as an error.
    if (!HasCapture()) CaptureMouse();
    SetPressed(true);
  }
  void OnUp(wxMouseEvent& e) {
    if (HasCapture()) ReleaseMouse();
    // Read before SetPressed clears it. A Click needs both a press that began here and a release
    // inside the panel, so dragging off before letting go cancels it.
    bool was = control_->pressed_;
    SetPressed(false);
    if (was && wxRect(GetClientSize()).Contains(e.GetPosition())) {
      // The value changes before Click is raised, so the handler already sees the new choice.
      if (control_->kind() == Kind::OptionButton) control_->SetValue(true);
      control_->form_->Click(control_->name(), control_->index());
    }
  }

  void OnPaint(wxPaintEvent&) {
    // A paint handler has to create this object even if it draws nothing; otherwise the area stays
    // invalid and paint events keep coming.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour back = ToWx(control_->back_);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(ToWx(control_->fore_));
    const wxString caption = FromUtf8(control_->caption_);
    wxRendererNative& renderer = wxRendererNative::Get();
    switch (control_->kind()) {
      case Kind::Client:
        break;
      case Kind::Frame: {
        wxCoord tw = 0, th = 0;
        // An empty caption has no height to go by, so the height of "M" decides where the top line
        // runs.
        dc.GetTextExtent(caption.empty() ? wxString("M") : caption, &tw, &th);
        const int y = th / 2;
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        // Two outlines one pixel apart give an etched edge. In a 100 by 50 panel with text 14
        // high, the grey one spans x 0 to 98 and y 7 to 48, the white one x 1 to 99 and y 8 to 49.
        dc.DrawRectangle(0, y, size.x - 1, size.y - y - 1);
        dc.SetPen(wxPen(*wxWHITE));
        dc.DrawRectangle(1, y + 1, size.x - 1, size.y - y - 1);
        if (!caption.empty()) {
          dc.SetPen(*wxTRANSPARENT_PEN);
          dc.SetBrush(wxBrush(back));
          // Wipes the outline behind the caption, with 2 pixels to spare on each side: the patch
          // starts at 6 and the text at 8.
          dc.DrawRectangle(6, 0, tw + 4, th);
          dc.DrawText(caption, 8, 0);
        }
        break;
      }
      case Kind::PictureBox:
        if (control_->border_) {
          // Dark lines at the top and left with light ones at the right and bottom make the box
          // look sunken.
          dc.SetPen(wxPen(wxColour(128, 128, 128)));
          dc.DrawLine(0, 0, size.x, 0);
          dc.DrawLine(0, 0, 0, size.y);
          dc.SetPen(wxPen(wxColour(224, 224, 224)));
          dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
          dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
        }
        break;
      case Kind::Label:
        dc.DrawText(caption, 0, 0);
        break;
      case Kind::Button: {
        renderer.DrawPushButton(this, dc, wxRect(size), control_->pressed_ ? int(wxCONTROL_PRESSED) : 0);
        // Replaces the fore_ colour chosen above, so SetForeColor does not show on a button.
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        dc.DrawLabel(caption, wxRect(size), wxALIGN_CENTER);
        break;
      }
      case Kind::OptionButton: {
        // The circle is at most 13 pixels and centred vertically. In a row 20 high it sits at y 3
        // and covers x 1 to 13; the caption starts at x 18.
        const int box = std::min(13, size.y);
        int flags = control_->value_ ? int(wxCONTROL_CHECKED) : 0;
        if (control_->pressed_) flags |= wxCONTROL_PRESSED;
        renderer.DrawRadioBitmap(this, dc, wxRect(1, (size.y - box) / 2, box, box), flags);
        dc.DrawLabel(caption, wxRect(box + 5, 0, size.x - box - 5, size.y), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        break;
      }
      case Kind::TextBox:
        break;
    }
  }

  // Not owned. The Form holds each Control through a unique_ptr, so this address stays valid while
  // controls_ grows.
  Control* control_;
};

// One entry of the menu bar. x and width are pixels set by PlaceMenuBar, and both the painting and
// the hit test rely on them. A command entry raises Click itself instead of opening its items.
struct Form::Menu {
  std::string name, caption;
  bool command = false;
  bool enabled = true;
  int x = 0, width = 0;
  struct Item {
    std::string name, caption;
    bool separator = false;
  };
  std::vector<Item> items;
};

// --- Control ---------------------------------------------------------------

void Control::SetText(const std::string& text) {
  caption_ = text;
  if (kind_ == Kind::TextBox) {
    // ChangeValue sends no text event, so setting text from the program neither raises OnChange
    // nor runs the length check in AddTextBox.
    static_cast<wxTextCtrl*>(window_)->ChangeValue(FromUtf8(text));
  } else if (window_) {
    window_->Refresh();
  }
}

std::string Control::Text() const {
  // The native control is asked for its current text rather than relying on caption_, which holds
  // the last text set or accepted.
  if (kind_ == Kind::TextBox) return ToUtf8(static_cast<wxTextCtrl*>(window_)->GetValue());
  return caption_;
}

void Control::SetBackColor(Color color) {
  if (back_ == color) return;
  back_ = color;
  // A native text box must be told its colour; painted controls pick up back_ at their next paint.
  if (kind_ == Kind::TextBox) window_->SetBackgroundColour(ToWx(color));
  window_->Refresh();
}

void Control::SetForeColor(Color color) {
  if (fore_ == color) return;
  fore_ = color;
  if (kind_ == Kind::TextBox) window_->SetForegroundColour(ToWx(color));
  window_->Refresh();
}

void Control::SetVisible(bool visible) { window_->Show(visible); }
bool Control::Visible() const { return window_->IsShown(); }
void Control::BringToFront() { window_->Raise(); }

void Control::SetValue(bool chosen) {
  // Choosing a button first clears the chosen ones of its group. Passing false clears this button
  // alone, which can leave the group with none chosen.
  if (chosen && kind_ == Kind::OptionButton) {
    for (auto& other : form_->controls_) {
      if (other.get() != this && other->kind_ == Kind::OptionButton && other->name_ == name_ &&
          other->container_ == container_ && other->value_) {
        other->value_ = false;
        other->window_->Refresh();
      }
    }
  }
  if (value_ != chosen) {
    value_ = chosen;
    window_->Refresh();
  }
}

// --- Form ------------------------------------------------------------------

namespace {
// In pixels, unlike the twips sizes passed to the Form.
constexpr int kMenuBarHeight = 20;
}

Form::Form(const std::string& name, const std::string& caption, int clientWidth, int clientHeight) {
  // wx owns the frame, and Unload ends it through Destroy, so there is no delete in this class.
  frame_ = new wxFrame(nullptr, wxID_ANY, FromUtf8(caption), wxDefaultPosition, wxDefaultSize,
                       wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX));
  frame_->SetName(FromUtf8(name));
  // Set before the child windows are made, because they take their font from the parent when
  // created.
  frame_->SetFont(FormFont());
  const int w = Px(clientWidth), h = Px(clientHeight);
  // The bar's height is added to the form's: 4500 by 3000 twips give 300 by 200 pixels and a
  // client size of 300 by 220.
  frame_->SetClientSize(w, kMenuBarHeight + h);

  menuBar_ = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(w, kMenuBarHeight));
  menuBar_->SetBackgroundStyle(wxBG_STYLE_PAINT);
  menuBar_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(menuBar_);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_MENUBAR)));
    dc.Clear();
    dc.SetFont(menuBar_->GetFont());
    for (const auto& m : menus_) {
      dc.SetTextForeground(wxSystemSettings::GetColour(m->enabled ? wxSYS_COLOUR_MENUTEXT : wxSYS_COLOUR_GRAYTEXT));
      dc.DrawLabel(FromUtf8(m->caption), wxRect(m->x, 0, m->width, kMenuBarHeight), wxALIGN_CENTER);
    }
  });
  menuBar_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    for (const auto& m : menus_) {
      // The right edge is excluded, so with a first entry 40 wide, a press at x 40 belongs to the
      // second one.
      if (e.GetX() < m->x || e.GetX() >= m->x + m->width) continue;
      if (!m->enabled) return;
      if (m->command) {
        Click(m->name);
        return;
      }
      wxMenu popup;
      for (size_t i = 0; i < m->items.size(); ++i) {
        if (m->items[i].separator) {
          popup.AppendSeparator();
        } else {
          // Ids follow the item's position with separators counted, so an item, a separator and an
          // item give ids 1000 and 1002, and subtracting 1000 leads straight back to the item.
          popup.Append(static_cast<int>(1000 + i), FromUtf8(m->items[i].caption));
        }
      }
      const int chosen = menuBar_->GetPopupMenuSelectionFromUser(popup, wxPoint(m->x, kMenuBarHeight));
      const size_t at = static_cast<size_t>(chosen - 1000);
      // Dismissing the popup gives a negative id, which the first test rejects.
      if (chosen >= 1000 && at < m->items.size()) Click(m->items[at].name);
      return;
    }
  });

  viewport_ = new wxScrolledWindow(frame_, wxID_ANY, wxPoint(0, kMenuBarHeight), wxSize(w, h),
                                   wxHSCROLL | wxVSCROLL | wxBORDER_NONE);
  viewport_->SetScrollRate(10, 10);
  // The scrollable extent stays the full form size, so scroll bars appear once FitToScreen makes
  // the viewport smaller.
  viewport_->SetVirtualSize(w, h);
  // Scroll bars that show whenever there is something to scroll to.
  if (GTK_IS_SCROLLED_WINDOW(viewport_->GetHandle()))
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(viewport_->GetHandle()), FALSE);
  // The client area is built by hand, not through Add: it has no container and no entry in
  // byName_, so it is reached through Client() and not by name.
  auto client = std::make_unique<Control>();
  client->kind_ = Kind::Client;
  client->name_ = name;
  client->form_ = this;
  client->window_ = new Painted(viewport_, client.get(), wxRect(0, 0, w, h));
  client_ = client.get();
  controls_.push_back(std::move(client));

  frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    // The handler can act before the window goes but cannot stop it. If it calls Unload itself,
    // the call below returns at once.
    if (!unloading_ && close_) close_();
    Unload();
  });
}

Form::~Form() = default;

Control& Form::Add(Kind kind, Control& container, const std::string& name, int index,
                   const std::string& caption, Rect rect) {
  // Checked before anything is created, so a duplicate leaves the form as it was.
  if (byName_.count({name, index})) throw std::logic_error("forms: duplicate control " + name);
  auto control = std::make_unique<Control>();
  control->kind_ = kind;
  control->name_ = name;
  control->index_ = index;
  control->form_ = this;
  control->container_ = &container;
  control->caption_ = caption;
  if (kind == Kind::Label || kind == Kind::Frame || kind == Kind::OptionButton) {
    // The colour is copied once; recolouring the container later does not reach these controls.
    control->back_ = container.back_;
  }
  // Taken now because the unique_ptr is moved into controls_ below; the Control itself stays where
  // it is.
  Control& ref = *control;
  byName_[{name, index}] = control.get();
  controls_.push_back(std::move(control));
  // A text box leaves here with a null window_, which AddTextBox fills in.
  if (kind != Kind::TextBox) ref.window_ = new Painted(container.window_, &ref, PixelRect(rect));
  return ref;
}

Control& Form::AddFrame(Control& container, const std::string& name, int index, const std::string& caption,
                        Rect rect) {
  return Add(Kind::Frame, container, name, index, caption, rect);
}

Control& Form::AddPictureBox(Control& container, const std::string& name, int index, Rect rect, Color back,
                             bool border) {
  Control& c = Add(Kind::PictureBox, container, name, index, "", rect);
  c.back_ = back;
  c.border_ = border;
  return c;
}

Control& Form::AddLabel(Control& container, const std::string& name, int index, const std::string& caption,
                        Rect rect) {
  return Add(Kind::Label, container, name, index, caption, rect);
}

Control& Form::AddButton(Control& container, const std::string& name, int index, const std::string& caption,
                         Rect rect) {
  return Add(Kind::Button, container, name, index, caption, rect);
}

Control& Form::AddOptionButton(Control& container, const std::string& name, int index,
                               const std::string& caption, Rect rect) {
  return Add(Kind::OptionButton, container, name, index, caption, rect);
}

Control& Form::AddTextBox(Control& container, const std::string& name, int index, const std::string& text,
                          Rect rect, TextBoxStyle style) {
  Control& c = Add(Kind::TextBox, container, name, index, text, rect);
  long flags = wxBORDER_SUNKEN;
  if (style.readOnly) flags |= wxTE_READONLY;
  if (style.multiLine) flags |= wxTE_MULTILINE | wxVSCROLL;
  const wxRect r = PixelRect(rect);
  // The initial text is passed before the text event is bound, so creating a box does not raise
  // OnChange.
  auto* box = new wxTextCtrl(container.window_, wxID_ANY, FromUtf8(text), r.GetPosition(), r.GetSize(), flags);
  // The limit is kept here rather than by GTK: a GTK entry that is full
  // swallows typed keys before the program's character handler sees them.
  if (style.maxLength > 0 && !style.multiLine) c.maxLength_ = style.maxLength;
  c.back_ = kSystemWindowBackground;
  c.window_ = box;
  box->Bind(wxEVT_TEXT, [this, &c, box](wxCommandEvent&) {
    const wxString value = box->GetValue();
    if (c.maxLength_ > 0 && value.length() > static_cast<size_t>(c.maxLength_)) {
      // Too long: the box goes back to its last text, the caret where the insertion began.
      const long excess = static_cast<long>(value.length()) - static_cast<long>(FromUtf8(c.caption_).length());
      const long at = std::max(0L, box->GetInsertionPoint() - excess);
      box->ChangeValue(FromUtf8(c.caption_));
      box->SetInsertionPoint(std::min(at, box->GetLastPosition()));
      return;
    }
    // Stored before the handler runs, so caption_ is the last accepted text that a later overlong
    // edit returns to.
    c.caption_ = ToUtf8(value);
    RaiseChange(c.name(), c.index());
  });
  return c;
}

void Form::RaiseChange(const std::string& name, int index) {
  // find does not add an empty entry for a name without a handler; such a change is silently
  // ignored.
  auto it = change_.find(name);
  if (it != change_.end() && it->second) it->second(index);
}

void Form::AddMenu(const std::string& name, const std::string& caption) {
  auto m = std::make_unique<Menu>();
  m->name = name;
  m->caption = caption;
  menus_.push_back(std::move(m));
  PlaceMenuBar();
}

void Form::AddMenuCommand(const std::string& name, const std::string& caption) {
  AddMenu(name, caption);
  menus_.back()->command = true;
}

void Form::AddMenuItem(const std::string& menu, const std::string& name, const std::string& caption) {
  for (auto& m : menus_) {
    // An unknown menu name adds nothing and reports nothing.
    if (m->name == menu) m->items.push_back({name, caption, false});
  }
}

void Form::AddMenuSeparator(const std::string& menu, const std::string& name) {
  for (auto& m : menus_) {
    if (m->name == menu) m->items.push_back({name, "", true});
  }
}

void Form::PlaceMenuBar() {
  wxClientDC dc(menuBar_);
  dc.SetFont(menuBar_->GetFont());
  int x = 0;
  for (auto& m : menus_) {
    m->x = x;
    // 16 pixels of padding, 8 on each side of the centred caption. Captions 30 and 24 wide give
    // entries at 0 and 46, with widths 46 and 40.
    m->width = dc.GetTextExtent(FromUtf8(m->caption)).x + 16;
    x += m->width;
  }
  menuBar_->Refresh();
}

void Form::SetMenuEnabled(const std::string& name, bool enabled) {
  for (auto& m : menus_) {
    // Works on entries of the bar; items inside a popup have no enabled state.
    if (m->name == name) m->enabled = enabled;
  }
  menuBar_->Refresh();
}

bool Form::MenuEnabled(const std::string& name) const {
  for (const auto& m : menus_) {
    if (m->name == name) return m->enabled;
  }
  return false;
}

Control& Form::operator()(const std::string& name, int index) {
  auto it = byName_.find({name, index});
  if (it == byName_.end()) throw std::logic_error("forms: no control " + name + "(" + std::to_string(index) + ")");
  return *it->second;
}

bool Form::Has(const std::string& name, int index) const { return byName_.count({name, index}) != 0; }

// Setting a handler again for the same name replaces the earlier one.
void Form::OnClick(const std::string& name, std::function<void(int)> handler) { click_[name] = std::move(handler); }
void Form::OnChange(const std::string& name, std::function<void(int)> handler) {
  change_[name] = std::move(handler);
}
void Form::OnClose(std::function<void()> handler) { close_ = std::move(handler); }

void Form::Click(const std::string& name, int index) {
  auto it = click_.find(name);
  if (it != click_.end() && it->second) it->second(index);
}

// A form larger than the work area of its screen gets a window that fits,
// placed at the area's top left, and scroll bars to reach the rest. The
// window manager's frame is known only once the window is shown: until
// then a title bar is allowed for, and the window shrinks again when the
// frame turns out larger.
void Form::FitToScreen(bool shown) {
  const int index = wxDisplay::GetFromWindow(frame_);
  const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
  // The client panel keeps its full size while the viewport shrinks, so it tells how large the
  // form wants to be.
  const wxSize full(client_->window_->GetSize().x, kMenuBarHeight + client_->window_->GetSize().y);
  const wxSize known = frame_->GetSize() - frame_->GetClientSize();
  const wxSize decor(std::max(known.x, shown ? 0 : 2), std::max(known.y, shown ? 0 : 26));
  const wxSize now = frame_->GetClientSize();
  // With a work area of 1024 by 768 and the assumed 2 by 26 decoration, a form of 1100 by 900 gets
  // 1022 by 742.
  wxSize fitted(std::min(full.x, area.width - decor.x), std::min(full.y, area.height - decor.y));
  // Once shown, the window may shrink but not grow. This also ends the cycle in which resizing
  // here sends a size event that calls this method again: the next pass finds nothing to change
  // and returns.
  if (shown) fitted.DecTo(now);
  if (fitted == now) return;
  frame_->SetClientSize(fitted);
  menuBar_->SetSize(fitted.x, kMenuBarHeight);
  viewport_->SetSize(0, kMenuBarHeight, fitted.x, fitted.y - kMenuBarHeight);
  frame_->Move(area.GetTopLeft());
}

void Form::Show() {
  FitToScreen(false);
  frame_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Lets wx go on with its own handling of the size event.
    e.Skip();
    FitToScreen(true);
  });
  frame_->Show();
}

void Form::Unload() {
  // Keeps Destroy to a single call when the close handler, the close event and the program all ask
  // for it.
  if (unloading_) return;
  unloading_ = true;
  // wx deletes a destroyed frame later, from the event loop, so this may be called inside a click
  // handler of one of its own controls.
  frame_->Destroy();
}

// --- dialogs ---------------------------------------------------------------

std::string ShowOpenDialog(Form& owner, const std::string& filter, bool mustExist) {
  long flags = wxFD_OPEN;
  if (mustExist) flags |= wxFD_FILE_MUST_EXIST;
  wxFileDialog dialog(owner.frame(), "Open", "", "", FromUtf8(filter), flags);
  if (dialog.ShowModal() != wxID_OK) return "";
  // The path comes in the file system's encoding, ready for opening the file.
  return std::string(dialog.GetPath().fn_str());
}

std::string ShowSaveDialog(Form& owner, const std::string& filter) {
  wxFileDialog dialog(owner.frame(), "Save As", "", "", FromUtf8(filter), wxFD_SAVE);
  if (dialog.ShowModal() != wxID_OK) return "";
  return std::string(dialog.GetPath().fn_str());
}

MsgResult MsgBox(Form* owner, const std::string& text, const std::string& title, MsgButtons buttons) {
  long style = buttons == MsgButtons::OkCancel ? (wxOK | wxCANCEL) : wxOK;
  wxMessageDialog box(owner ? owner->frame() : nullptr, FromUtf8(text), FromUtf8(title), style);
  // Any answer other than OK counts as Cancel.
  return box.ShowModal() == wxID_OK ? MsgResult::Ok : MsgResult::Cancel;
}

// --- start and loop --------------------------------------------------------

bool Init(int argc, char** argv) {
  // The application object must be set before wxEntryStart; wx takes ownership and deletes it
  // during cleanup.
  wxApp::SetInstance(new FormsApp);
  if (!wxEntryStart(argc, argv)) return false;
  if (!wxTheApp->CallOnInit()) return false;
  // Let text boxes be as small as their twips say.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "entry { min-height: 0; padding: 0 2px; }", -1, nullptr);
  // Needs the screen, so it has to come after wxEntryStart has started GTK. The rule applies to
  // every entry the program shows on that screen.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen holds its own reference to the provider, so ours can be dropped.
  g_object_unref(css);
  return true;
}

int RunLoop() { return wxTheApp->OnRun(); }

void Shutdown() {
  // Called by hand because the program does not go through wxEntry. It must come before
  // wxEntryCleanup, which deletes the application object.
  wxTheApp->OnExit();
  wxEntryCleanup();
}

}  // namespace forms
