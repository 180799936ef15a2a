// Tip of the Day.
#include "binary_editor/ui/dialogs/logic/tips_logic.h"

#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

namespace {
// Serves tips from consecutive string ids beginning here, with one TipState shared by the whole
// program.
constexpr int kFirstTip = 62175;
}

TipState& Tips() {
  static TipState state;
  return state;
}

std::string GetNextTip(int& index) {
  std::string text = index >= 0 ? DialogString(kFirstTip + index) : "***";
  // A negative index or an absent text restarts at the first tip and leaves index at 1.
  if (text == "***" || text.empty()) {
    index = 0;
    text = DialogString(kFirstTip);
  }
  ++index;
  return text;
}

}  // namespace dravent::dialogs
