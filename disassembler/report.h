// Run messages of pelto. `ReportError` and `ReportWarning` are the two
// reporting operations used throughout the program; `PrintNote` writes the
// progress and threading notes. An error or warning text is cut to 255
// characters; notes are written whole.
//
// A fatal error ends the run: `ReportError` throws `PeltoExit`, which
// `RunPelto` catches, so open files are flushed and closed on the way out and
// a test can run the program in-process.
#pragma once

#include <string>

struct PeltoExit {
  int status;
};

// "ERROR - %s" on standard error, then the run ends with status 1.
[[noreturn]] void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "WARNING - %s" on standard error; the tenth warning is fatal.
void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A note on standard output (progress, threading notes, statistics).
void PrintNote(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf into a std::string, any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
