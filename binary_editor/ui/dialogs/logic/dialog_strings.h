// String-table texts of the dialogs and the message routine they use. Texts
// the application's table already holds are taken from there; the rest live
// here. Messages go through the application's message handler, so tests see
// each one by its id.
#pragma once

#include <string>

namespace dravent::dialogs {

// The text of a string id ("" when unknown).
std::string DialogString(int id);
// Shows DialogString(textId) with %1 and %2 replaced; caption 0 = application title.
int ShowDialogMessage(int textId, int captionId, unsigned flags, const std::string& arg1 = {},
                      const std::string& arg2 = {});

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An offset or count as the CursorPosIndicator setting wants it: "%i" for
// decimal (2), else the given hexadecimal form.
std::string FormatByIndicator(int value, const char* hexFormat);

}  // namespace dravent::dialogs
