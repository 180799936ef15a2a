// Options dialog pages.
#include "binary_editor/ui/dialogs/logic/options_logic.h"

#include <algorithm>
#include <cstdlib>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

// Converts between the stored settings and the texts and flags the Options pages edit. LoadOptions
// fills the fields, and StoreOptions reads them back with its own limits, so it does not depend on
// the dialog having checked them. Entry i of this table belongs to dataTip[i] in both directions;
// the bits need not ascend (16 stands before 8).
const std::array<DataTipBox, 7> kDataTipBoxes = {{
    {"&Decimal Address", 1},
    {"&Hexadecimal Address", 2},
    {"&Binary Address", 4},
    {"D&ecimal Value", 16},
    {"He&xadecimal Value", 8},
    {"Bi&nary Value", 32},
    {"&ASCII Value", 64},
}};

namespace {

// Text without leading digits reads as 0, and "12ab" as 12; the callers apply the limits.
int ReadDecimal(const std::string& text, size_t maxChars) {
  return static_cast<int>(std::strtol(text.substr(0, maxChars).c_str(), nullptr, 10));
}

}  // namespace

OptionsFields LoadOptions(const DraventSettings& s) {
  OptionsFields f;
  f.enablePasteText = s.enablePasteText != 0;
  f.showClipboardWizard = s.showClipboardWizard != 0;
  f.recentFiles = Format("%i", s.mruLen).substr(0, 1);
  f.undoNotification = s.undoNotification != 0;
  f.undoKilobytes = Format("%i", s.undoBufferSize / 1024);
  f.bookmarkFile = s.bookmarkFile != 0;
  f.bookmarkFolder = s.bookmarkFolder;
  // A folder of "/" is shown as an empty text, which StoreOptions turns back into "/".
  if (!f.bookmarkFolder.empty() && f.bookmarkFolder.back() == '/') f.bookmarkFolder.pop_back();
  for (size_t i = 0; i < kDataTipBoxes.size(); ++i) f.dataTip[i] = (s.dataTip & kDataTipBoxes[i].bit) != 0;
  // The mask can leave 3, though StoreOptions writes only 0 to 2.
  f.cursorPosIndicator = s.cursorPosIndicator & 3;
  return f;
}

bool StoreOptions(const OptionsFields& f, DraventSettings& s) {
  int bits = 0;
  for (size_t i = 0; i < kDataTipBoxes.size(); ++i)
    if (f.dataTip[i]) bits |= kDataTipBoxes[i].bit;
  s.dataTip = bits;
  s.cursorPosIndicator = std::clamp(f.cursorPosIndicator, 0, 2);

  s.undoNotification = f.undoNotification ? 1 : 0;
  // An empty text becomes 1 kilobyte and "2000" becomes 1023.
  const int kilobytes = std::clamp(ReadDecimal(f.undoKilobytes, 5), 1, 1023);
  // Compared before the assignment below, which would hide the difference.
  const bool changed = kilobytes * 1024 != s.undoBufferSize;
  if (changed) ShowDialogMessage(62162, 62163, kMbIconInformation);
  s.undoBufferSize = kilobytes * 1024;

  s.bookmarkFile = f.bookmarkFile ? 1 : 0;
  // The cut comes before the slash is added, so the stored folder can be one character longer than
  // the limit.
  std::string folder = f.bookmarkFolder.substr(0, kMaxFolderPath);
  if (folder.empty() || folder.back() != '/') folder += '/';
  s.bookmarkFolder = folder;

  s.mruLen = std::clamp(ReadDecimal(f.recentFiles, 7), 0, 9);
  s.enablePasteText = f.enablePasteText ? 1 : 0;
  s.showClipboardWizard = f.showClipboardWizard ? 1 : 0;
  return changed;
}

std::string LimitNumberText(const std::string& text, int lo, int hi, int step, size_t maxChars) {
  // Added as long long so that the step cannot overflow an int; "9" with step 1 in 0..9 stays "9".
  const long long value = static_cast<long long>(ReadDecimal(text, maxChars)) + step;
  return Format("%lli", std::clamp<long long>(value, lo, hi));
}

bool AcceptBrowsedFolder(const std::string& path) {
  if (path.size() <= kMaxFolderPath) return true;
  ShowDialogMessage(62164, 62065, kMbIconExclamation);
  return false;
}

std::array<std::string, 3> IndicatorTexts() {
  return {DialogString(62159), DialogString(62160), DialogString(62161)};
}

}  // namespace dravent::dialogs
