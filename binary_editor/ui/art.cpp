/*
 * Turns pictures embedded in the program into bitmaps, singly or gathered into one image list that
 * is built once and then shared by its callers.
 */
#include "binary_editor/ui/art.h"

#include <string>

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/mstream.h>

#include "platform/embed.h"

namespace dravent::ui {

wxBitmap Picture(const char* name) {
  const std::span<const uint8_t> bytes = platform::FindEmbedded(std::string("icons/") + name + ".png");
  if (bytes.empty()) return wxNullBitmap;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxImage image(stream, wxBITMAP_TYPE_PNG);
  return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

wxImageList* DialogImageList() {
  static wxImageList* list = nullptr;
  // Set before the build starts, so a failed attempt is remembered too and later calls return null
  // without decoding again.
  static bool tried = false;
  if (tried) return list;
  tried = true;
  // The order must match enum DialogImage, as Add numbers the pictures from 0: "tab_undo" is sixth
  // and kImageUndo is 5.
  static const char* const kNames[kDialogImageCount] = {
      "tab_document", "tab_selection", "tab_location", "tab_content",
      "tab_general",  "tab_undo",      "tab_bookmarks", "tab_datatip",
      "tab_symbol",   "tab_named_codes"};
  auto* images = new wxImageList(19, 19, true, kDialogImageCount);
  for (const char* name : kNames) {
    const wxBitmap bitmap = Picture(name);
    if (!bitmap.IsOk()) {
      delete images;
      return nullptr;
    }
    images->Add(bitmap);
  }
  list = images;
  return list;
}

}  // namespace dravent::ui
