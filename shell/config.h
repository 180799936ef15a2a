// Command line and "cfg.txt": `HandleArgument` applies one argument (an option
// or a file to open), `ReadConfig` applies the file's key=value lines and
// `WriteConfig` rewrites it. Values outside their range, or not written as
// plain decimal digits, are ignored; nothing read can leave a field outside it.
#pragma once

#include <string>

// Applies one command-line argument: an option, or else a file to load.
void HandleArgument(const std::string& arg);

// Applies the lines of the configuration file at path; a missing file changes nothing.
void ReadConfig(const std::string& path);

// Applies one line of the configuration file (CR already dropped).
void ApplyConfigLine(const std::string& line);

// Rewrites the configuration file; false when it could not be written
// (the old file, if any, is then left as it was).
bool WriteConfig(const std::string& path);

// The six lines WriteConfig writes, each ended by CR LF.
std::string ConfigText();
