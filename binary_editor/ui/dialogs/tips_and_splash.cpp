// Start-up companions: the splash picture (2.5 s, or until a key or a mouse
// button is pressed anywhere in the program) and the Tip of the Day.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/panel.h>
#include <wx/splash.h>
#include <wx/stattext.h>

#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/tips_logic.h"

namespace dravent::ui {

namespace {

// The splash picture, drawn here: 520 x 317.
wxBitmap SplashPicture() {
  wxBitmap bitmap(520, 317);
  wxMemoryDC dc(bitmap);
  for (int y = 0; y < 317; ++y) {
    dc.SetPen(wxPen(wxColour(20, 30 + y / 6, 90 + y / 3)));
    dc.DrawLine(0, y, 520, y);
  }
  dc.SetTextForeground(wxColour(150, 200, 255));
  dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
  // A made-up hex dump as decoration: row 1, column 2 gives 37 + 22 = 59, shown as "3B". The band
  // drawn afterwards covers the middle rows, so the title stays readable and the order matters.
  for (int row = 0; row < 14; ++row) {
    wxString line;
    for (int i = 0; i < 16; ++i) line += wxString::Format("%02X ", (row * 37 + i * 11) & 0xFF);
    dc.DrawText(line, 20, 20 + row * 20);
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(10, 20, 60)));
  dc.DrawRectangle(0, 190, 520, 90);
  dc.SetTextForeground(*wxWHITE);
  dc.SetFont(wxFont(wxFontInfo(30).Bold()));
  dc.DrawText("Dravent", 30, 198);
  dc.SetFont(wxFont(wxFontInfo(12)));
  dc.DrawText("Binary File Editor    Version 2.0 Beta", 32, 248);
  // The bitmap is released from the DC before it is returned, so the drawing is complete and the
  // bitmap free for use elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// The splash on screen, or null. wx owns and deletes the window; the destroy handler bound in
// ShowSplashWindow clears the pointer.
wxSplashScreen* g_splash = nullptr;

// Hides the splash on any key or mouse button press; the event goes on.
class SplashFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const wxEventType t = event.GetEventType();
    if (g_splash && (t == wxEVT_KEY_DOWN || t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN ||
                     t == wxEVT_MIDDLE_DOWN)) {
      // Destroying a top-level window is deferred, so the pointer is left to the destroy event
      // instead of being cleared here.
      g_splash->Destroy();
    }
    return Event_Skip;
  }
};

// wx keeps a pointer to the filter, not a copy, so it has to outlive its registration; hence a
// global object.
SplashFilter g_filter;
bool g_filterInstalled = false;

// Shows one tip at a time and keeps its state in the configuration. The tip position is read in
// the constructor and written in the destructor, the start-up choice is written by Close alone.
class TipDialog : public wxDialog {
 public:
  explicit TipDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Tip of the Day") {
    wxConfigBase* config = wxConfigBase::Get();
    // The stored value is inverted: 0, also the default for a missing entry, means tips are shown,
    // and 1 means they are off. Without a configuration they are shown.
    show_ = config ? config->ReadLong("/Tip/StartUp", 0) == 0 : true;
    dialogs::Tips().index = config ? static_cast<int>(config->ReadLong("/Tip/FilePos", 0)) : 0;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(420, 190), wxBORDER_THEME);
    panel->SetBackgroundColour(*wxWHITE);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    auto* bulb = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(40, 53));
    bulb->SetBackgroundColour(*wxWHITE);
    bulb->Bind(wxEVT_PAINT, [bulb](wxPaintEvent&) {
      wxPaintDC dc(bulb);
      dc.SetPen(wxPen(wxColour(120, 100, 0)));
      dc.SetBrush(wxBrush(wxColour(255, 230, 80)));
      dc.DrawEllipse(4, 2, 32, 32);
      dc.SetBrush(wxBrush(wxColour(160, 160, 160)));
      dc.DrawRectangle(12, 34, 16, 14);
    });
    inner->Add(bulb, 0, wxALL, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(panel, wxID_ANY, Wx(dialogs::DialogString(112)));
    heading->SetFont(wxFont(wxFontInfo(13).Bold()));
    texts->Add(heading, 0, wxTOP | wxBOTTOM, 14);
    tip_ = new wxStaticText(panel, wxID_ANY, "", wxDefaultPosition, wxSize(330, 120));
    texts->Add(tip_, 1, wxEXPAND | wxRIGHT, 10);
    inner->Add(texts, 1, wxEXPAND);
    panel->SetSizer(inner);
    top->Add(panel, 1, wxEXPAND | wxALL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    startUp_ = new wxCheckBox(this, wxID_ANY, "&Show Tips on StartUp");
    startUp_->SetValue(show_);
    row->Add(startUp_, 1, wxALIGN_CENTER_VERTICAL);
    auto* next = new wxButton(this, wxID_ANY, "&Next Tip");
    auto* close = new wxButton(this, wxID_OK, "&Close");
    close->SetDefault();
    row->Add(next, 0, wxLEFT, 6);
    row->Add(close, 0, wxLEFT, 6);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CancelOnEscape(this);  // Escape does not store "StartUp"
    // The first tip takes the same path as the button. The dialog is already fitted by now, so the
    // length of a tip does not change its size.
    NextTip();
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NextTip(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      if (wxConfigBase* c = wxConfigBase::Get()) c->Write("/Tip/StartUp", startUp_->GetValue() ? 0L : 1L);
      EndModal(wxID_OK);
    }, wxID_OK);
  }
  // Runs for Escape as well as Close, so the position is saved either way. Flush also writes out a
  // start-up choice stored just before.
  ~TipDialog() override {
    if (wxConfigBase* c = wxConfigBase::Get()) {
      c->Write("/Tip/FilePos", static_cast<long>(dialogs::Tips().index));
      c->Flush();
    }
  }
  bool ShowAtStartUp() const { return show_; }

 private:
  void NextTip() {
    tip_->SetLabel(Wx(dialogs::GetNextTip(dialogs::Tips().index)));
    // Wrap puts line breaks into the label, so it has to follow each SetLabel; 330 is the width
    // the label was created with.
    tip_->Wrap(330);
  }

  bool show_ = true;
  wxStaticText* tip_;
  wxCheckBox* startUp_;
};

}  // namespace

void ShowSplashWindow(wxWindow* mainFrame) {
  if (g_splash) return;
  // The splash can be shown again after it has gone, but the filter must be registered just once.
  if (!g_filterInstalled) {
    wxEvtHandler::AddFilter(&g_filter);
    g_filterInstalled = true;
  }
  g_splash = new wxSplashScreen(SplashPicture(), wxSPLASH_CENTRE_ON_PARENT | wxSPLASH_TIMEOUT, 2500,
                                mainFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
  g_splash->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& e) {
    // Destroy events of child windows travel up to the splash too, so the pointer is cleared only
    // for the splash itself.
    if (e.GetWindow() == g_splash) g_splash = nullptr;
    e.Skip();
  });
}

void HideSplashWindow() {
  if (g_splash) g_splash->Destroy();
}

void ShowTipOfTheDayDialog(wxWindow* parent, bool atStartup) {
  if (atStartup) {
    wxConfigBase* config = wxConfigBase::Get();
    // Returns before the dialog is built, because its destructor would write the position. A call
    // with atStartup false shows the tips whatever is stored.
    if (config && config->ReadLong("/Tip/StartUp", 0) != 0) return;  // tips off: FilePos untouched
  }
  TipDialog dialog(parent);
  // Above the main window (and the splash), with the keyboard.
  dialog.Bind(wxEVT_SHOW, [&dialog](wxShowEvent& e) {
    // CallAfter puts off raising and focusing until the show event has been handled.
    if (e.IsShown()) dialog.CallAfter([&dialog] {
      dialog.Raise();
      dialog.SetFocus();
    });
    e.Skip();
  });
  dialog.CentreOnParent();
  dialog.ShowModal();
}

}  // namespace dravent::ui
