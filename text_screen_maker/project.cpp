#include "text_screen_maker/project.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/atomic_file.h"

namespace {

// Nothing beyond this many characters of a line can change what is loaded:
// colour names are short and a row line uses its first 33 characters.
constexpr size_t kKeptLineLength = 256;

// Reads lines (ended by CR LF, LF or CR) from a stream, each cut to
// kKeptLineLength characters; `longer` tells that a line was cut.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  bool Next(std::string& line, bool& longer) {
    line.clear();
    longer = false;
    int c = in_.get();
    if (c == EOF) return false;
    while (c != EOF && c != '\r' && c != '\n') {
      if (line.size() < kKeptLineLength)
        line.push_back(static_cast<char>(c));
      else
        longer = true;
      c = in_.get();
    }
    if (c == '\r' && in_.peek() == '\n') in_.get();
    return true;
  }

 private:
  std::istream& in_;
};

// An old file stays whole until the new text is complete.
bool WriteWhole(const std::string& path, const std::string& text) {
  return suite::WriteFileAtomically(path, text);
}

void FindColorLine(GlyphoraState& s, const std::string& line, bool longer, uint8_t& index) {
  // A cut line is longer than any colour name.
  const int slot = longer ? -1 : FindColorScheme(s.ColorSchemes, line);
  if (slot >= 0) index = static_cast<uint8_t>(slot);
}

bool LoadColors(GlyphoraState& s, LineReader& reader) {
  std::string line;
  bool longer = false;
  if (!reader.Next(line, longer)) return false;
  FindColorLine(s, line, longer, s.BackColorIndex);
  if (!reader.Next(line, longer)) return false;
  FindColorLine(s, line, longer, s.ForeColorIndex);
  return true;
}

// One row line into the cells; false when it is shorter than two characters.
// The file writes a blank for an empty cell, so a blank loads as an empty
// cell: both give 00h, and typing goes into it again.
bool LoadRowLine(ScreenCells& cells, int row, const std::string& line, bool longer) {
  if (line.size() < 2 && !longer) return false;
  // What remains without the first and last character.
  const size_t inner = longer ? line.size() - 1 : line.size() - 2;
  for (int k = 0; k < kScreenColumns; ++k) {
    const size_t pos = 2 * static_cast<size_t>(k);  // the (2k + 1)th character, counted from 1
    std::string& cell = cells[row * kScreenColumns + k];
    if (pos < inner && line[pos + 1] != ' ')
      cell.assign(1, line[pos + 1]);
    else
      cell.clear();
  }
  return true;
}

bool LoadScreen(ScreenCells& cells, LineReader& reader) {
  std::string line;
  bool longer = false;
  for (int row = 0; row < kScreenRows; ++row) {
    if (!reader.Next(line, longer)) return false;
    if (!LoadRowLine(cells, row, line, longer)) return false;
  }
  return true;
}

bool LoadScreen1(GlyphoraState& s, LineReader& reader) { return LoadScreen(s.Res1, reader); }
bool LoadScreen2(GlyphoraState& s, LineReader& reader) { return LoadScreen(s.Res2, reader); }

bool LoadFrom(GlyphoraState& s, std::istream& in) {
  LineReader reader(in);
  return LoadColors(s, reader) && LoadScreen1(s, reader) && LoadScreen2(s, reader);
}

std::string TranslateCell(const GlyphoraState& s, const ScreenCells& cells, int index) {
  const std::string& cell = cells[index];
  if (cell.empty()) return "00h";
  for (const EATextEntry& e : s.EAText)
    if (e.Character == cell) return e.CodeText;
  return "";
}

std::string AsmMakeRes(const GlyphoraState& s, int screen) {
  std::string lines;
  for (int row = 0; row < kScreenRows; ++row) lines += AsmDataLine(s, screen, row) + "\r\n";
  return lines;
}

std::string SaveScreen(const ScreenCells& cells) {
  std::string lines;
  for (int row = 0; row < kScreenRows; ++row) lines += ProjectRowLine(cells, row) + "\r\n";
  return lines;
}

}  // namespace

std::string ProjectRowLine(const ScreenCells& cells, int row) {
  std::string line = "\"";
  for (int k = 0; k < kScreenColumns; ++k) {
    const std::string& cell = cells[row * kScreenColumns + k];
    line += cell.empty() ? std::string(" ") : cell;
    line += ",";
  }
  line += "\"";
  return line;
}

std::string SaveColors(const GlyphoraState& s) {
  return s.ColorSchemes[s.BackColorIndex % kColorSchemeSlots].ColorName + "\r\n" +
         s.ColorSchemes[s.ForeColorIndex % kColorSchemeSlots].ColorName + "\r\n";
}

std::string SaveScreen1(const GlyphoraState& s) { return SaveScreen(s.Res1); }
std::string SaveScreen2(const GlyphoraState& s) { return SaveScreen(s.Res2); }

std::string ProjectText(const GlyphoraState& s) {
  return SaveColors(s) + SaveScreen1(s) + SaveScreen2(s);
}

std::string TranslateTextRes1(const GlyphoraState& s, int index) {
  return TranslateCell(s, s.Res1, index);
}
std::string TranslateTextRes2(const GlyphoraState& s, int index) {
  return TranslateCell(s, s.Res2, index);
}

std::string AsmDataLine(const GlyphoraState& s, int screen, int row) {
  std::string line = "    db    ";
  for (int k = 0; k < kScreenColumns; ++k) {
    if (k > 0) line += ",";
    const int index = row * kScreenColumns + k;
    line += screen == 2 ? TranslateTextRes2(s, index) : TranslateTextRes1(s, index);
  }
  return line;
}

std::string AsmMakeRes1(const GlyphoraState& s) { return AsmMakeRes(s, 1); }
std::string AsmMakeRes2(const GlyphoraState& s) { return AsmMakeRes(s, 2); }

std::string DataBlockText(const GlyphoraState& s) {
  return "Store this data into 1800h to 18CF\r\n" + AsmMakeRes1(s) + " \r\n" +
         "Store this data into 1A00h to 1ACF\r\n" + AsmMakeRes2(s);
}

std::string FileTitle(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AsmPathFor(const std::string& projectPath) {
  // The cut stays inside the file name: a name shorter than four characters
  // keeps its folder and gets ".asm" appended instead.
  if (FileTitle(projectPath).size() < 4) return projectPath + ".asm";
  return projectPath.substr(0, projectPath.size() - 4) + ".asm";
}

bool SaveProject(GlyphoraState& s, const std::string& path) {
  s.ProjectPath = path;
  s.ProjectTitle = FileTitle(path);
  if (!WriteWhole(path, ProjectText(s))) return false;
  s.DesignCaption = "Text Design [Project: " + s.ProjectTitle + "]";
  return true;
}

bool LoadProjectText(GlyphoraState& s, const std::string& text) {
  std::istringstream in(text);
  return LoadFrom(s, in);
}

bool LoadProject(GlyphoraState& s, const std::string& path) {
  s.ProjectPath = path;
  s.ProjectTitle = FileTitle(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  if (!LoadFrom(s, in)) return false;
  s.DesignCaption = "Text Design [Project: " + s.ProjectTitle + "]";
  return true;
}

CreateAsmResult CreateAsm(const GlyphoraState& s) {
  if (s.ProjectPath.empty()) return CreateAsmResult::NoProject;
  const std::string path = AsmPathFor(s.ProjectPath);
  // A project named *.asm (or whose data block's name leads to it) is never replaced.
  std::error_code ec;
  if (path == s.ProjectPath || std::filesystem::equivalent(path, s.ProjectPath, ec))
    return CreateAsmResult::FileError;
  return WriteWhole(path, DataBlockText(s)) ? CreateAsmResult::Written : CreateAsmResult::FileError;
}
