// The wx programs' assertion handler: a toolkit assertion is written to
// standard error as one line and the program goes on. wx's own handler
// would show a box whose Stop ends the program at once, unsaved work and
// all. Each program's main() installs it before starting wx.
#pragma once

#include <cstdio>

#include <wx/debug.h>
#include <wx/string.h>

namespace platform {

inline void LogWxAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                           const wxString& message) {
  std::fprintf(stderr, "%s(%d): assert \"%s\" failed in %s(): %s\n", static_cast<const char*>(file.utf8_str()),
               line, static_cast<const char*>(condition.utf8_str()),
               static_cast<const char*>(function.utf8_str()), static_cast<const char*>(message.utf8_str()));
  std::fflush(stderr);
}

inline void InstallWxAssertionLog() { wxSetAssertHandler(LogWxAssertion); }

}  // namespace platform
