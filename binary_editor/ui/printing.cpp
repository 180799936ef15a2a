/*
 * Prints and previews a hex view through the wxWidgets print framework. PrintView and
 * ShowPrintPreview wrap the view in a HexPrintout, which first works out the byte range, row width
 * and page count, then reads and draws one page at a time from those values. The settings shared
 * by printing, preview and page setup sit in one static object, so a choice made in one carries
 * over to the next.
 */
#include "binary_editor/ui/printing.h"

#include <algorithm>
#include <vector>

#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/file_names.h"
#include "binary_editor/ui/hex_view.h"
#include "binary_editor/ui/message_box.h"
#include "binary_editor/ui/view_layout.h"

namespace dravent::ui {

namespace {

// Built on the first call and returned by reference, so callers change the shared settings through
// it. The margins are in millimetres.
wxPageSetupDialogData& PageSetup() {
  static wxPageSetupDialogData data = [] {
    wxPageSetupDialogData d;
    d.SetMarginTopLeft(wxPoint(15, 15));
    d.SetMarginBottomRight(wxPoint(15, 15));
    return d;
  }();
  return data;
}

// OnPreparePrinting must run before the other overrides, as they rely on the range and layout it
// computes; the framework calls it first. The view's mode is copied at construction, while the
// bytes are read from the document as each page is drawn.
class HexPrintout : public wxPrintout {
 public:
  // printer: the printer whose dialog may choose the selection alone.
  HexPrintout(HexView& view, const wxPrinter* printer)
      : wxPrintout(Title(view)), doc_(view.DocumentPointer()), printer_(printer) {
    mode_ = view.ViewMode();
  }

  void OnPreparePrinting() override {
    first_ = 0;
    end_ = doc_->GetSize();
    // The user's choice is known only once the dialog has closed, so it is asked for here and not
    // in the constructor. A preview passes no printer and so covers the whole document.
    if (printer_ && const_cast<wxPrinter*>(printer_)->GetPrintDialogData().GetSelection() &&
        doc_->HasSelection()) {
      first_ = doc_->SelectionStart();
      end_ = first_ + doc_->SelectionLength();
    }
    wxDC* dc = GetDC();
    // The mapping comes before any measuring, because the cell size and the margin rectangle are
    // in the logical units it sets up.
    MapScreenSizeToPageMargins(PageSetup());
    dc->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    const wxSize cell = dc->GetTextExtent("X");
    cell_ = wxSize(std::max(cell.x, 1), std::max(cell.y, 1));
    const wxRect page = GetLogicalPageMarginsRect(PageSetup());
    layout_.mode = mode_;
    view::ComputeRowGeometry(layout_, page.width, cell_.x);
    const int bpr = layout_.bytesPerRow;
    // With a page height of 1000 and a cell height of 16, 62 lines fit and 60 are left for rows.
    rowsPerPage_ = std::max(page.height / cell_.y - 2, 1);  // two lines for the heading
    // Rounds down to a whole row, so bytes before the selection in its first row are printed too.
    // For bytes 20 to 100 at 16 per row, the first row is 1 and the row count is 7 - 1 = 6.
    firstRow_ = first_ / bpr;
    const long long rows = std::max<long long>((static_cast<long long>(end_) + bpr - 1) / bpr - firstRow_, 1);
    // Rounds up, so 130 rows at 60 per page make 3 pages. The cap keeps the count within an int.
    pages_ = static_cast<int>(std::min<long long>((rows + rowsPerPage_ - 1) / rowsPerPage_, 1 << 30));
  }

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override {
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = pages_;
  }

  bool HasPage(int page) override { return page >= 1 && page <= pages_; }

  // Sets mapping and font again, as the device context may not keep them from one page to the
  // next. Returning false ends the job.
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    MapScreenSizeToPageMargins(PageSetup());
    dc->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    dc->SetTextForeground(*wxBLACK);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxRect area = GetLogicalPageMarginsRect(PageSetup());
    dc->DrawText(wxString::Format("%s    Page %d of %d", GetTitle(), page, pages_), area.x, area.y);
    const int bpr = layout_.bytesPerRow;
    // Page 3 with first row 1, 60 rows per page and 16 bytes per row starts at (1 + 120) * 16 =
    // 1936. The sum is done in 64 bits and checked before it is narrowed to the int that ReadBytes
    // takes.
    const long long top = (firstRow_ + static_cast<long long>(page - 1) * rowsPerPage_) * bpr;
    if (top > 0x7FFFFFFF) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(bpr) * rowsPerPage_ + 16, 0);
    int got = 0;
    const int want = static_cast<int>(std::min<long long>(static_cast<long long>(bpr) * rowsPerPage_,
                                                           std::max<long long>(end_ - top, 0)));
    if (want > 0 && doc_->ReadBytes(static_cast<int>(top), bytes.data(), want, got) != 0) return false;
    // A read may give fewer bytes than wanted; what lies beyond them is zeroed before formatting.
    std::fill(bytes.begin() + got, bytes.end(), 0);
    std::string text;
    view::FormatRowText(layout_, static_cast<uint32_t>(top), bytes.data(), got, rowsPerPage_,
                        AppState().settings.cursorPosIndicator, text);
    size_t start = 0;
    for (int row = 0; row < rowsPerPage_ && start < text.size(); ++row) {
      size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      const long long offset = top + static_cast<long long>(row) * bpr;
      // Only rows that hold data (a document of no bytes prints its one address).
      if (offset >= end_ && !(offset == 0 && end_ == 0)) break;
      // The offset of 2 leaves the heading line and one blank line above the first row.
      dc->DrawText(DisplayText(text.substr(start, nl - start)), area.x, area.y + (row + 2) * cell_.y);
      start = nl + 1;
    }
    return true;
  }

 private:
  // A path without a slash is kept whole: rfind gives npos, and npos + 1 wraps to 0.
  static wxString Title(HexView& view) {
    const std::string& path = view.Document().GetPathName();
    return path.empty() ? wxString("Dravent document")
                        : DisplayString(path.substr(path.rfind('/') + 1));
  }

  // Shared ownership keeps the document alive for a preview, which goes on drawing pages after
  // ShowPrintPreview has returned.
  std::shared_ptr<CDraventDoc> doc_;
  const wxPrinter* printer_;
  int mode_ = 0;
  // The range is half-open: end_ is one past the last byte to print.
  int first_ = 0, end_ = 0;
  view::ViewLayout layout_;
  wxSize cell_{8, 16};
  int rowsPerPage_ = 1;
  long long firstRow_ = 0;
  int pages_ = 1;
};

}  // namespace

void PrintView(wxWindow* parent, HexView& view) {
  wxPrintDialogData data(PageSetup().GetPrintData());
  data.EnableSelection(view.Document().HasSelection());
  data.EnablePageNumbers(true);
  wxPrinter printer(&data);
  HexPrintout printout(view, &printer);
  if (!printer.Print(parent, &printout, true)) {
    // Print also returns false when the user cancels, which needs no message.
    if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
      ShowMessageBox(parent, "The document could not be printed.", "Print", wxOK | wxICON_ERROR);
    return;
  }
  PageSetup().SetPrintData(printer.GetPrintDialogData().GetPrintData());
}

void ShowPrintPreview(wxWindow* parent, HexView& view) {
  wxPrintDialogData data(PageSetup().GetPrintData());
  // The preview owns both printouts: the first draws on screen, the second serves printing from
  // the preview window. Deleting the preview frees them as well.
  auto* preview = new wxPrintPreview(new HexPrintout(view, nullptr), new HexPrintout(view, nullptr), &data);
  if (!preview->IsOk()) {
    delete preview;
    ShowMessageBox(parent, "The print preview could not be made.", "Print Preview", wxOK | wxICON_ERROR);
    return;
  }
  auto* frame = new wxPreviewFrame(preview, parent, "Print Preview", wxDefaultPosition, wxSize(800, 700));
  frame->Centre();
  // Has to come before Show. The frame takes over the preview, and Show returns at once while the
  // window stays open.
  frame->InitializeWithModality(wxPreviewFrame_AppModal);
  frame->Show();
}

void ShowPageSetup(wxWindow* parent) {
  wxPageSetupDialog dialog(parent, &PageSetup());
  if (dialog.ShowModal() == wxID_OK) PageSetup() = dialog.GetPageSetupDialogData();
}

}  // namespace dravent::ui
