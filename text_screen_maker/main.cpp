// glyphora's window, frmGlyphora: builds the controls, turns their events
// into the design procedures of design.h and project.h, and shows the
// resulting state (cell texts, colours, caption, visible frames, focus).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/wx_assert.h"
#include "text_screen_maker/design.h"
#include "text_screen_maker/form_extras.h"
#include "text_screen_maker/project.h"

namespace {

using form_extras::BytesToUtf8;

// Pixels to the layer's twips.
forms::Rect R(int x, int y, int w, int h) {
  // Every position in Build is given in pixels and passes through here once; a rectangle that is
  // already in twips must not be passed in again.
  const int t = forms::kTwipsPerPixel;
  return {x * t, y * t, w * t, h * t};
}

// Only the low eight bits count, as two upper-case digits: 26 gives "1A", 192 gives "C0", and 256
// would wrap to "00". The headings stay below that, since the last row asks for 12 * 16 = 192.
std::string Hex2(int value) {
  static const char* kHex = "0123456789ABCDEF";
  return std::string{kHex[(value >> 4) & 15], kHex[value & 15]};
}

// The step through int64_t keeps values above 2147483647 whole, which a 32-bit int could not hold,
// and gives negative ones a defined result. The mask then keeps the low 32 bits, so -1 becomes
// 0xFFFFFFFF.
forms::Color ToFormsColor(double value) {
  return static_cast<forms::Color>(static_cast<int64_t>(value) & 0xFFFFFFFF);
}

// Cell grid geometry inside a screen frame.
constexpr int kCellLeft = 52, kCellTop = 38, kCellW = 24, kCellH = 26, kStepX = 25, kStepY = 28;
// The help frame where the window shows the whole form.
constexpr int kHelpWidth = 964, kHelpHeight = 604;

// The state in s_ leads and the controls follow: a handler calls a design or project procedure on
// s_, then copies the outcome into the boxes, lists and caption. The one path the other way is the
// change handler in BuildScreen, which writes a box's text back into s_. The handlers capture
// this, so the object must stay in place for as long as the form can raise events.
class FrmGlyphora {
 public:
  // Creates only the empty form. The combo boxes are null until Load has run Build, so Load must
  // be the first call.
  FrmGlyphora() : form_("frmGlyphora", "Glyphora", 972 * 15, 610 * 15) {}

  // The order matters: Build reads the caption that StartGlyphora sets, and RecolorCells needs the
  // cells that Build creates.
  void Load() {
    StartGlyphora(s_);
    Build();
    RecolorCells();
    // Index 1 is the 16 x 26 option, the one that has screen 2 visible. It comes after Build
    // because Build registers the handler for this name.
    form_.Click("optDisplayOpt", 1);
    form_("optDisplayOpt", 1).SetValue(true);
    forms::MsgBox(nullptr, WelcomeText(), kWelcomeTitle);
    ShowState();
    // Registered before Show so that the first activation finds it. Cursor1 is read when the
    // callback runs, not here.
    form_extras::OnFirstActivate(form_, [this] { FocusCell(1, s_.Cursor1); });
    form_.Show();
  }

 private:
  // Screens count from 1 and cells from 0, row by row: index 17 is the second cell of the second
  // row. A screen number other than 2 means screen 1.
  forms::Control& Cell(int screen, int index) {
    return form_(screen == 2 ? "txtRes2" : "txtRes1", index);
  }

  // Parents are created before their children, and the handlers come last, when the controls they
  // touch exist. The design and help frames take the same place in the client area, so one of the
  // two has to be hidden at a time.
  void Build() {
    forms::Control& client = form_.Client();
    forms::Control& design = form_.AddFrame(client, "fmeTextGen", -1, s_.DesignCaption,
                                            R(4, 2, 964, 604));

    forms::Control& options =
        form_.AddFrame(design, "fmeDisplayOpt", -1, "Set Display Options", R(10, 18, 430, 140));
    form_.AddLabel(options, "lblFGClr", -1, "Set FG Color", R(12, 28, 80, 16));
    form_.AddLabel(options, "lblBGClr", -1, "Set BG Color", R(222, 28, 80, 16));
    // ShowState selects list entries by colour slot number, so the order of kColorNames must match
    // the slots of s_.ColorSchemes. A name moved in one but not the other would show the wrong
    // entry.
    std::vector<std::string> names(std::begin(kColorNames), std::end(kColorNames));
    foreColor_ = std::make_unique<form_extras::ComboBox>(options, "cmbFrGColor", R(96, 22, 110, 28), names);
    backColor_ = std::make_unique<form_extras::ComboBox>(options, "cmbBkGColor", R(306, 22, 110, 28), names);
    form_.AddOptionButton(options, "optDisplayOpt", 0, "Set display resolution to 16 x 13",
                          R(12, 62, 300, 18));
    form_.AddOptionButton(options, "optDisplayOpt", 1, "Set display resolution to 16 x 26",
                          R(12, 84, 300, 18));
    displayOut_ = std::make_unique<form_extras::CheckBox>(
        options, "chkDisplayOpt", "Output display text/color/resolution to ASM file", R(12, 108, 400, 22));

    forms::Control& charSet =
        form_.AddFrame(design, "fmeCharSet", -1, "Valid Character Set", R(448, 18, 506, 140));
    for (int i = 0; i < kEATextEntries; ++i) {
      const int x = 12 + 35 * (i % 14), y = 24 + 36 * (i / 14);
      forms::Control& box = form_.AddTextBox(charSet, "txtText1", i, CharSetTexts()[i],
                                             R(x, y, i == 40 ? 66 : 28, 28), {.readOnly = true});
      form_extras::StyleTextBox(box, 10, true);
    }

    forms::Control& preview =
        form_.AddFrame(design, "fmeDisplayPreview", -1, "Display Preview", R(10, 162, 944, 434));
    // The last argument is the high byte of the row headings in hex, so the second row reads 1810h
    // on screen 1 and 1A10h on screen 2, in line with the addresses named in the data block.
    BuildScreen(preview, 1, "fmeScreenRes1", "Display Resolution = 16 x 13", 8, "18");
    BuildScreen(preview, 2, "fmeScreenRes2", "Display Resolution = 16 x 26", 478, "1A");

    forms::Control& help =
        form_.AddFrame(client, "fmeHelp", -1, "Help", R(4, 2, kHelpWidth, kHelpHeight));
    form_.AddTextBox(help, "rtbHelp", -1, "", R(12, 22, kHelpWidth - 24, kHelpHeight - 70),
                     {.readOnly = true, .multiLine = true});
    form_.AddButton(help, "cmdCloseHelp", -1, "Close",
                    R(kHelpWidth - 102, kHelpHeight - 38, 90, 28));
    help.SetVisible(false);

    form_.AddMenu("mnuFile", "File");
    form_.AddMenuItem("mnuFile", "mnuFileNewProject", "New Project");
    form_.AddMenuSeparator("mnuFile", "mnuFileSep1");
    form_.AddMenuItem("mnuFile", "mnuFileSave", "Save Project");
    form_.AddMenuItem("mnuFile", "mnuFileLoad", "Load Project");
    form_.AddMenuSeparator("mnuFile", "mnuFileSep2");
    form_.AddMenuItem("mnuFile", "mnuFileCreate", "Create ASM");
    form_.AddMenuSeparator("mnuFile", "mnuFileSep3");
    form_.AddMenuItem("mnuFile", "mnuFileExit", "Exit");
    form_.AddMenuCommand("mnuHelp", "Help");

    // The list hands over a name, not a position. A name that no colour slot carries leaves the
    // index as it was, and the repaint then changes nothing.
    backColor_->OnClick([this] {
      SelectBackColor(s_, backColor_->Text());
      RecolorCells();
    });
    foreColor_->OnClick([this] {
      SelectForeColor(s_, foreColor_->Text());
      RecolorCells();
    });
    // Only the frame of screen 2 is shown or hidden. Its cell texts stay in s_.Res2 and are still
    // saved and written to the ASM file.
    form_.OnClick("optDisplayOpt", [this](int index) {
      SelectDisplayOption(s_, index);
      form_("fmeScreenRes2").SetVisible(s_.Screen2Visible);
    });
    form_.OnClick("mnuFileNewProject", [this](int) { NewProjectCommand(); });
    form_.OnClick("mnuFileSave", [this](int) { SaveCommand(); });
    form_.OnClick("mnuFileLoad", [this](int) { LoadCommand(); });
    form_.OnClick("mnuFileCreate", [this](int) { CreateAsmCommand(); });
    form_.OnClick("mnuFileExit", [this](int) { form_.Unload(); });
    form_.OnClick("mnuHelp", [this](int) { HelpCommand(); });
    form_.OnClick("cmdCloseHelp", [this](int) { CloseHelpCommand(); });
  }

  // Builds one screen's headings and cells and ties each cell to its place in s_. The control
  // names chosen here are the ones Cell looks up later, so the two must agree.
  void BuildScreen(forms::Control& preview, int screen, const char* frameName, const char* caption,
                   int left, const char* base) {
    forms::Control& frame = form_.AddFrame(preview, frameName, -1, caption, R(left, 18, 458, 410));
    const std::string prefix = std::string(frameName) + "Col";
    for (int c = 0; c < kScreenColumns; ++c)
      form_.AddLabel(frame, prefix, c, Hex2(c) + "h", R(kCellLeft + c * kStepX + 2, 20, 24, 14));
    for (int r = 0; r < kScreenRows; ++r)
      form_.AddLabel(frame, std::string(frameName) + "Row", r, base + Hex2(r * 16) + "h",
                     R(10, kCellTop + r * kStepY + 6, 40, 14));
    // The change handler below keeps this pointer after BuildScreen returns, which works because
    // it points to a string literal.
    const char* name = screen == 2 ? "txtRes2" : "txtRes1";
    for (int i = 0; i < kScreenCells; ++i) {
      // Cell 207, the last, is column 15 of row 12: x = 52 + 15 * 25 = 427 and y = 38 + 12 * 28 =
      // 374. It ends at 451 by 400, inside the 458 by 410 frame.
      const int c = i % kScreenColumns, r = i / kScreenColumns;
      forms::Control& cell = form_.AddTextBox(frame, name, i, "",
                                              R(kCellLeft + c * kStepX, kCellTop + r * kStepY, kCellW, kCellH),
                                              {.maxLength = 1});
      form_extras::StyleTextBox(cell, 11, true);
      // screen and i are captured by value because the loop moves on; key comes by reference so
      // that KeyPress can clear it for the box.
      form_extras::OnKeyPress(cell, [this, screen, i](int& key) { KeyPress(screen, i, key); });
      // A mouse action puts the design's cursor on the cell. Focus that arrives another way, such
      // as by Tab, does not, so cursor and focused cell can differ.
      form_extras::OnMouse(cell, [this, screen, i] { ClickCell(s_, screen, i); },
                           [this, screen, i] { ClickCell(s_, screen, i); });
    }
    // Delete, cut and paste change a box without KeyPress: keep the design in step.
    form_.OnChange(name, [this, screen, name](int index) {
      // The design holds bytes while the box holds UTF-8, so the text is converted before it is
      // cut; cutting first could split a multi-byte character.
      std::string text = form_extras::Utf8ToBytes(form_(name, index).Text());
      if (text.size() > 1) text.resize(1);
      ScreenOf(s_, screen)[index] = text;
    });
  }

  // Takes one key for the focused cell. The design decides what is stored and where the cursor
  // goes; the rest copies that to the window. With the focus in cell 10 and the cursor at 4, a "q"
  // lands in cell 10 and the focus moves to 5.
  void KeyPress(int screen, int index, int& key) {
    const KeyPressResult r = KeyPressCell(s_, screen, index, key);
    key = 0;  // the design took the character; the boxes just show it
    if (r.Beep) form_extras::Beep();
    ShowCell(screen, index);
    // CursorOf is read after the key was handled, so this is the new cursor cell, which need not
    // be next to the focused one.
    ShowCell(screen, CursorOf(s_, screen));
    if (r.MoveFocus) FocusCell(screen, r.FocusIndex);
    // Where the form scrolls, the cell that takes the next key stays in view.
    ScrollToCell(screen, CursorOf(s_, screen));
  }

  // Moves the window's focus only. The design's cursor stays where it is, so callers pass the cell
  // the cursor is already on.
  void FocusCell(int screen, int index) {
    form_extras::SetFocus(Cell(screen, index));
    ScrollToCell(screen, index);
  }

  // The cell in view with room round it: its neighbours and, at the grid's
  // edges, the row and column headings.
  void ScrollToCell(int screen, int index) {
    // The margins come to 55 and 28. Column 0 starts at 52 with its row heading at 10, 42 away,
    // and row 0 starts at 38 with the column headings at 20, 18 away, so both headings fit in.
    form_extras::ScrollIntoView(Cell(screen, index), kStepX + 30, kStepY);
  }

  void ShowCell(int screen, int index) {
    forms::Control& cell = Cell(screen, index);
    const std::string text = BytesToUtf8(ScreenOf(s_, screen)[index]);
    // A box that already shows the right text is left alone, so a full refresh touches only the
    // cells that differ.
    if (cell.Text() != text) cell.SetText(text);
  }

  // Both colours apply to every cell of both screens, the hidden one included, so screen 2 needs
  // no repaint when it is shown again. The two indexes must be valid slots of ColorSchemes.
  void RecolorCells() {
    const forms::Color back = ToFormsColor(s_.ColorSchemes[s_.BackColorIndex].ColorValue);
    const forms::Color fore = ToFormsColor(s_.ColorSchemes[s_.ForeColorIndex].ColorValue);
    for (int screen = 1; screen <= 2; ++screen)
      for (int i = 0; i < kScreenCells; ++i) {
        Cell(screen, i).SetBackColor(back);
        Cell(screen, i).SetForeColor(fore);
      }
  }

  // Lists, cells and caption from the state.
  void ShowState() {
    if (backColor_->ListIndex() != s_.BackColorIndex) backColor_->SetListIndex(s_.BackColorIndex);
    if (foreColor_->ListIndex() != s_.ForeColorIndex) foreColor_->SetListIndex(s_.ForeColorIndex);
    // Repaints directly, so the cell colours are right whether or not setting a list position
    // raises its click handler.
    RecolorCells();
    for (int screen = 1; screen <= 2; ++screen)
      for (int i = 0; i < kScreenCells; ++i) ShowCell(screen, i);
    form_("fmeTextGen").SetText(s_.DesignCaption);
  }

  void FileError() { forms::MsgBox(&form_, kFileErrorText, kFileErrorTitle); }

  void NewProjectCommand() {
    if (forms::MsgBox(&form_, NewProjectText(), kNewProjectTitle, forms::MsgButtons::OkCancel) !=
        forms::MsgResult::Ok)
      return;
    // This empties the project path, so Create ASM reports that no project is chosen until the
    // next save or load.
    NewProject(s_);
    ShowState();
    FocusCell(1, 0);
  }

  void SaveCommand() {
    const std::string path = forms::ShowSaveDialog(form_, kProjectFilter);
    // An empty path ends in the file error message as well, with the project path and title
    // unchanged.
    if (path.empty()) return FileError();
    const bool saved = SaveProject(s_, path);
    // Runs after a failed save too: SaveProject changes the caption only on success, so the old
    // one is simply set again.
    form_("fmeTextGen").SetText(s_.DesignCaption);
    if (!saved) FileError();
  }

  void LoadCommand() {
    const std::string path = forms::ShowOpenDialog(form_, kProjectFilter, false);
    if (path.empty()) return FileError();
    // Loading changes s_ as it reads. A file that ends after its second line leaves new colours
    // and the old cells, with the old caption.
    const bool loaded = LoadProject(s_, path);
    ShowState();  // also what a failed load read before it stopped
    if (!loaded) FileError();
  }

  void CreateAsmCommand() {
    // A successful write gives no message; the two failures have their own texts.
    switch (CreateAsm(s_)) {
      case CreateAsmResult::Written:
        break;
      case CreateAsmResult::NoProject:
        forms::MsgBox(&form_, kNoProjectText, kProjectErrorTitle);
        break;
      case CreateAsmResult::FileError:
        FileError();
        break;
    }
  }

  // Both menus go off first, so no file command runs behind the help, and Help cannot hold the
  // view a second time before CloseHelpCommand releases it.
  void HelpCommand() {
    ShowHelp(s_);
    form_.SetMenuEnabled("mnuFile", false);
    form_.SetMenuEnabled("mnuHelp", false);
    FitHelpToWindow();
    // The design frame steps back so that keys cannot reach its hidden cells.
    form_("fmeTextGen").SetVisible(false);
    form_("fmeHelp").SetVisible(true);
    form_("fmeHelp").BringToFront();
    form_("rtbHelp").SetText(HelpText());
  }

  // The help frame in what the window shows, without scrolling: on a small
  // screen the text wraps to its width and Close stays at its bottom right.
  void FitHelpToWindow() {
    const form_extras::PixelSize shown = form_extras::HoldView(form_, helpView_);
    // The 8 and 4 leave the same margins on the far sides as the 4 and 2 at the top left. A view
    // of 800 by 500 gives a frame of 792 by 496 with Close at 690, 458; the text box ends at 448,
    // ten pixels above it.
    const int w = std::min(kHelpWidth, shown.width - 8), h = std::min(kHelpHeight, shown.height - 4);
    form_extras::Place(form_("fmeHelp"), R(4, 2, w, h));
    form_extras::Place(form_("rtbHelp"), R(12, 22, w - 24, h - 70));
    form_extras::Place(form_("cmdCloseHelp"), R(w - 102, h - 38, 90, 28));
  }

  // Undoes HelpCommand. The view is released last, when the design frame is back in front.
  void CloseHelpCommand() {
    CloseHelp(s_);
    form_("fmeHelp").SetVisible(false);
    form_("fmeTextGen").SetVisible(true);
    form_("fmeTextGen").BringToFront();
    form_.SetMenuEnabled("mnuFile", true);
    form_.SetMenuEnabled("mnuHelp", true);
    form_extras::ReleaseView(form_, helpView_);
  }

  // Declared first and so destroyed last: the form and its handlers, which refer to this state,
  // are gone before it is.
  GlyphoraState s_;
  forms::Form form_;
  // The wrappers come after form_, so they are destroyed before the form that holds their
  // controls.
  std::unique_ptr<form_extras::ComboBox> foreColor_;
  std::unique_ptr<form_extras::ComboBox> backColor_;
  std::unique_ptr<form_extras::CheckBox> displayOut_;
  form_extras::ViewHold helpView_;   // the view held still while Help shows
};

}  // namespace

int main(int argc, char** argv) {
  // Comes before Init so that assertions raised during start-up are logged too.
  platform::InstallWxAssertionLog();  // an assertion is logged, never a box
  if (!forms::Init(argc, argv)) return 1;
  {
    // The inner block destroys the form before Shutdown runs; without it the form would outlive
    // the layer it was built on.
    FrmGlyphora form;
    form.Load();
    forms::RunLoop();
  }
  forms::Shutdown();
  return 0;
}
