// How varnoss tells of a file it could not write.
#pragma once

#include <string>

namespace early {

// A file the user asked for: a message box with its name and why.
void ReportFailedSave(const std::string& path, const std::string& error);

}  // namespace early
