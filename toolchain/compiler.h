// The Console BASIC compiler of morva. `CompileBasicFile` reads the source
// into a statement list (pass 0: comments out, blanks out, if-lines cut into
// marked pieces, block levels as "+" prefixes), rewrites loops (the loop
// pass), then walks the list three times counting addresses with the ROM
// block rule of the assembler — pass 3 also emits the assembler lines — and
// hands the lines to `AssembleSource`. Variables are bytes in the console's
// free RAM; anything the compiler cannot translate faithfully is reported
// (the first message of a compile is shown) rather than compiled wrong.
#pragma once

#include <string>

struct BasicVariable;

// The variable of that name (upper case), or nullptr.
const BasicVariable* FindVariable(const std::string& name);
// Adds a variable at the next free RAM address ($18D0-$18EF, $18F8-$18FB,
// $1AD0-$1AFF). nullptr for an empty name, and (with a message) when free
// RAM is full.
const BasicVariable* NewVariable(const std::string& name);
// Compiles the right side of an assignment, given from its "=", into lines
// on register 3.
void CompileExpression(const std::string& text);
void CompileBasicFile(const std::string& path);
// Emits one generated line (third code pass) and counts its bytes at the
// compiler's address counter.
void EmitCode(const std::string& line);
