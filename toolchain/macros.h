// The command macro file: console commands of Console BASIC defined as runs
// of assembler lines. `LoadMacroFile` rebuilds the table from the embedded
// default file and then the optional user file "modules.txt" (AppDir/bin);
// the compiler's code passes call `ExpandCommands` for each statement, which
// emits the bodies of every command whose name begins it, a trailing
// "EXPRESSION" taking the statement's argument. At most 255 commands of 255
// body lines; lines before the first heading and commands without a name
// are ignored.
#pragma once

#include <string>

void LoadMacroFile();
// As LoadMacroFile, with the user file at `modules_path` ("" for none).
void LoadMacroFileFrom(const std::string& modules_path);
// Appends a generated line to AsmLineList in the third code pass only.
void EmitAsmLine(const std::string& line);
// Expands every command whose name begins `statement` (upper case, marks
// removed) at the compiler's address counter; false when none matched.
bool ExpandCommands(const std::string& statement);
