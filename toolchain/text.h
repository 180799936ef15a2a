// Small text helpers of the toolchain: bounded line reading, case changes and
// hexadecimal digits.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toolchain {

enum class ReadResult { Ok, CannotOpen, TooManyLines, LineTooLong };

// Splits text into lines: LF ends a line, every CR is dropped; a last line
// without LF counts. Stops with TooManyLines past `max_lines` lines and with
// LineTooLong at a line over kMaxLineLength characters.
ReadResult SplitLines(std::string_view text, int max_lines, std::vector<std::string>& lines);
ReadResult ReadTextFile(const std::string& path, int max_lines, std::vector<std::string>& lines);

std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// The last `digits` upper-case hexadecimal digits of the value.
std::string Hex(int value, int digits);

}  // namespace toolchain
