// Helpers shared by the tests of the 6502, 6800-family and 6809 modules:
// decoding bytes in-process through the chosen processor's routines, and
// running the Debian assemblers and disassembler that serve as oracles.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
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

namespace m68_test {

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
// Outside tools.

// Full path of `tool` on PATH, or empty.
inline std::string FindTool(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs a program in `folder`; standard output and error come back together.
inline pelto_test::RunResult RunTool(const std::vector<std::string>& argv, const std::string& folder) {
  std::string outPath = folder + "/.tool_output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> all = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& arg : all) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  pelto_test::RunResult result;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = pelto_test::ReadFile(outPath);
  std::remove(outPath.c_str());
  return result;
}

// Bytes of a Motorola S-record file (S1 records), from its lowest address on;
// gaps are filled with zeros. `origin` receives the lowest address.
inline std::vector<uint8_t> BytesFromSRecords(const std::string& text, uint32_t& origin) {
  std::map<uint32_t, uint8_t> bytes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 10 || line[0] != 'S' || line[1] != '1') continue;
    unsigned count = std::stoul(line.substr(2, 2), nullptr, 16);
    uint32_t address = std::stoul(line.substr(4, 4), nullptr, 16);
    for (unsigned i = 0; i + 3 < count; ++i)
      bytes[address + i] = static_cast<uint8_t>(std::stoul(line.substr(8 + 2 * i, 2), nullptr, 16));
  }
  std::vector<uint8_t> image;
  origin = bytes.empty() ? 0 : bytes.begin()->first;
  for (const auto& [address, value] : bytes) {
    image.resize(address - origin + 1);
    image[address - origin] = value;
  }
  return image;
}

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

// Automatic labels (L1234, X0012) that the source uses but never defines,
// with the address that each one spells.
inline std::map<std::string, std::string> UndefinedLabels(const std::string& source) {
  std::set<std::string> defined;
  std::map<std::string, std::string> used;
  std::istringstream lines(source);
  std::string line;
  const std::regex automatic("\\b([LX])([0-9A-F]{4})\\b");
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

// Pelto's assembler source in another assembler's dialect.
struct Dialect {
  std::string header;                  // lines before everything (cpu choice)
  std::string equate;                  // "%s = %s": name, value
  std::string label;                   // "%s:" or "%s = *"
  std::string origin;                  // "\t.org\t%s"
  std::string byteDirective, wordDirective;
  bool impliedAccumulator = false;     // 6502 "asl a" written as "asl"
};

inline std::string Fill(std::string pattern, const std::string& first, const std::string& second = "") {
  size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, first);
  at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, second);
  return pattern;
}

// A string operand of pelto ("AB\x00": printable bytes as they are, others
// as \xNN) as a list of byte values ("$41, $42, $00").
inline std::string StringAsBytes(const std::string& operand) {
  std::string text = operand.substr(1, operand.size() - 2), bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned value = static_cast<unsigned char>(text[i]);
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      value = std::stoul(text.substr(i + 2, 2), nullptr, 16);
      i += 3;
    }
    char item[8];
    std::snprintf(item, sizeof item, "%s$%02X", bytes.empty() ? "" : ", ", value);
    bytes += item;
  }
  return bytes;
}

inline std::string ConvertSource(const std::string& source, const Dialect& dialect) {
  std::string converted = dialect.header;
  for (const auto& [name, value] : UndefinedLabels(source))
    converted += Fill(dialect.equate, name, value) + "\n";
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    SourceLine parts = SplitSourceLine(line);
    if (!parts.label.empty()) {
      converted += Fill(dialect.label, parts.label) + "\n";
    } else if (parts.mnemonic == "org") {
      converted += Fill(dialect.origin, parts.operand) + "\n";
    } else if (!parts.mnemonic.empty()) {
      std::string mnemonic = parts.mnemonic == "db"   ? dialect.byteDirective
                             : parts.mnemonic == "dw" ? dialect.wordDirective
                                                      : parts.mnemonic;
      std::string operand = parts.operand;
      if (parts.mnemonic == "db" && operand.size() >= 2 && operand.front() == '"') operand = StringAsBytes(operand);
      if (dialect.impliedAccumulator && operand == "a") operand.clear();
      converted += "\t" + mnemonic + "\t" + operand + "\n";
    }
  }
  return converted;
}

inline const Dialect kCa65 = {"", "%s = %s", "%s:", "\t.org\t%s", ".byte", ".word"};
inline Dialect CrasmDialect(const std::string& cpu) {
  return {"\tcpu\t" + cpu + "\n\toutput\tscode\n", "%s\t=\t%s", "%s\t=\t*", "\t*\t=\t%s", "db", "dw"};
}
inline Dialect DasmDialect(const std::string& cpu) {
  return {"\tprocessor\t" + cpu + "\n", "%s\tequ\t%s", "%s:", "\torg\t%s", ".byte", ".word", cpu == "6502"};
}

struct Assembled {
  bool ok = false;
  std::string log;              // the tool's messages
  uint32_t origin = 0;
  std::vector<uint8_t> bytes;
};

// ca65 and ld65: the source's bytes from `origin` on.
inline Assembled AssembleCa65(const std::string& source, uint32_t origin, const std::string& folder) {
  pelto_test::WriteFile(folder + "/ca65.s", source);
  Assembled result;
  result.origin = origin;
  auto assemble = RunTool({"ca65", "-o", "ca65.o", "ca65.s"}, folder);
  result.log = assemble.out;
  if (assemble.status != 0) return result;
  char start[16];
  std::snprintf(start, sizeof start, "0x%04X", origin);
  auto link = RunTool({"ld65", "-t", "none", "-S", start, "-o", "ca65.bin", "ca65.o"}, folder);
  result.log += link.out;
  if (link.status != 0) return result;
  std::string bytes = pelto_test::ReadFile(folder + "/ca65.bin");
  result.bytes.assign(bytes.begin(), bytes.end());
  result.ok = true;
  return result;
}

// crasm: it exits with 0 even after errors, so its summary is read instead.
inline Assembled AssembleCrasm(const std::string& source, const std::string& folder) {
  pelto_test::WriteFile(folder + "/crasm.asm", source);
  std::remove((folder + "/crasm.s19").c_str());
  Assembled result;
  auto run = RunTool({"crasm", "-x", "-o", "crasm.s19", "crasm.asm"}, folder);
  result.log = run.out;
  if (run.status != 0 || !std::regex_search(run.out, std::regex("ERRORS:\\s+0\\b")) ||
      !std::regex_search(run.out, std::regex("WARNINGS:\\s+0\\b")))
    return result;
  result.bytes = BytesFromSRecords(pelto_test::ReadFile(folder + "/crasm.s19"), result.origin);
  result.ok = !result.bytes.empty();
  return result;
}

// dasm with raw output (-f3), which starts at the first org.
inline Assembled AssembleDasm(const std::string& source, uint32_t origin, const std::string& folder) {
  pelto_test::WriteFile(folder + "/dasm.asm", source);
  Assembled result;
  result.origin = origin;
  auto run = RunTool({"dasm", "dasm.asm", "-f3", "-odasm.bin"}, folder);
  result.log = run.out;
  if (run.status != 0) return result;
  std::string bytes = pelto_test::ReadFile(folder + "/dasm.bin");
  result.bytes.assign(bytes.begin(), bytes.end());
  result.ok = true;
  return result;
}

// Runs pelto -a on `bytes` (file rom.bin in `folder`, with `symbols` as
// rom.sym when given) and returns the assembler source it wrote.
inline std::string DisassembleToSource(const std::vector<uint8_t>& bytes,
                                       const std::vector<std::string>& options,
                                       const std::string& symbols, const std::string& folder,
                                       std::string* notes = nullptr) {
  pelto_test::WriteFile(folder + "/rom.bin", bytes);
  std::remove((folder + "/rom.sym").c_str());
  if (!symbols.empty()) pelto_test::WriteFile(folder + "/rom.sym", symbols);
  std::vector<std::string> args = {"-a"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("rom.bin");
  pelto_test::RunResult run = pelto_test::RunProgram(args, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  if (notes) *notes = run.out;
  return pelto_test::ReadFile(folder + "/rom.asm");
}

// Index of the first differing byte, with both sides shown, or "" when equal.
inline std::string FirstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                                   uint32_t origin) {
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    int want = i < expected.size() ? expected[i] : -1;
    int got = i < actual.size() ? actual[i] : -1;
    if (want != got) {
      char text[96];
      std::snprintf(text, sizeof text, "first difference at $%04X: expected %d, reassembled %d",
                    static_cast<unsigned>(origin + i), want, got);
      return text;
    }
  }
  return "";
}

}  // namespace m68_test
