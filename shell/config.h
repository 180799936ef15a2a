// Command line and "cfg.txt": `HandleArgument` applies one argument (an option
// or a file to open), `ReadConfig` applies the file's key=value lines and
// `WriteConfig` rewrites it. Values outside their range, or not written as
// plain decimal digits, are ignored; nothing read can leave a field outside it.
#pragma once

#include <string>

// Applies one command-line argument: an option, or else a file to load. Both
// start the emulator without the library view; an argument that is neither
// is named in the log and on standard error and changes nothing else.
void HandleArgument(const std::string& arg);

// Applies a command-line option, in any case: the ones both emulators know,
// and with `morva` also morva's other spellings and its own options.
// False when `arg` is none of them.
bool ApplyOption(const std::string& arg, bool morva);

// The file an argument that is not an option names: without one leading '-'
// or '"' and a trailing '"'. Empty when that is no regular file that can be
// opened for reading.
std::string ArgumentFileName(const std::string& arg);
// Why ArgumentFileName found no file in `arg`: "no such file", "no such
// option or file" (for a name that begins with '-'), "is a folder", "not a
// file" or "cannot be read".
std::string ArgumentRefusal(const std::string& arg);

// Applies the lines of the configuration file at path; a missing file changes nothing.
void ReadConfig(const std::string& path);

// Applies one line of the configuration file (CR already dropped).
void ApplyConfigLine(const std::string& line);

// Rewrites the configuration file; false (logged) when it could not be
// written, which leaves the old file, if any, as it was.
bool WriteConfig(const std::string& path);

// The six lines WriteConfig writes, each ended by CR LF.
std::string ConfigText();
