#include "text_screen_maker/form_extras.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <memory>

namespace form_extras {

namespace {

wxRect PixelRect(forms::Rect r) {
  const int x = forms::Px(r.left), y = forms::Px(r.top);
  return wxRect(x, y, forms::Px(r.left + r.width) - x, forms::Px(r.top + r.height) - y);
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

}  // namespace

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
