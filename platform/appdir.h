// The folder that holds the running program, without a trailing separator.
#pragma once

#include <string>

namespace platform {

// From /proc/self/exe; "." when that cannot be read.
std::string AppDir();

}  // namespace platform
