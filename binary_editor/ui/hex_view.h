// HexView: the window of one document. It owns the document and its
// HexViewModel, paints the model's row text on an off-screen bitmap with the
// selection highlighted, keeps the caret, and turns keys and mouse input into
// model calls. Dialogs reach it through DraventViewAccess.
#pragma once

#include <memory>

#include <wx/timer.h>
#include <wx/window.h>

#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/view_access.h"
#include "binary_editor/ui/view_model.h"

class wxStaticText;

namespace dravent::ui {

class ChildFrame;

// Row text bytes as drawn: one character per byte (Latin-1, with the
// Windows-1252 letters in 0x80-0x9F and "." where it has none).
wxString DisplayText(const std::string& text);

class HexView : public wxWindow, public DraventViewAccess {
 public:
  HexView(wxWindow* parent, ChildFrame* frame, std::shared_ptr<CDraventDoc> doc);
  ~HexView() override;

  view::HexViewModel& Model() { return model_; }

  // DraventViewAccess
  CDraventDoc& Document() override { return *doc_; }
  std::shared_ptr<CDraventDoc> DocumentPointer() const { return doc_; }
  wxWindow* Window() override { return this; }
  CaretPosition GetCaretPosition() override;
  bool SetCaretPosition(int offset, int nibble, int pane) override;
  void GetSelection(int& anchor, int& end) override;
  void SetSelection(int anchor, int end) override;
  int ViewMode() const override { return model_.Mode(); }
  int BytesPerUnit() const override { return view::BytesPerUnit(model_.Mode()); }
  int BytesPerRow() const override { return model_.layout.bytesPerRow; }
  bool InsertMode() const override;
  int PasteBytes(const std::vector<uint8_t>& bytes) override;
  void Redraw() override;

  // Lays out for the current window size.
  void RecalcLayout();
  void UpdateCaretPos();
  void UpdateCaretStatus();
  void ChangeMode(int mode);

  // Edit commands.
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditDelete();
  void OnEditSelectAll();
  void OnEditUndo();
  void OnToolsTruncate();
  void OnInsertFile();
  void OnViewSetDefault();

  // DataTip text for the last pointer position; "" for none.
  std::string DataTipText();
  wxPoint LastMouse() const { return lastMouse_; }
  void ShowDataTip(const wxString& text);
  void HideDataTip();
  bool DataTipShown() const { return tip_ != nullptr; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void AfterInput();
  void CellAt(const wxPoint& p, int& column, int& row) const;
  void MeasureFont();

  std::shared_ptr<CDraventDoc> doc_;
  view::HexViewModel model_;
  ChildFrame* frame_;
  wxFont font_;
  wxPoint lastMouse_{-1024, -1024};
  wxStaticText* tip_ = nullptr;
  bool failureShown_ = false;
};

}  // namespace dravent::ui
