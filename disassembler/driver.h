// The driver of pelto: the command line, banner, file names, the order of the
// passes, the run's messages, exit statuses and closing statistics.
#pragma once

#include <cstdio>
#include <string>

// One whole run, as `main` does it, with the given standard streams; returns
// the exit status (0 complete, -l or -v; 1 usage, fatal error, interruption).
int RunPelto(int argc, char** argv, FILE* out, FILE* err);

// Single-letter option scanner: letters grouped after one dash, a value joined
// or in the next argument, "--" ends the options and so does the first
// argument without a dash (a lone "-" stays an argument). Prints nothing.
struct OptionScanner {
  int index = 1;                  // next argument to look at
  int position = 0;               // inside a group of letters
  const char* value = nullptr;    // value of the option just returned
};
// The next option letter, '?' for an unknown letter or a missing value, -1 at
// the end of the options (scanner.index is then the first argument).
int GetOption(int argc, char** argv, const char* options, OptionScanner& scanner);

// Position of the extension's "." in `name`, or npos. A "." before a later
// folder separator ("/" or "\") belongs to a folder name.
size_t FindExtension(const std::string& name);

void InstallBreakHandlers();
void OnBreak(int signal);
