/*
 * Turns raw text into a bounded list of lines and supplies the string helpers for case, prefixes
 * and hexadecimal. ReadTextFile gathers a file in chunks up to a size cap and leaves the line
 * rules to SplitLines. Both empty the caller's list first, and after a failure it may hold the
 * lines accepted so far.
 */
#include "toolchain/text.h"

#include <fstream>
#include <iterator>

#include "toolchain/toolchain.h"

namespace toolchain {

ReadResult SplitLines(std::string_view text, int max_lines, std::vector<std::string>& lines) {
  lines.clear();
  std::string line;
  bool pending = false;
  for (char c : text) {
    if (c == '\n') {
      // Checked before adding, so exactly max_lines lines still pass.
      if (static_cast<int>(lines.size()) >= max_lines) return ReadResult::TooManyLines;
      lines.push_back(std::move(line));
      // A moved-from string has unspecified content, so it must be cleared before reuse.
      line.clear();
      pending = false;
      continue;
    }
    // Skipped before the length check, so a CR neither uses up the limit nor starts a last line.
    if (c == '\r') continue;
    if (static_cast<int>(line.size()) >= kMaxLineLength) return ReadResult::LineTooLong;
    line.push_back(c);
    pending = true;
  }
  if (pending) {
    if (static_cast<int>(lines.size()) >= max_lines) return ReadResult::TooManyLines;
    lines.push_back(std::move(line));
  }
  return ReadResult::Ok;
}

ReadResult ReadTextFile(const std::string& path, int max_lines, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return ReadResult::CannotOpen;
  // A file can hold no more than this many characters within the limits.
  const std::streamsize limit =
      static_cast<std::streamsize>(max_lines + 1) * (kMaxLineLength + 2);
  std::string text;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The final short read fails the stream, yet gcount still reports its bytes.
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (static_cast<std::streamsize>(text.size()) > limit) break;
  }
  const ReadResult r = SplitLines(text, max_lines, lines);
  // Dropped CRs count in the size but not in the lines, so a truncated text can still split
  // without error.
  if (r == ReadResult::Ok && static_cast<std::streamsize>(text.size()) > limit)
    return ReadResult::TooManyLines;
  return r;
}

// Changes ASCII letters only, whatever the locale.
std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool EndsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

// Fills from the right, so higher digits are lost: Hex(0x12345, 4) gives 2345 and Hex(-1, 2) gives
// FF.
std::string Hex(int value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<size_t>(digits), '0');
  unsigned v = static_cast<unsigned>(value);
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kDigits[v & 15u];
    v >>= 4;
  }
  return out;
}

}  // namespace toolchain
