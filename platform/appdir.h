// The folder that holds the running program, without a trailing separator,
// and the place where a program keeps its files from one run to the next
// when its own folder cannot be written (a system-wide install).
#pragma once

#include <string>

namespace platform {

// From /proc/self/exe; "." when that cannot be read.
std::string AppDir();

// True when `dir` is a folder in which this process may create files
// (write and search permission, and not on a read-only file system).
bool FolderWritable(const std::string& dir);

// The user's state folder for `program`: $XDG_STATE_HOME/program when that
// variable holds an absolute path, else ~/.local/state/program (the home
// folder from $HOME, else from the password database). "" when there is no
// home folder. The folder is not created here.
std::string UserStateDir(const std::string& program);

}  // namespace platform
