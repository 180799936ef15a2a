// Helpers shared by the tests of the processor modules: bytes loaded and
// decoded in-process through the chosen processor's routines, threading,
// and the round trip of pelto's assembler source through outside assemblers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disassembler/cpus/modules.h"
#include "disassembler/state.h"
#include "support.h"

namespace pelto_test {

// Loads `bytes` at `address` with the given class and an empty symbol table,
// with `cpu` chosen; with the class code it runs the label pass over them.
inline void LoadBytes(const char* cpu, uint32_t address, const std::vector<uint8_t>& bytes,
                      int addressClass = kClassCode) {
  ResetPeltoState();
  ASSERT_EQ(SelectProcessor(cpu), SelectResult::Selected) << cpu;
  AllocateSymbolTables();
  for (size_t i = 0; i < bytes.size(); ++i) Pelto.image[address + i] = bytes[i];
  FillAddressClass(address, addressClass, bytes.size());
  if (addressClass == kClassCode) RunLabelPass(address, static_cast<uint32_t>(bytes.size()));
}

struct Decoded {
  OpcodeEntry entry{};
  OperandText text;
  // "mnemonic operand" as the output line shows them.
  std::string Line() const {
    return text.operand.empty() ? text.mnemonic : text.mnemonic + " " + text.operand;
  }
};

// The instruction at `address` as the output pass sees it.
inline Decoded Decode(uint32_t address) {
  Decoded decoded;
  uint32_t operandAddress = Pelto.processor.fetch(address, decoded.entry);
  decoded.text.mnemonic = decoded.entry.mnemonic;
  if (decoded.entry.flags != 0)
    Pelto.processor.formatOperands(address, operandAddress, decoded.entry, decoded.text);
  return decoded;
}

// The table row that fetch gives for `bytes` placed at $1000 (zeros after
// them). Only the image bytes there change.
inline OpcodeEntry Fetch(const char* cpu, const std::vector<uint8_t>& bytes) {
  OpcodeEntry entry{};
  EXPECT_EQ(SelectProcessor(cpu), SelectResult::Selected) << cpu;
  for (size_t i = 0; i < 8; ++i) Pelto.image[0x1000 + i] = i < bytes.size() ? bytes[i] : 0;
  Pelto.processor.fetch(0x1000, entry);
  return entry;
}

// Runs `action` with the run's standard output caught; returns what it wrote.
template <typename Action>
std::string CaptureNotes(Action action) {
  char* text = nullptr;
  size_t size = 0;
  Pelto.out = open_memstream(&text, &size);
  action();
  std::fclose(Pelto.out);
  Pelto.out = stdout;
  std::string notes(text, size);
  std::free(text);
  return notes;
}

// Loads `bytes` at `origin` as unknown, threads from `origin` and returns the notes.
inline std::string Thread(const char* cpu, uint32_t origin, const std::vector<uint8_t>& bytes) {
  LoadBytes(cpu, origin, bytes, kClassUnknown);
  return CaptureNotes([&] {
    PushCodeEntry(origin);
    ThreadCode();
  });
}

// ---------------------------------------------------------------------------
// Pelto's assembler source.

// One line of pelto's assembler source, split into its parts.
struct SourceLine {
  std::string label;      // "L8000" of a label line
  std::string mnemonic;   // also "org", "db", "dw"
  std::string operand;
  std::string comment;    // a comment line or the comment after an instruction
};

inline SourceLine SplitSourceLine(const std::string& line) {
  SourceLine parts;
  if (line.empty() || line[0] == ';') {
    parts.comment = line;
    return parts;
  }
  if (line[0] != '\t') {
    parts.label = line.substr(0, line.find(':'));
    return parts;
  }
  std::vector<std::string> fields;
  std::stringstream tabs(line.substr(1));
  std::string field;
  while (std::getline(tabs, field, '\t'))
    if (!field.empty()) fields.push_back(field);
  if (!fields.empty()) parts.mnemonic = fields[0];
  size_t next = 1;
  if (fields.size() > 1 && fields[1][0] != ';') parts.operand = fields[next++];
  for (; next < fields.size(); ++next) parts.comment += fields[next];
  return parts;
}

// Mnemonics of the instruction lines (not org, db or dw) of the source.
inline std::set<std::string> InstructionMnemonics(const std::string& source) {
  std::set<std::string> mnemonics;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    SourceLine parts = SplitSourceLine(line);
    if (!parts.mnemonic.empty() && parts.mnemonic != "org" && parts.mnemonic != "db" &&
        parts.mnemonic != "dw")
      mnemonics.insert(parts.mnemonic);
  }
  return mnemonics;
}

// Automatic labels (L1234, X0012) that the source uses but never defines,
// with the address that each one spells ("$1234").
inline std::map<std::string, std::string> UndefinedLabels(const std::string& source) {
  std::set<std::string> defined;
  std::map<std::string, std::string> used;
  std::istringstream lines(source);
  std::string line;
  static const std::regex automatic("\\b([LX])([0-9A-F]{4})\\b");
  while (std::getline(lines, line)) {
    SourceLine parts = SplitSourceLine(line);
    if (!parts.label.empty()) defined.insert(parts.label);
    for (std::sregex_iterator it(parts.operand.begin(), parts.operand.end(), automatic), end;
         it != end; ++it)
      used[it->str()] = "$" + (*it)[2].str();
  }
  for (const std::string& name : defined) used.erase(name);
  return used;
}

// What an outside assembler made of a source.
struct Assembled {
  bool ok = false;
  std::string log;              // the tool's messages
  uint32_t origin = 0;
  std::vector<uint8_t> bytes;
};

// Runs one step of an assembler in `folder`, adding its messages to the log;
// true when it exited with 0.
inline bool RunAssemblerStep(const std::vector<std::string>& argv, const std::string& folder, Assembled& result) {
  RunResult run = RunTool(argv, folder);
  result.log += run.out;
  return run.status == 0;
}

// Runs pelto -a on `bytes` (file rom.bin in `folder`, with `symbols` as
// rom.sym when given) and returns the assembler source it wrote; `notes`,
// when given, receives what pelto wrote to standard output.
inline std::string DisassembleToSource(const std::vector<uint8_t>& bytes,
                                       const std::vector<std::string>& options,
                                       const std::string& symbols, const std::string& folder,
                                       std::string* notes = nullptr) {
  WriteFile(folder + "/rom.bin", bytes);
  std::remove((folder + "/rom.sym").c_str());
  if (!symbols.empty()) WriteFile(folder + "/rom.sym", symbols);
  std::vector<std::string> args = {"-a"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("rom.bin");
  RunResult run = RunProgram(args, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  if (notes) *notes = run.out;
  return ReadFile(folder + "/rom.asm");
}

}  // namespace pelto_test
