// glyphora's files: the text-screen project (".eal", 28 CRLF lines: cell
// colour name, character colour name, 13 row lines per screen) and the data
// block (29 CRLF lines of "db" data with the console character codes).
// Writers build the whole text; readers treat the file as hostile: any
// length and any bytes give either a loaded design or a failure, and read
// no more than the 28 lines they need.
#pragma once

#include <string>

#include "text_screen_maker/design.h"

inline constexpr const char* kProjectFilter = "Emerson Arcadia Project (*.eal)|*.eal";
inline constexpr const char* kFileErrorTitle = "File Error";
inline constexpr const char* kFileErrorText = "File error";
inline constexpr const char* kProjectErrorTitle = "Project error";
inline constexpr const char* kNoProjectText = "No project file has been chosen!";

// Lines 1-2 of the project file: cell colour name, character colour name.
std::string SaveColors(const GlyphoraState& s);
// The 13 row lines of one screen.
std::string SaveScreen1(const GlyphoraState& s);
std::string SaveScreen2(const GlyphoraState& s);
// One row line: quote, 16 x (cell or blank, comma), quote.
std::string ProjectRowLine(const ScreenCells& cells, int row);
// SaveColors + SaveScreen1 + SaveScreen2: the project file's text.
std::string ProjectText(const GlyphoraState& s);

// The code text of one cell of screen 1 or 2: "00h" for an empty cell, ""
// for a character outside EAText.
std::string TranslateTextRes1(const GlyphoraState& s, int index);
std::string TranslateTextRes2(const GlyphoraState& s, int index);
// One data line: "    db    " and the row's 16 code texts joined by ",".
std::string AsmDataLine(const GlyphoraState& s, int screen, int row);
// The 13 data lines of one screen.
std::string AsmMakeRes1(const GlyphoraState& s);
std::string AsmMakeRes2(const GlyphoraState& s);
// The data block's text.
std::string DataBlockText(const GlyphoraState& s);

// The chosen file's name without its folder.
std::string FileTitle(const std::string& path);
// The data block's path for a project path: the last four characters
// replaced by ".asm" (see the .cpp for a name shorter than that).
std::string AsmPathFor(const std::string& projectPath);

// Save Project after the dialog gave `path`: path and title are taken at
// once; false on a write failure (the caller shows "File error").
bool SaveProject(GlyphoraState& s, const std::string& path);

// Load Project after the dialog gave `path`. Cells and colours are changed
// as they are read; false when the file cannot be opened, has fewer than 28
// lines or a row line shorter than two characters (what was read stays).
bool LoadProject(GlyphoraState& s, const std::string& path);
// The same on text already read (for tests and the reader itself).
bool LoadProjectText(GlyphoraState& s, const std::string& text);

enum class CreateAsmResult { Written, NoProject, FileError };
// Create ASM: writes the data block beside the project.
CreateAsmResult CreateAsm(const GlyphoraState& s);
