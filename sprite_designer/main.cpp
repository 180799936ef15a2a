// pixaloon: the sprite designer's window. Builds frmPixaloon's controls on the
// forms layer, passes every Click to the design model and then mirrors the
// model back into the controls.
#include <string>

#include "platform/forms/forms.h"
#include "platform/wx_assert.h"
#include "sprite_designer/pixaloon.h"

namespace {

using forms::Rect;

// Names and row values are kept as the project file's bytes (one byte a
// character); the controls take UTF-8.
std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // A byte from 0x80 up becomes two: the lead byte carries its top two bits and the second its
      // low six, so 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Undoes `Latin1ToUtf8` for characters below 0x100. A character beyond that becomes a single '?',
// so a name keeps one byte per character and the model can cut it by byte count.
std::string Utf8ToLatin1(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // `extra` is the number of bytes that follow the lead byte, and the mask below keeps the
    // lead's payload bits. For 0xC3 0xA9, `extra` is 1, the lead gives 3, and (3 << 6) | 0x29 is
    // 0xE9. The loop also stops at the end of the string, so a sequence cut short is not read past
    // it.
    size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    unsigned code = c & (0x3F >> extra);
    for (size_t j = 0; j < extra && i + 1 < s.size(); ++j) code = (code << 6) | (s[++i] & 0x3F);
    out += code < 0x100 ? static_cast<char>(code) : '?';
  }
  return out;
}

// Checks structure: each lead byte must be followed by the number of continuation bytes it
// announces. `Shown` uses the answer to choose between passing text on as it is and converting it
// from Latin-1.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    size_t extra = 0;
    if (c >= 0xF0 && c < 0xF8) {
      extra = 3;
    } else if (c >= 0xE0) {
      extra = 2;
    } else if (c >= 0xC0) {
      extra = 1;
    } else if (c >= 0x80) {
      return false;
    }
    // Bytes from 0xF8 up miss the four-byte range and land in the three-byte branch above, so they
    // have to be turned away here.
    if (c >= 0xF8) return false;
    for (; extra > 0; --extra, ++i) {
      if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

// A path or caption as the window shows it.
std::string Shown(const std::string& s) { return ValidUtf8(s) ? s : Latin1ToUtf8(s); }

// Owns both the form and the model, and is the model's way of opening dialogs through
// `PixaloonUi`. The model never touches a control: it changes its public state, and `Mirror`
// copies that state out.
class Window : public PixaloonUi {
 public:
  // The model gets `*this` while the window is still being built, which works because its
  // constructor opens no dialog. `Build` must come after it, since it reads the model's colour
  // table, and `Wire` after `Build`, since it attaches handlers to controls by name.
  Window() : form_("frmPixaloon", "pixaloon", 10125, 8235), model_(*this) {
    Build();
    Wire();
  }

  // The form is shown first so that the welcome box of `FormLoad` has a window to belong to.
  // `FormLoad` does not run through `Event`, so the first `Mirror` has to be called by hand.
  void Start() {
    form_.Show();
    model_.FormLoad();
    Mirror();
  }

  std::string ShowSaveDialog(const std::string& filter) override { return forms::ShowSaveDialog(form_, filter); }
  std::string ShowOpenDialog(const std::string& filter) override {
    return forms::ShowOpenDialog(form_, filter, true);
  }
  // True when OK was chosen. In the model only the New Project question uses the answer; the other
  // boxes just inform.
  bool MsgBox(const std::string& text, const std::string& title, bool okCancel) override {
    return forms::MsgBox(&form_, text, title, okCancel ? forms::MsgButtons::OkCancel : forms::MsgButtons::Ok) ==
           forms::MsgResult::Ok;
  }

 private:
  // The name and index given to each control here are the keys by which `Wire` and `Mirror` find
  // it again, so a renamed control must be renamed in those places too. Controls that exist once
  // use index -1.
  void Build() {
    forms::Form& f = form_;
    const uint32_t black = 0, white = ColorOf(model_.ColorSchemes[7].ColorValue);
    forms::Control& gen = f.AddFrame(f.Client(), "fmeSpriteGen", -1, Pixaloon::kNoProjectCaption,
                                     {120, 120, 9900, 8055});
    const int spriteLeft[4] = {240, 3960, 240, 3960};
    const int spriteTop[4] = {360, 360, 4200, 4200};
    for (int k = 0; k < 4; ++k) {
      forms::Control& frame = f.AddFrame(gen, "fmeSprite", k, "Sprite #" + std::to_string(k + 1),
                                         {spriteLeft[k], spriteTop[k], 3525, 3735});
      // The index is needed for the cell number, so each sprite has its own control name. Cell
      // names count sprites from 0 (`picSpriteBlock0`), while the row boxes below count from 1
      // (`rtbSprite1Hex`).
      const std::string cells = "picSpriteBlock" + std::to_string(k);
      for (int i = 0; i < 64; ++i) {
        // Cells run left to right, then down: cell 10 is column 2 of row 1, at left 840 and top
        // 720. The model uses the same order, row * 8 + column.
        f.AddPictureBox(frame, cells, i, {120 + 360 * (i % 8), 360 + 360 * (i / 8), 330, 315}, black);
      }
      const std::string rows = "rtbSprite" + std::to_string(k + 1) + "Hex";
      for (int r = 0; r < 8; ++r) {
        f.AddTextBox(frame, rows, r, "00", {3015, 360 + 360 * r, 360, 315}, {.readOnly = true});
      }
      f.AddLabel(frame, "lblName", k, k == 0 ? " Name:" : "Name:", {75, 3360, 570, 255});
      f.AddTextBox(frame, "rtbSpriteName", k, "Sprite" + std::to_string(k + 1), {600, 3360, 735, 255},
                   {.maxLength = Pixaloon::kNameLength});
      f.AddPictureBox(frame, "picSpriteFGColor", k, {1350, 3360, 255, 255}, white);
      f.AddButton(frame, "cmdThumbNail", k, "View", {1680, 3360, 570, 255});
      f.AddButton(frame, "cmdSpriteColor", k, "Color", {2280, 3360, 510, 255});
      f.AddButton(frame, "cmdSpriteClear", k, "Clear", {2880, 3360, 550, 255});
    }

    forms::Control& color = f.AddFrame(gen, "fmeColor", -1, "Color Select", {7875, 360, 1770, 3735});
    // One colour choice. `index` is the colour code itself, which `OptColorClick` stores
    // unchanged, so the list may run from 7 down to 0 without any mapping. Colours have blue in
    // the high byte and red in the low one: 0x0000FF is red.
    struct Option {
      int index;
      const char* caption;
      int top;
      forms::Color back, text;
    };
    const Option options[] = {
        {7, "White = 7", 240, 0xFFFFFF, 0x000000},   {6, "Yellow = 6", 600, 0x00FFFF, 0x000000},
        {5, "Cyan = 5", 960, 0xFFFF80, 0x000000},    {4, "Green = 4", 1320, 0x00FF00, 0x000000},
        {3, "Majenta = 3", 1680, 0xFF80FF, 0xFFFFFF}, {2, "Red = 2 ", 2040, 0x0000FF, 0xFFFFFF},
        {1, "Blue = 1", 2415, 0xFF0000, 0xFFFFFF},   {0, "Black = 0", 2760, 0x000000, 0xFFFFFF},
    };
    for (const Option& o : options) {
      forms::Control& c = f.AddOptionButton(color, "optColor", o.index, o.caption, {210, o.top, 1185, 240});
      c.SetBackColor(o.back);
      c.SetForeColor(o.text);
    }
    f("optColor", 0).SetValue(true);
    f.AddButton(color, "cmdSetBGnd", -1, "Screen Color", {315, 3255, 1095, 255});

    forms::Control& view = f.AddFrame(gen, "fmeThumbNail", -1, "Sprite View", {7770, 4215, 1980, 3720});
    // The 64 small cells are children of this box, so its own colour shows as a frame around them.
    // They are 135 wide at a spacing of 120 and therefore overlap slightly, leaving no gaps in the
    // thumbnail.
    forms::Control& thumb = f.AddPictureBox(view, "picThumbNail", -1, {420, 240, 1215, 1215}, black);
    for (int i = 0; i < 64; ++i) {
      f.AddPictureBox(thumb, "picBlockThumbNail", i, {120 + 120 * (i % 8), 120 + 120 * (i / 8), 135, 135}, black,
                      false);
    }
    f.AddLabel(view, "lblBackGround", -1, "BGnd Value:", {105, 1680, 975, 255});
    f.AddLabel(view, "lblBackGroundValue", -1, "0", {1785, 1680, 150, 255});
    for (int k = 0; k < 4; ++k) {
      f.AddLabel(view, "lblForeGround", k, "Sprite #" + std::to_string(k + 1) + " FGnd Value:",
                 {105, 1995 + 315 * k, 1620, 255});
      f.AddLabel(view, "lblForeGroundValue", k, "7", {1785, 1995 + 315 * k, 150, 255});
    }

    // Nearly as large as the frame that holds it, so the help covers the designer when it is
    // brought to the front. It stays hidden until the model sets `HelpVisible`.
    forms::Control& help = f.AddFrame(gen, "fmeHelp", -1, "Help", {0, 0, 9855, 8055});
    f.AddTextBox(help, "rtbHelp", -1, "", {120, 240, 9615, 7335}, {.readOnly = true, .multiLine = true});
    f.AddButton(help, "cmdCloseHelp", -1, "Close", {4200, 7680, 1215, 255});
    help.SetVisible(false);

    f.AddMenu("mnuFile", "File");
    f.AddMenuItem("mnuFile", "mnuFileNewProject", "New Project");
    f.AddMenuSeparator("mnuFile", "mnuFileSep1");
    f.AddMenuItem("mnuFile", "mnuFileLoadProject", "Load Project");
    f.AddMenuItem("mnuFile", "mnuFileSaveProject", "Save Project");
    f.AddMenuSeparator("mnuFile", "mnuFileSep2");
    f.AddMenuItem("mnuFile", "mnuFileCreateBinary", "Create Binary");
    f.AddMenuSeparator("mnuFile", "mnuFileSep3");
    f.AddMenuItem("mnuFile", "mnuFileExit", "Exit");
    f.AddMenuCommand("mnuHelp", "Help");
  }

  // Runs an event procedure, then shows its result.
  template <typename F>
  std::function<void(int)> Event(F f) {
    // `f` is captured by value because the handler is called long after `Wire` has returned.
    // `Mirror` follows even when the model ignored the click.
    return [this, f](int index) {
      f(index);
      Mirror();
    };
  }

  void Wire() {
    forms::Form& f = form_;
    Pixaloon& m = model_;
    f.OnClick("optColor", Event([&m](int i) { m.OptColorClick(i); }));
    for (int k = 0; k < 4; ++k) {
      // `SpriteBlockClick` counts sprites from 1, hence `k + 1`; the Color, Clear and View
      // handlers below pass the control index from 0.
      f.OnClick("picSpriteBlock" + std::to_string(k), Event([&m, k](int i) { m.SpriteBlockClick(k + 1, i); }));
    }
    f.OnClick("cmdSetBGnd", Event([&m](int) { m.SetBGndClick(); }));
    f.OnClick("cmdSpriteColor", Event([&m](int i) { m.SpriteColorClick(i); }));
    f.OnClick("cmdSpriteClear", Event([&m](int i) { m.SpriteClearClick(i); }));
    f.OnClick("cmdThumbNail", Event([&m](int i) { m.ThumbNailClick(i); }));
    f.OnClick("mnuFileNewProject", Event([&m](int) { m.FileNewProject(); }));
    f.OnClick("mnuFileLoadProject", Event([&m](int) { m.FileLoadProject(); }));
    f.OnClick("mnuFileSaveProject", Event([&m](int) { m.FileSaveProject(); }));
    f.OnClick("mnuFileCreateBinary", Event([&m](int) { m.FileCreateBinary(); }));
    f.OnClick("mnuFileExit", Event([&m](int) { m.FileExit(); }));
    f.OnClick("mnuHelp", Event([&m](int) { m.HelpClick(); }));
    f.OnClick("cmdCloseHelp", Event([&m](int) { m.CloseHelpClick(); }));
    // Not wrapped in `Event`: the typed text is already in the box. If the model stored something
    // different, such as '?' for a character outside Latin-1, the next `Mirror` shows it.
    f.OnChange("rtbSpriteName", [this](int i) {
      model_.SetSpriteName(i, Utf8ToLatin1(form_("rtbSpriteName", i).Text()));
    });
    // Also without `Mirror`, which would call `Unload` on a form that is already closing.
    f.OnClose([this] { model_.FileExit(); });
  }

  static void SetText(forms::Control& c, const std::string& text) {
    if (c.Text() != text) c.SetText(text);
  }

  // Copies the whole visible state each time instead of tracking what changed, so a new model
  // command needs no display code as long as it changes only fields read here.
  void Mirror() {
    forms::Form& f = form_;
    const Pixaloon& m = model_;
    // Once the design has ended, the form is unloaded and no control may be touched afterwards,
    // hence the early return.
    if (m.Ended) {
      f.Unload();
      return;
    }
    SetText(f("fmeSpriteGen"), Shown(m.DesignCaption));
    for (int k = 0; k < 4; ++k) {
      const SpriteControls& s = m.Sprite[k];
      const std::string cells = "picSpriteBlock" + std::to_string(k);
      for (int i = 0; i < 64; ++i) f(cells, i).SetBackColor(s.Block[i]);
      const std::string rows = "rtbSprite" + std::to_string(k + 1) + "Hex";
      // Rows loaded from a project file can hold arbitrary bytes, not just hex digits, so they are
      // converted like the names.
      for (int r = 0; r < 8; ++r) SetText(f(rows, r), Latin1ToUtf8(s.Hex[r]));
      SetText(f("rtbSpriteName", k), Latin1ToUtf8(s.Name));
      f("picSpriteFGColor", k).SetBackColor(s.FGColor);
      SetText(f("lblForeGroundValue", k), s.ForeGroundValue);
    }
    for (int i = 0; i < 64; ++i) f("picBlockThumbNail", i).SetBackColor(m.BlockThumbNail[i]);
    f("picThumbNail").SetBackColor(m.ThumbNailColor);
    SetText(f("lblBackGroundValue"), m.BackGroundValue);
    // Loading or starting a project changes the chosen colour without a click on an option, so the
    // button has to be set from the model.
    f("optColor", m.ChosenOption).SetValue(true);
    forms::Control& help = f("fmeHelp");
    // Visibility and stacking change only when the state flips, so an ordinary click does not
    // reorder the frames.
    if (m.HelpVisible != help.Visible()) {
      help.SetVisible(m.HelpVisible);
      if (m.HelpVisible) {
        help.BringToFront();
      } else {
        f("fmeSpriteGen").BringToFront();
      }
    }
    if (m.HelpVisible) SetText(f("rtbHelp"), Shown(m.HelpText));
    f.SetMenuEnabled("mnuFile", m.MenusEnabled);
    f.SetMenuEnabled("mnuHelp", m.MenusEnabled);
  }

  forms::Form form_;
  Pixaloon model_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::InstallWxAssertionLog();  // an assertion is logged, never a box
  if (!forms::Init(argc, argv)) return 1;
  {
    auto* window = new Window;  // lives until the program ends
    window->Start();
    forms::RunLoop();
    // The window and its controls have to go before `Shutdown` takes down the forms layer they
    // were built on.
    delete window;
  }
  forms::Shutdown();
  return 0;
}
