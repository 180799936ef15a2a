// Printing of a hex view: the rows as the view formats them (its units,
// panes and fixed bytes per row; a dynamic row width follows the paper),
// in the view's fixed-pitch font, with the document's name and the page
// number above each page. The printer and page settings live as long as the
// program runs.
#pragma once

class wxWindow;

namespace dravent::ui {

class HexView;

// The print dialog, then the pages; the selection's rows alone when the
// user picks "Selection".
void PrintView(wxWindow* parent, HexView& view);
void ShowPrintPreview(wxWindow* parent, HexView& view);
// Paper, orientation and margins.
void ShowPageSetup(wxWindow* parent);

}  // namespace dravent::ui
