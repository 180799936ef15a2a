// What glyphora needs beside the shared forms layer: combo boxes (pick from
// the list), a check box, and the text-box events KeyPress, Click and
// DblClick, with focus, alignment and a beep. Built on wxWidgets like the
// layer; only the window code includes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"

class wxChoice;
class wxCheckBox;
class wxWindow;

namespace form_extras {

// A drop-down list whose text is always one of its entries. Click comes when
// the user picks an entry, and when the program sets the list index.
class ComboBox {
 public:
  ComboBox(forms::Control& container, const std::string& name, forms::Rect rect,
           const std::vector<std::string>& items);
  std::string Text() const;
  int ListIndex() const;
  void SetListIndex(int index);
  void OnClick(std::function<void()> handler) { click_ = std::move(handler); }

 private:
  wxChoice* box_ = nullptr;
  std::function<void()> click_;
};

class CheckBox {
 public:
  CheckBox(forms::Control& container, const std::string& name, const std::string& caption,
           forms::Rect rect);
  bool Value() const;

 private:
  wxCheckBox* box_ = nullptr;
};

// KeyPress of a text box: the handler gets the typed character's code (8 for
// Backspace, 13 for Enter) and may change it; 0 keeps it out of the box.
void OnKeyPress(forms::Control& textBox, std::function<void(int& keyAscii)> handler);
// Click (a press inside the box, which also takes the focus) and DblClick.
void OnMouse(forms::Control& textBox, std::function<void()> click, std::function<void()> dblClick);
void SetFocus(forms::Control& control);
// Centred text in a font of `points` (bold when asked).
void StyleTextBox(forms::Control& textBox, int points, bool bold);
void Beep();
// Runs once, when the form is first activated.
void OnFirstActivate(forms::Form& form, std::function<void()> handler);

// Where the form's client area scrolls (on a screen too small for the
// form): scrolls it so that `control`, with `marginX` and `marginY` pixels
// round it where the client area has them, is in view. Nothing moves where
// it is in view already.
void ScrollIntoView(forms::Control& control, int marginX, int marginY);

// Holding the client area still at its top left, without scroll bars, while
// something fitted to the window is shown over it.
struct ViewHold {
  bool held = false;
  int unitsX = 0, unitsY = 0;     // where the view was, in scroll units
  wxWindow* focus = nullptr;      // what had the keyboard focus
};
struct PixelSize {
  int width = 0, height = 0;
};
// Holds the view and gives the size, in pixels, that the window shows of the
// client area.
PixelSize HoldView(forms::Form& form, ViewHold& hold);
// Lets the view scroll again, back where it was, and gives the focus back
// (call it once the controls it had are shown again).
void ReleaseView(forms::Form& form, ViewHold& hold);
// Moves and sizes a control inside its container (twips).
void Place(forms::Control& control, forms::Rect rect);

// Cell texts are bytes (a project file may hold any); shown as Latin-1.
std::string BytesToUtf8(const std::string& bytes);
std::string Utf8ToBytes(const std::string& utf8);

}  // namespace form_extras
