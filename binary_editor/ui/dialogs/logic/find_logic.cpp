// Find/Replace texts and reports.
#include "binary_editor/ui/dialogs/logic/find_logic.h"

#include "binary_editor/dravent_app.h"
#include "binary_editor/pattern_search.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

// Picks the Find/Replace labels by search direction and turns a search result code into a message
// box.
std::string StartBoxLabel(bool up) { return DialogString(up ? 62137 : 62136); }
std::string FindButtonLabel(bool up) { return DialogString(up ? 62145 : 62144); }

// Codes without a branch pass silently. An undefined replacement is reported only for the Replace
// button, as a plain Find has no use for the replacement.
void ReportSearchResult(int result, bool replace) {
  if (result == kNotFound) ShowDialogMessage(62130, 62131, kMbIconInformation);
  else if (result == kReadError) ShowDialogMessage(61450, 62067, kMbIconStop);
  else if (result == kTooLarge) ShowDialogMessage(62272, 62065, kMbIconExclamation);
  else if (result == kUndefinedReplacement && replace) ShowDialogMessage(62139, 62065, kMbIconExclamation);
}

}  // namespace dravent::dialogs
