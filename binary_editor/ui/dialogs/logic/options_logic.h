// Options dialog: what its four pages show for the settings and how OK
// stores them back (limits, the undo-size notice, the bookmark folder's
// final slash). Cancel simply stores nothing.
#pragma once

#include <array>
#include <string>

namespace dravent {
struct DraventSettings;
}

namespace dravent::dialogs {

constexpr size_t kMaxFolderPath = 260;

// The DataTip boxes in their on-screen order with the bit each stands for.
struct DataTipBox {
  const char* label;
  int bit;
};
extern const std::array<DataTipBox, 7> kDataTipBoxes;

struct OptionsFields {
  // General
  bool enablePasteText = false;
  bool showClipboardWizard = false;
  std::string recentFiles;  // one digit
  // Undo
  bool undoNotification = false;
  std::string undoKilobytes;
  // Bookmarks
  bool bookmarkFile = false;
  std::string bookmarkFolder;  // shown without its final slash
  // DataTip
  std::array<bool, 7> dataTip{};
  int cursorPosIndicator = 0;
};

OptionsFields LoadOptions(const DraventSettings& settings);
// Stores every page; true when the undo size changed (62162 has been shown).
bool StoreOptions(const OptionsFields& fields, DraventSettings& settings);

// A number field's text read as decimal (at most maxChars characters),
// written back "%i" limited to lo..hi; step adds to the number first.
std::string LimitNumberText(const std::string& text, int lo, int hi, int step = 0,
                            size_t maxChars = 7);
// A folder chosen by browsing: false after message 62164 for a path too long.
bool AcceptBrowsedFolder(const std::string& path);

// The indicator combo's three texts.
std::array<std::string, 3> IndicatorTexts();

}  // namespace dravent::dialogs
