// dravent's own pictures, carried inside the program (drawn by
// assets/dravent_src/make_icons.py): toolbar and menu pictures, the dialogs'
// tab pictures in one image list, the wizards' side pictures and the folder
// tree's pictures.
#pragma once

#include <wx/bitmap.h>

class wxImageList;

namespace dravent::ui {

// The picture "icons/<name>.png"; a null bitmap when there is none.
wxBitmap Picture(const char* name);

// Indices in the dialog image list.
enum DialogImage {
  kImageDocument, kImageSelection, kImageLocation, kImageContent, kImageGeneral,
  kImageUndo, kImageBookmarks, kImageDataTip, kImageSymbol, kImageSpecial, kDialogImageCount
};
// The application's dialog image list (19 x 19 tab pictures); made on first
// use, lives as long as the program. Null when a picture is missing.
wxImageList* DialogImageList();

}  // namespace dravent::ui
