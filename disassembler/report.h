// Run messages of pelto. `ReportError` and `ReportWarning` are the two
// reporting operations used throughout the program; `PrintNote` writes the
// progress and threading notes. Messages are formatted whole (no fixed
// buffer) and written to the run's standard output or error streams.
//
// A fatal error ends the run: `ReportError` throws `PeltoExit`, which
// `RunPelto` catches, so open files are flushed and closed on the way out and
// a test can run the program in-process.
#pragma once

#include <csignal>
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

// Set by the SIGINT handler; the passes poll it through CheckBreak.
extern volatile std::sig_atomic_t BreakRequested;
// Ends the run with "Abnormal termination" once Ctrl+C was pressed.
void CheckBreak();

// printf into a std::string, any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
