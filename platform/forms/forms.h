// A small forms layer over wxWidgets: one window (`Form`) holding frames,
// picture boxes, labels, buttons, option buttons and text boxes, each found by
// its name and index (control arrays share a name), placed in twips relative to
// its container, raising Click through one handler per name. A menu bar of
// top-level menus and commands, file dialogs and message boxes go with it.
// Colours are 32-bit values with red in bits 0-7, green 8-15, blue 16-23, or a
// system-colour reference (bit 31 set, e.g. 0x80000005 window background).
// Texts are UTF-8. Only the program's front end includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxFrame;
class wxScrolledWindow;
class wxWindow;

namespace forms {

using Color = uint32_t;
constexpr Color kSystemWindowBackground = 0x80000005u;
constexpr Color kSystemButtonFace = 0x8000000Fu;
constexpr Color kSystemWindowText = 0x80000008u;
constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch

// Twips to pixels, rounded to the nearest pixel.
int Px(int twips);

// Left, top, width, height in twips.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

enum class Kind { Client, Frame, PictureBox, Label, Button, OptionButton, TextBox };

struct TextBoxStyle {
  bool readOnly = false;
  bool multiLine = false;   // multi-line boxes get a vertical scroll bar
  int maxLength = 0;        // 0: no limit; typing and pasting past it change nothing
};

class Form;

// One control. Created by the Form's Add* calls and owned by the Form.
class Control {
 public:
  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  wxWindow* window() const { return window_; }

  // Caption of a frame, label, button or option button; text of a text box.
  void SetText(const std::string& text);
  std::string Text() const;
  void SetBackColor(Color color);
  Color BackColor() const { return back_; }
  void SetForeColor(Color color);
  void SetVisible(bool visible);
  bool Visible() const;
  void BringToFront();
  // Option buttons: chosen or not; choosing one clears the others of its
  // group (same name and container). Does not raise Click.
  void SetValue(bool chosen);
  bool Value() const { return value_; }

 private:
  friend class Form;
  friend class Painted;
  Kind kind_ = Kind::Client;
  std::string name_;
  int index_ = -1;
  Form* form_ = nullptr;
  Control* container_ = nullptr;
  wxWindow* window_ = nullptr;
  std::string caption_;
  Color back_ = kSystemButtonFace;
  Color fore_ = kSystemWindowText;
  bool value_ = false;
  bool border_ = false;
  bool pressed_ = false;
  int maxLength_ = 0;  // text boxes: 0 no limit
};

enum class MsgButtons { Ok, OkCancel };
enum class MsgResult { Ok, Cancel };

class Form {
 public:
  // A top-level window with `caption` and a client area (below the menu bar)
  // of the given size in twips.
  Form(const std::string& name, const std::string& caption, int clientWidth, int clientHeight);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // The client area, container of the form's top-level controls.
  Control& Client() { return *client_; }
  wxFrame* frame() const { return frame_; }

  Control& AddFrame(Control& container, const std::string& name, int index,
                    const std::string& caption, Rect rect);
  // A coloured box; `border` draws a thin sunken edge inside it.
  Control& AddPictureBox(Control& container, const std::string& name, int index, Rect rect,
                         Color back, bool border = true);
  Control& AddLabel(Control& container, const std::string& name, int index,
                    const std::string& caption, Rect rect);
  Control& AddButton(Control& container, const std::string& name, int index,
                     const std::string& caption, Rect rect);
  Control& AddOptionButton(Control& container, const std::string& name, int index,
                           const std::string& caption, Rect rect);
  Control& AddTextBox(Control& container, const std::string& name, int index,
                      const std::string& text, Rect rect, TextBoxStyle style = {});

  // Menu bar: a menu opens a list of items; a command on the bar clicks itself.
  void AddMenu(const std::string& name, const std::string& caption);
  void AddMenuItem(const std::string& menu, const std::string& name, const std::string& caption);
  void AddMenuSeparator(const std::string& menu, const std::string& name);
  void AddMenuCommand(const std::string& name, const std::string& caption);
  void SetMenuEnabled(const std::string& name, bool enabled);
  bool MenuEnabled(const std::string& name) const;

  // The control `name` (element `index` of an array; -1 for a single control).
  Control& operator()(const std::string& name, int index = -1);
  bool Has(const std::string& name, int index = -1) const;

  // Click of every element of `name` (controls and menu entries); the handler
  // gets the element's index (-1 for a single control or a menu entry).
  void OnClick(const std::string& name, std::function<void(int)> handler);
  // Text typed into a text box of `name`.
  void OnChange(const std::string& name, std::function<void(int)> handler);
  // The window being closed by the user; the form is destroyed after it.
  void OnClose(std::function<void()> handler);
  // Raises Click of `name`/`index` as a user click would.
  void Click(const std::string& name, int index = -1);

  // Shows the window; on a screen too small for the form, a smaller window
  // that scrolls.
  void Show();
  // Closes the window and ends the program's event loop.
  void Unload();

 private:
  friend class Control;
  friend class Painted;
  struct Menu;
  Control& Add(Kind kind, Control& container, const std::string& name, int index,
               const std::string& caption, Rect rect);
  void PlaceMenuBar();
  void RaiseChange(const std::string& name, int index);
  void FitToScreen(bool shown);

  wxFrame* frame_ = nullptr;
  wxWindow* menuBar_ = nullptr;
  wxScrolledWindow* viewport_ = nullptr;
  Control* client_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<std::pair<std::string, int>, Control*> byName_;
  std::map<std::string, std::function<void(int)>> click_;
  std::map<std::string, std::function<void(int)>> change_;
  std::function<void()> close_;
  std::vector<std::unique_ptr<Menu>> menus_;
  bool unloading_ = false;
};

// Common file dialog. `filter` is "description|pattern[|description|pattern...]".
// Gives the chosen full path, or "" when the dialog is cancelled.
std::string ShowOpenDialog(Form& owner, const std::string& filter, bool mustExist);
std::string ShowSaveDialog(Form& owner, const std::string& filter);

// Modal message box.
MsgResult MsgBox(Form* owner, const std::string& text, const std::string& title,
                 MsgButtons buttons = MsgButtons::Ok);

// Starts wx for a program whose main() owns the loop: call once before making
// a Form, then RunLoop() until the last form is unloaded.
bool Init(int argc, char** argv);
int RunLoop();
void Shutdown();

}  // namespace forms
