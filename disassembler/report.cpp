/*
 * Formats printf-style text and writes the run's messages to the streams held in `Pelto`, or to
 * the process's own streams while those are null. Errors and warnings take the same path: format,
 * flush pending output, print to the error stream. An error then throws, while a warning raises a
 * shared count that can itself lead to an error.
 */
#include "disassembler/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "disassembler/state.h"

namespace {

std::string FormatArgs(const char* format, va_list args) {
  va_list copy;
  // The first pass uses up its argument list, so it works on a copy and `args` stays fresh for the
  // second pass.
  va_copy(copy, args);
  char small[256];
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  if (static_cast<size_t>(needed) < sizeof small) return std::string(small, needed);
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(needed));
  return text;
}

// An error or warning text: at most 255 characters, no line ends at its end.
std::string FormatMessage(const char* format, va_list args) {
  char buffer[256];
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  // `vsnprintf` returns the length before cutting, so it is clamped to what the buffer holds.
  std::string text(buffer, length < 0 ? 0 : std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

FILE* ErrorStream() { return Pelto.err ? Pelto.err : stderr; }

}  // namespace

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatArgs(format, args);
  va_end(args);
  return text;
}

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  if (Pelto.out) std::fflush(Pelto.out);
  std::fprintf(ErrorStream(), "ERROR - %s\n", text.c_str());
  throw PeltoExit{1};
}

void ReportWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  if (Pelto.out) std::fflush(Pelto.out);
  std::fprintf(ErrorStream(), "WARNING - %s\n", text.c_str());
  // The tenth warning is printed before the error that ends the run.
  if (++Pelto.warningCount >= kMaxWarnings) ReportError("maximum number of warnings exceeded");
}

void PrintNote(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(Pelto.out ? Pelto.out : stdout, format, args);
  va_end(args);
}
