/*
 * Turns command-line arguments and configuration lines into fields of the shared Shell state, and
 * writes some of those fields back as text. An argument is tried as an option first and as a file
 * name only when no option matches. ReadConfig cuts its file into lines for ApplyConfigLine, which
 * passes over keys it does not know. Arguments and lines overwrite the same fields, so whichever
 * is applied later wins.
 */
#include "shell/config.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "shell/files.h"
#include "shell/state.h"

namespace {

// Changes only A to Z, whatever the locale, so the bytes of non-ASCII text stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The value after a key: one or more decimal digits, then nothing but blanks.
// Gives -1 for anything else (empty, signs, letters, too many digits).
int DecimalValue(std::string_view text) {
  size_t i = 0;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // A seventh digit gives -1, so value stays at or below 999999 and cannot overflow. Leading
    // zeros count as digits: "0000007" is refused.
    if (i >= 6) return -1;
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == 0) return -1;
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return -1;
  return value;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool ApplyOption(const std::string& arg, bool morva) {
  const std::string p = Lower(arg);
  if (p == "-full") {
    Shell.WindowMode = 0;
  } else if (p == "-opengl" || (morva && (p == "-nodirect3d" || p == "-no_direct3d"))) {
    // Driver 0 opens windows with OpenGL and 1 with Direct3D; an option that rules one out selects
    // the other.
    Shell.Driver = 0;
  } else if (p == "-direct3d" || (morva && (p == "-d3d" || p == "-noopengl" || p == "-no_opengl"))) {
    Shell.Driver = 1;
  } else if (p == "-filteron" || (morva && p == "-filter_on")) {
    Shell.Smooth = 1;
  } else if (p == "-filteroff" || (morva && p == "-filter_off")) {
    Shell.Smooth = 0;
  } else if (p == "-chdir_ap_path") {
    // accepted; nothing to do
  } else if (p == "-pal") {
    Shell.Ntsc = 0;
  } else if (p == "-ntsc") {
    Shell.Ntsc = 1;
  } else if (morva && p == "-hide_icons") {
    Shell.MenuMode = 1;
  } else if (morva && p == "-test_character_collision") {
    Shell.CharacterCollisionTest = 1;
  } else if (morva && p == "-test_sprite_collision") {
    Shell.SpriteCollisionTest = 1;
  } else {
    return false;
  }
  return true;
}

namespace {

// The name without one leading '-' or '"' and a trailing '"'.
std::string Unquoted(const std::string& arg) {
  std::string name = arg;   // keeps its own case
  if (!name.empty() && (name.front() == '-' || name.front() == '"')) name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  return name;
}

}  // namespace

std::string ArgumentRefusal(const std::string& arg) {
  const std::string name = Unquoted(arg);
  std::error_code ec;
  // Folders are tested first because they also exist and would otherwise end up as "not a file".
  // The error_code overloads keep a failing lookup from throwing.
  if (!name.empty() && std::filesystem::is_directory(name, ec)) return "is a folder";
  if (name.empty() || !std::filesystem::exists(name, ec))
    return !arg.empty() && arg.front() == '-' ? "no such option or file" : "no such file";
  if (!std::filesystem::is_regular_file(name, ec)) return "not a file";
  // Reached by elimination, without trying to open the file, so the answer means something only
  // after ArgumentFileName has returned empty.
  return "cannot be read";
}

void HandleArgument(const std::string& arg) {
  if (ApplyOption(arg, true)) {
    Shell.LibraryShown = 0;
    return;
  }

  // Not an option: a file, perhaps quoted.
  const std::string name = ArgumentFileName(arg);
  if (name.empty()) {
    // Named, and the start goes on as without the argument.
    LogMessage("ERR:Cannot read file " + arg);
    std::fprintf(stderr, "morva: cannot open %s: %s\n", arg.c_str(), ArgumentRefusal(arg).c_str());
    return;
  }
  Shell.LibraryShown = 0;
  LoadFile(name);
}

std::string ArgumentFileName(const std::string& arg) {
  const std::string name = Unquoted(arg);
  if (name.empty()) return {};
  std::error_code ec;
  // Tested before fopen, which on some systems opens a folder for reading or waits on a pipe.
  if (!std::filesystem::is_regular_file(name, ec)) return {};
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) return {};
  std::fclose(f);
  return name;
}

void ApplyConfigLine(const std::string& line) {
  if (StartsWith(line, "window_mode=")) {
    // 12 is the length of "window_mode=". A malformed number comes back as -1 and fails the range
    // test, so the field keeps its value.
    const int v = DecimalValue(std::string_view(line).substr(12));
    if (v >= 0 && v <= 10) {
      Shell.WindowMode = v;
      if (v == 0) Shell.FullScreen = 1;
    }
  }
  if (StartsWith(line, "monitor=")) {
    const int v = DecimalValue(std::string_view(line).substr(8));
    if (v >= 0 && v <= 7) Shell.Monitor = v;
  }
  if (StartsWith(line, "menu=")) {
    const int v = DecimalValue(std::string_view(line).substr(5));
    // 0 is stored as 1, so a line can set MenuMode only to 1 or 2.
    if (v >= 0 && v <= 2) Shell.MenuMode = v == 0 ? 1 : v;
  }
  // The whole line must match, so a trailing blank, which the number keys accept, makes this one
  // ignored.
  if (line == "smooth=1") Shell.Smooth = 1;
  if (line == "smooth=0") Shell.Smooth = 0;
}

void ReadConfig(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;
  // Lines end at LF, CR is dropped; overlong lines are cut (no key needs more).
  constexpr size_t kMaxLine = 256;
  std::string line;
  bool overlong = false;
  int c;
  // c is an int so that a byte of 0xFF is not taken for EOF.
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      if (!overlong) ApplyConfigLine(line);
      line.clear();
      overlong = false;
    } else if (c != '\r') {
      // A line of 256 characters is still applied. The 257th marks it overlong, and then the whole
      // line is skipped rather than applied from its first part.
      if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
      else overlong = true;
    }
  }
  // The last line may lack its LF.
  if (!line.empty() && !overlong) ApplyConfigLine(line);
  std::fclose(f);
}

std::string ConfigText() {
  std::string text;
  auto add = [&text](const std::string& s) { text += s + "\r\n"; };
  add("version=1.0.0");
  add("window_mode=" + std::to_string(Shell.WindowMode));
  add("smooth=" + std::to_string(Shell.Smooth));
  add("save=1");
  add("menu=" + std::to_string(Shell.MenuMode));
  // The mask keeps the number within the 0 to 7 that ApplyConfigLine accepts; 9 would be written
  // as 1.
  add("monitor=" + std::to_string(Shell.Monitor & 7));
  return text;
}

bool WriteConfig(const std::string& path) {
  const std::string text = ConfigText();
  return WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
