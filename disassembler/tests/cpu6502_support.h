// Helpers for the tests of the 6502, 6800-family and 6809 modules: their
// one-byte opcode tables, and pelto's source in the dialects of the Debian
// assemblers (ca65, crasm, dasm) that serve as oracles.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_support.h"

namespace m68_test {

using namespace pelto_test;

// Every mnemonic of the one-byte opcode table that `cpu` uses.
inline std::set<std::string> TableMnemonics(const char* cpu) {
  std::set<std::string> mnemonics;
  for (int opcode = 0; opcode < 256; ++opcode) {
    LoadBytes(cpu, 0x0200, {static_cast<uint8_t>(opcode)}, kClassUnknown);
    OpcodeEntry entry{};
    Pelto.processor.fetch(0x0200, entry);
    if (entry.flags) mnemonics.insert(entry.mnemonic);
  }
  return mnemonics;
}

// ---------------------------------------------------------------------------
// Outside assemblers.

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

// ca65 and ld65: the source's bytes from `origin` on.
inline Assembled AssembleCa65(const std::string& source, uint32_t origin, const std::string& folder) {
  WriteFile(folder + "/ca65.s", source);
  Assembled result;
  result.origin = origin;
  if (!RunAssemblerStep({"ca65", "-o", "ca65.o", "ca65.s"}, folder, result)) return result;
  char start[16];
  std::snprintf(start, sizeof start, "0x%04X", origin);
  if (!RunAssemblerStep({"ld65", "-t", "none", "-S", start, "-o", "ca65.bin", "ca65.o"}, folder, result))
    return result;
  result.bytes = ReadBytes(folder + "/ca65.bin");
  result.ok = true;
  return result;
}

// crasm: it exits with 0 even after errors, so its summary is read instead.
inline Assembled AssembleCrasm(const std::string& source, const std::string& folder) {
  WriteFile(folder + "/crasm.asm", source);
  std::remove((folder + "/crasm.s19").c_str());
  Assembled result;
  if (!RunAssemblerStep({"crasm", "-x", "-o", "crasm.s19", "crasm.asm"}, folder, result) ||
      !std::regex_search(result.log, std::regex("ERRORS:\\s+0\\b")) ||
      !std::regex_search(result.log, std::regex("WARNINGS:\\s+0\\b")))
    return result;
  result.bytes = BytesFromSRecords(ReadFile(folder + "/crasm.s19"), result.origin);
  result.ok = !result.bytes.empty();
  return result;
}

// dasm with raw output (-f3), which starts at the first org.
inline Assembled AssembleDasm(const std::string& source, uint32_t origin, const std::string& folder) {
  WriteFile(folder + "/dasm.asm", source);
  Assembled result;
  result.origin = origin;
  if (!RunAssemblerStep({"dasm", "dasm.asm", "-f3", "-odasm.bin"}, folder, result)) return result;
  result.bytes = ReadBytes(folder + "/dasm.bin");
  result.ok = true;
  return result;
}

}  // namespace m68_test
