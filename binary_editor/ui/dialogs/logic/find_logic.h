// Find/Replace dialog texts and result reports; the search itself is
// PatternSearch.
#pragma once

#include <string>

namespace dravent::dialogs {

// Labels of the "Start from" box and of the Find button for a direction.
std::string StartBoxLabel(bool up);
std::string FindButtonLabel(bool up);
// Shows what a Find (or, with replace, a Replace) button result means:
// nothing found, a disk error, an undefined replacement, a document that
// would grow too large; nothing for 0 or -20.
void ReportSearchResult(int result, bool replace);

}  // namespace dravent::dialogs
