// The output writer of pelto: the label pass, which lets the processor module
// name what each instruction refers to, and the output pass, which writes the
// listing (address, bytes, characters, instruction) or assembler source, with
// org blocks, separators, labels, data lines and the symbol-table appendix.
#pragma once

#include <cstdint>
#include <string>

void RunLabelPass(uint32_t origin, uint32_t length);
void RunOutputPass(uint32_t origin, uint32_t length);
void WriteListingHeader();
void WriteSymbolTable();

// Appends the name of the first symbol of `address`, else "$%04X".
void FormatAddressOperand(std::string& text, uint32_t address, int symbolType);
// TABs before an info comment: 3 for an empty operand, 2 up to 7 characters, 1 beyond.
int InfoTabCount(const std::string& operand);

void WriteLine(uint32_t address, uint32_t count, const std::string& mnemonic,
               const std::string& operand, const char* info);
void WriteOrigin(uint32_t address);
void WriteSeparator(uint16_t flags);
void WriteLabels(uint32_t address);
bool CanJoinDataGroup(uint32_t address);
// "$%02X" for one to four bytes that can form a group; returns the count.
uint32_t FormatDataBytes(std::string& text, uint32_t address);
void EscapeString(std::string& text, uint32_t address, uint32_t count);
