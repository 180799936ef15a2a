#include "text_screen_maker/form_extras.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace form_extras {

namespace {

wxRect PixelRect(forms::Rect r) {
  const int x = forms::Px(r.left), y = forms::Px(r.top);
  return wxRect(x, y, forms::Px(r.left + r.width) - x, forms::Px(r.top + r.height) - y);
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// The scrolled window that holds the client area, and the client area, for
// a control inside it (null when there is none).
wxScrolledWindow* ViewOf(wxWindow* window, wxWindow** client) {
  for (wxWindow* w = window; w != nullptr; w = w->GetParent()) {
    if (auto* view = dynamic_cast<wxScrolledWindow*>(w->GetParent())) {
      *client = w;
      return view;
    }
  }
  return nullptr;
}

// The start of the view on one axis, in scroll units of `unit` pixels, that
// shows pixels [first, last) in a view `extent` pixels long now starting at
// unit `start`: unchanged where they show already, else moved as little as
// will do (the start of the range wins where the range is the longer).
int UnitsToShow(int start, int unit, int extent, int first, int last) {
  if (unit <= 0) return start;
  const int from = start * unit;
  if (first >= from && last <= from + extent) return start;
  if (first < from || last - first > extent) return first / unit;
  return (last - extent + unit - 1) / unit;
}

}  // namespace

void ScrollIntoView(forms::Control& control, int marginX, int marginY) {
  wxWindow* client = nullptr;
  wxScrolledWindow* view = ViewOf(control.window(), &client);
  if (view == nullptr || client == control.window()) return;
  wxPoint at;
  for (wxWindow* w = control.window(); w != client; w = w->GetParent()) at += w->GetPosition();
  wxRect want(at, control.window()->GetSize());
  want.Inflate(marginX, marginY);
  want.Intersect(wxRect(client->GetSize()));
  int ux = 0, uy = 0, px = 0, py = 0;
  view->GetViewStart(&ux, &uy);
  view->GetScrollPixelsPerUnit(&px, &py);
  const wxSize shown = view->GetClientSize();
  const int nx = UnitsToShow(ux, px, shown.x, want.GetLeft(), want.GetRight() + 1);
  const int ny = UnitsToShow(uy, py, shown.y, want.GetTop(), want.GetBottom() + 1);
  if (nx != ux || ny != uy) view->Scroll(nx, ny);
}

PixelSize HoldView(forms::Form& form, ViewHold& hold) {
  wxWindow* client = form.Client().window();
  auto* view = dynamic_cast<wxScrolledWindow*>(client->GetParent());
  if (view == nullptr) return {client->GetSize().x, client->GetSize().y};
  if (!hold.held) {
    view->GetViewStart(&hold.unitsX, &hold.unitsY);
    hold.focus = wxWindow::FindFocus();
    hold.held = true;
  }
  view->Scroll(0, 0);
  // A virtual size no larger than the window: nothing to scroll to.
  const wxSize shown = view->GetSize();
  view->SetVirtualSize(shown);
  return {std::min(shown.x, client->GetSize().x), std::min(shown.y, client->GetSize().y)};
}

void ReleaseView(forms::Form& form, ViewHold& hold) {
  wxWindow* client = form.Client().window();
  auto* view = dynamic_cast<wxScrolledWindow*>(client->GetParent());
  if (view == nullptr || !hold.held) return;
  view->SetVirtualSize(client->GetSize());
  view->Scroll(hold.unitsX, hold.unitsY);
  if (hold.focus != nullptr && hold.focus->IsShownOnScreen()) {
    // A text box gets its caret back where it was, nothing selected.
    auto* box = dynamic_cast<wxTextCtrl*>(hold.focus);
    const long caret = box ? box->GetInsertionPoint() : 0;
    hold.focus->SetFocus();
    if (box) box->SetInsertionPoint(caret);
  }
  hold.held = false;
  hold.focus = nullptr;
}

void Place(forms::Control& control, forms::Rect rect) { control.window()->SetSize(PixelRect(rect)); }

ComboBox::ComboBox(forms::Control& container, const std::string& name, forms::Rect rect,
                   const std::vector<std::string>& items) {
  wxArrayString choices;
  for (const std::string& item : items) choices.Add(FromUtf8(item));
  const wxRect r = PixelRect(rect);
  box_ = new wxChoice(container.window(), wxID_ANY, r.GetPosition(), r.GetSize(), choices, 0,
                      wxDefaultValidator, FromUtf8(name));
  box_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    if (click_) click_();
  });
}

std::string ComboBox::Text() const {
  const wxString text = box_->GetStringSelection();
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

int ComboBox::ListIndex() const { return box_->GetSelection(); }

void ComboBox::SetListIndex(int index) {
  if (index < 0 || index >= static_cast<int>(box_->GetCount())) return;
  box_->SetSelection(index);
  if (click_) click_();
}

CheckBox::CheckBox(forms::Control& container, const std::string& name, const std::string& caption,
                   forms::Rect rect) {
  const wxRect r = PixelRect(rect);
  box_ = new wxCheckBox(container.window(), wxID_ANY, FromUtf8(caption), r.GetPosition(),
                        r.GetSize(), 0, wxDefaultValidator, FromUtf8(name));
}

bool CheckBox::Value() const { return box_->GetValue(); }

void OnKeyPress(forms::Control& textBox, std::function<void(int& keyAscii)> handler) {
  auto* box = static_cast<wxTextCtrl*>(textBox.window());
  box->Bind(wxEVT_CHAR, [box, handler](wxKeyEvent& e) {
    int key = e.GetUnicodeKey();
    if (key == WXK_NONE) {  // arrows, function keys: no KeyPress
      e.Skip();
      return;
    }
    handler(key);
    if (key == 0) return;
    if (key == 8) {
      e.Skip();
      return;
    }
    // The (possibly changed) character goes in where the box would put it.
    // (the box's maximum length still holds).
    if (box->IsEditable()) box->WriteText(wxString(wxUniChar(static_cast<unsigned>(key))));
  });
}

void OnMouse(forms::Control& textBox, std::function<void()> click, std::function<void()> dblClick) {
  wxWindow* box = textBox.window();
  box->Bind(wxEVT_LEFT_DOWN, [click](wxMouseEvent& e) {
    e.Skip();  // the box takes the focus as usual
    if (click) click();
  });
  box->Bind(wxEVT_LEFT_DCLICK, [dblClick](wxMouseEvent& e) {
    e.Skip();
    if (dblClick) dblClick();
  });
}

void SetFocus(forms::Control& control) {
  control.window()->SetFocus();
  // A text box takes the focus with its caret at the start, nothing selected.
  if (auto* box = dynamic_cast<wxTextCtrl*>(control.window())) box->SetInsertionPoint(0);
}

void StyleTextBox(forms::Control& textBox, int points, bool bold) {
  wxWindow* box = textBox.window();
  box->SetFont(wxFont(wxFontInfo(points).Family(wxFONTFAMILY_MODERN).Bold(bold)));
  box->SetWindowStyleFlag(box->GetWindowStyleFlag() | wxTE_CENTRE);
}

void Beep() { wxBell(); }

void OnFirstActivate(forms::Form& form, std::function<void()> handler) {
  auto done = std::make_shared<bool>(false);
  form.frame()->Bind(wxEVT_ACTIVATE, [done, handler](wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive() && !*done) {
      *done = true;
      handler();
    }
  });
}

std::string BytesToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Utf8ToBytes(const std::string& utf8) {
  const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
  std::string out;
  for (wxUniChar c : text) out.push_back(c.GetValue() < 0x100 ? static_cast<char>(c.GetValue()) : '?');
  return out;
}

}  // namespace form_extras
