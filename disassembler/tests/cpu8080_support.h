// Helpers for the tests of the 8048, 8080-family and Z80 modules: images of
// every defined instruction, the Debian disassemblers (d48, dz80, z80dasm)
// and Z80 assemblers (z80asm, pasmo) that serve as oracles, and the
// conversion of pelto's source dialect into theirs.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_support.h"

namespace i80_test {

using namespace pelto_test;

// ---------------------------------------------------------------------------
// Every defined instruction of a processor.

// The opcode bytes of one table row (prefixes included; for $DD $CB d op and
// $FD $CB d op the displacement position holds 0) and its length.
struct Opcode {
  std::vector<uint8_t> key;
  int length = 0;
  bool indexedBitPage = false;   // $DD $CB / $FD $CB: displacement before the opcode
};

inline std::vector<Opcode> DefinedOpcodes(const char* cpu) {
  std::vector<Opcode> opcodes;
  auto add = [&](std::vector<uint8_t> key, bool bitPage = false) {
    OpcodeEntry entry = Fetch(cpu, key);
    uint16_t kind = KindOf(entry);
    if (entry.flags == 0 || (kind >= kKindPrefixCB && kind <= kKindPrefixFD)) return;
    opcodes.push_back({key, entry.length, bitPage});
  };
  bool z80 = std::string(cpu) == "Z80";
  auto isPrefix = [z80](int op) { return z80 && (op == 0xCB || op == 0xED || op == 0xDD || op == 0xFD); };
  for (int op = 0; op < 256; ++op)
    if (!isPrefix(op)) add({static_cast<uint8_t>(op)});
  if (!z80) return opcodes;
  for (uint8_t prefix : {0xCB, 0xED, 0xDD, 0xFD})
    for (int op = 0; op < 256; ++op)
      if (prefix == 0xCB || prefix == 0xED || op != 0xCB) add({prefix, static_cast<uint8_t>(op)});
  for (uint8_t prefix : {0xDD, 0xFD})
    for (int op = 0; op < 256; ++op) add({prefix, 0xCB, 0x00, static_cast<uint8_t>(op)}, true);
  return opcodes;
}

// An image of every defined instruction in table order, with varied operand
// bytes, between two `pad` instructions (the Debian disassemblers drop
// leading and trailing $00 and $FF bytes). `starts` receives the address of
// each instruction of `opcodes`.
inline std::vector<uint8_t> InstructionImage(const std::vector<Opcode>& opcodes, uint32_t origin,
                                             const std::vector<uint8_t>& pad,
                                             std::vector<uint32_t>& starts) {
  std::vector<uint8_t> image = pad;
  unsigned seed = 0x15;
  auto next = [&seed] {
    seed = (seed * 37 + 11) & 0xFF;
    return static_cast<uint8_t>(seed);
  };
  starts.clear();
  for (const Opcode& opcode : opcodes) {
    starts.push_back(origin + static_cast<uint32_t>(image.size()));
    std::vector<uint8_t> bytes = opcode.key;
    if (opcode.indexedBitPage) bytes[2] = next();
    while (static_cast<int>(bytes.size()) < opcode.length) bytes.push_back(next());
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  image.insert(image.end(), pad.begin(), pad.end());
  return image;
}

// ---------------------------------------------------------------------------
// Comparing instruction texts across dialects.

// An instruction text reduced to a form that every dialect shares: lower
// case, one blank after the mnemonic and none in the operand, every number (pelto's $12 and L1234, the tools' 12h,
// 0fbh, X1234, decimal) as "#<hex>" of its value; an index displacement
// (ix+d) as signed (pelto shows it unsigned, (ix+$FB) for -5); a relative
// "$+n" or "$-n" (z80dasm) as the address it names from `address`.
inline std::string Canonical(const std::string& text, uint32_t address = 0) {
  // The mnemonic, one blank, the operand without blanks.
  std::string lower;
  bool inOperand = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!lower.empty() && !inOperand) lower += ' ';
      inOperand = !lower.empty();
      continue;
    }
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Relative to the instruction: "$-30", "$+2", or "$" alone.
  static const std::regex relative("\\$([+-][0-9]+)?(?![0-9a-f])");
  std::string out = ReplaceMatches(lower, relative, [address](const std::smatch& match) {
    long offset = match[1].matched ? std::stol(match[1].str()) : 0;
    char number[16];
    std::snprintf(number, sizeof number, "%lxh", static_cast<unsigned long>((address + offset) & 0xFFFF));
    return std::isdigit(static_cast<unsigned char>(number[0])) ? std::string(number) : "0" + std::string(number);
  });
  // Numbers: $hex, hex with an h suffix, pelto's and the tools' labels, decimal.
  static const std::regex number("\\$([0-9a-f]+)|\\b([0-9][0-9a-f]*)h\\b|\\b[lx]([0-9a-f]{4})\\b|\\b([0-9]+)\\b");
  std::string result = ReplaceMatches(out, number, [](const std::smatch& match) {
    unsigned long value = 0;
    if (match[1].matched) value = std::stoul(match[1].str(), nullptr, 16);
    else if (match[2].matched) value = std::stoul(match[2].str(), nullptr, 16);
    else if (match[3].matched) value = std::stoul(match[3].str(), nullptr, 16);
    else value = std::stoul(match[4].str(), nullptr, 10);
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%lx", value);
    return std::string(hex);
  });
  // Index displacements as signed numbers.
  static const std::regex index("\\((i[xy])([+-])#([0-9a-f]+)\\)");
  return ReplaceMatches(result, index, [](const std::smatch& match) {
    long value = std::stol(match[3].str(), nullptr, 16);
    if (match[2].str() == "-") value = -value;
    else if (value >= 0x80) value -= 0x100;
    char displacement[24];
    std::snprintf(displacement, sizeof displacement, "(%s%c#%lx)", match[1].str().c_str(),
                  value < 0 ? '-' : '+', static_cast<unsigned long>(value < 0 ? -value : value));
    return std::string(displacement);
  });
}

// The instruction lines of a disassembler's output, by address: the text
// before ";" ("mnemonic operand", label dropped) of each line whose comment
// starts with the address. `addressPattern` catches the address in the comment.
inline std::map<uint32_t, std::string> ToolLines(const std::string& listing, const std::string& addressPattern) {
  std::map<uint32_t, std::string> lines;
  const std::regex pattern("^(?:[A-Za-z_][A-Za-z0-9_]*:)?\\t([a-z][a-z0-9]*)(?:[ \\t]+([^;\\t]*?))?[ \\t]*" +
                           addressPattern);
  std::istringstream input(listing);
  std::string line;
  while (std::getline(input, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, pattern)) continue;
    uint32_t address = std::stoul(match[3].str(), nullptr, 16);
    lines[address] = match[2].matched && !match[2].str().empty() ? match[1].str() + " " + match[2].str()
                                                                : match[1].str();
  }
  return lines;
}

// Compares pelto's decode of each instruction of `starts` (already loaded)
// with the tool's line at its address; returns the differences, one a line.
inline std::string CompareWithTool(const std::vector<uint32_t>& starts,
                                   const std::map<uint32_t, std::string>& tool,
                                   const std::map<std::string, std::string>& toolSpellings = {}) {
  std::string differences;
  for (uint32_t address : starts) {
    Decoded decoded = Decode(address);
    char where[64];
    std::snprintf(where, sizeof where, "$%04X %02X %02X %02X %02X: ", address, Pelto.image[address],
                  Pelto.image[address + 1], Pelto.image[address + 2], Pelto.image[address + 3]);
    auto found = tool.find(address);
    if (found == tool.end()) {
      differences += where + decoded.Line() + " | tool has no line here\n";
      continue;
    }
    std::string theirs = Canonical(found->second, address);
    for (const auto& [from, to] : toolSpellings)
      if (theirs == from) theirs = to;
    if (Canonical(decoded.Line()) != theirs)
      differences += where + decoded.Line() + " | " + found->second + "\n";
  }
  return differences;
}

// Writes an image of `opcodes` (between two `pad` bytes, origin 0) as
// image.bin, runs the disassembler `argv` on it and reads its `listing` with
// `addressPattern` (see ToolLines); expects pelto, with `cpu` chosen, to decode
// every instruction as the tool does.
inline void ExpectSameDecodeAsTool(const char* cpu, const std::vector<Opcode>& opcodes, uint8_t pad,
                                   const std::vector<std::string>& argv, const std::string& listing,
                                   const std::string& addressPattern) {
  std::vector<uint32_t> starts;
  std::vector<uint8_t> image = InstructionImage(opcodes, 0, {pad}, starts);
  TempDir dir;
  WriteFile(dir / "image.bin", image);
  RunResult run = RunTool(argv, dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  std::map<uint32_t, std::string> lines = ToolLines(ReadFile(dir / listing), addressPattern);
  ASSERT_GT(lines.size(), starts.size() / 2);
  LoadBytes(cpu, 0, image, kClassUnknown);
  EXPECT_EQ(CompareWithTool(starts, lines), "");
}

// One instruction and the line pelto writes for it.
struct LineCase {
  const char* what;
  uint32_t address;
  std::vector<uint8_t> bytes;
  const char* line;
  const char* info;   // nullptr: no comment
};

// Loads `bytes` at `address` as code with `cpu` chosen and expects the
// instruction there to decode as `line` with the comment `info`.
inline Decoded ExpectDecodesAs(const char* cpu, uint32_t address, const std::vector<uint8_t>& bytes,
                               const char* line, const char* info) {
  LoadBytes(cpu, address, bytes);
  Decoded decoded = Decode(address);
  EXPECT_EQ(decoded.Line(), line);
  EXPECT_STREQ(decoded.text.info ? decoded.text.info : "(none)", info ? info : "(none)");
  return decoded;
}

// ---------------------------------------------------------------------------
// Pelto's assembler source in the dialect of z80asm and pasmo.

// Index displacements written signed: (ix+$FB) becomes (ix-5).
inline std::string SignedDisplacements(const std::string& operand) {
  static const std::regex index("\\((i[xy])\\+\\$([0-9A-F]{2})\\)");
  std::smatch match;
  if (!std::regex_search(operand, match, index)) return operand;
  int value = std::stoi(match[2].str(), nullptr, 16);
  if (value < 0x80) return operand;
  return match.prefix().str() + "(" + match[1].str() + "-" + std::to_string(0x100 - value) + ")" +
         match.suffix().str();
}

// The same instruction in Zilog mnemonics, for an 8080 or 8085 line of
// pelto ("mvi b,$12" to "ld b,$12"); rim and sim, which no Z80 has, become
// their bytes.
inline std::string IntelToZilog(const std::string& mnemonic, const std::string& operand) {
  static const std::map<std::string, std::string> registers = {
      {"b", "b"}, {"c", "c"}, {"d", "d"}, {"e", "e"}, {"h", "h"}, {"l", "l"}, {"m", "(hl)"}, {"a", "a"}};
  static const std::map<std::string, std::string> pairs = {
      {"b", "bc"}, {"d", "de"}, {"h", "hl"}, {"sp", "sp"}, {"psw", "af"}};
  static const std::map<std::string, std::string> plain = {
      {"nop", "nop"}, {"rlc", "rlca"}, {"rrc", "rrca"}, {"ral", "rla"}, {"rar", "rra"}, {"daa", "daa"},
      {"cma", "cpl"}, {"stc", "scf"}, {"cmc", "ccf"}, {"hlt", "halt"}, {"ret", "ret"}, {"pchl", "jp\t(hl)"},
      {"sphl", "ld\tsp,hl"}, {"xthl", "ex\t(sp),hl"}, {"xchg", "ex\tde,hl"}, {"di", "di"}, {"ei", "ei"},
      {"rim", "db\t$20"}, {"sim", "db\t$30"}};
  static const std::map<std::string, std::string> conditions = {
      {"nz", "nz"}, {"z", "z"}, {"nc", "nc"}, {"c", "c"}, {"po", "po"}, {"pe", "pe"}, {"p", "p"}, {"m", "m"}};
  static const std::map<std::string, std::string> alu = {
      {"add", "add\ta,"}, {"adc", "adc\ta,"}, {"sub", "sub\t"}, {"sbb", "sbc\ta,"},
      {"ana", "and\t"}, {"xra", "xor\t"}, {"ora", "or\t"}, {"cmp", "cp\t"}};
  static const std::map<std::string, std::string> aluImmediate = {
      {"adi", "add"}, {"aci", "adc"}, {"sui", "sub"}, {"sbi", "sbc"},
      {"ani", "and"}, {"xri", "xor"}, {"ori", "or"}, {"cpi", "cp"}};

  std::string first = operand.substr(0, operand.find(','));
  std::string rest = operand.find(',') == std::string::npos ? "" : operand.substr(operand.find(',') + 1);
  auto reg = [](const std::map<std::string, std::string>& table, const std::string& name) {
    auto found = table.find(name);
    return found == table.end() ? "?" + name : found->second;
  };
  if (auto found = plain.find(mnemonic); found != plain.end()) return found->second;
  if (auto found = alu.find(mnemonic); found != alu.end()) return found->second + reg(registers, operand);
  if (auto found = aluImmediate.find(mnemonic); found != aluImmediate.end())
    return found->second + (found->second == "sub" || found->second == "and" || found->second == "xor" ||
                                    found->second == "or" || found->second == "cp"
                                ? "\t"
                                : "\ta,") +
           operand;
  if (mnemonic == "mov") return "ld\t" + reg(registers, first) + "," + reg(registers, rest);
  if (mnemonic == "mvi") return "ld\t" + reg(registers, first) + "," + rest;
  if (mnemonic == "lxi") return "ld\t" + reg(pairs, first) + "," + rest;
  if (mnemonic == "stax") return "ld\t(" + reg(pairs, operand) + "),a";
  if (mnemonic == "ldax") return "ld\ta,(" + reg(pairs, operand) + ")";
  if (mnemonic == "shld") return "ld\t(" + operand + "),hl";
  if (mnemonic == "lhld") return "ld\thl,(" + operand + ")";
  if (mnemonic == "sta") return "ld\t(" + operand + "),a";
  if (mnemonic == "lda") return "ld\ta,(" + operand + ")";
  if (mnemonic == "inx") return "inc\t" + reg(pairs, operand);
  if (mnemonic == "dcx") return "dec\t" + reg(pairs, operand);
  if (mnemonic == "inr") return "inc\t" + reg(registers, operand);
  if (mnemonic == "dcr") return "dec\t" + reg(registers, operand);
  if (mnemonic == "dad") return "add\thl," + reg(pairs, operand);
  if (mnemonic == "push" || mnemonic == "pop") return mnemonic + "\t" + reg(pairs, operand);
  if (mnemonic == "jmp") return "jp\t" + operand;
  if (mnemonic == "call") return "call\t" + operand;
  if (mnemonic == "out") return "out\t(" + operand + "),a";
  if (mnemonic == "in") return "in\ta,(" + operand + ")";
  if (mnemonic == "rst") return "rst\t" + std::to_string(std::stoi(operand) * 8);
  // Conditional returns, jumps and calls: rnz, jnz, cnz ...
  if (mnemonic.size() >= 2 && (mnemonic[0] == 'r' || mnemonic[0] == 'j' || mnemonic[0] == 'c')) {
    auto condition = conditions.find(mnemonic.substr(1));
    if (condition != conditions.end()) {
      if (mnemonic[0] == 'r') return "ret\t" + condition->second;
      return std::string(mnemonic[0] == 'j' ? "jp\t" : "call\t") + condition->second + "," + operand;
    }
  }
  return "?" + mnemonic + "\t" + operand;
}

// Pelto's assembler source (Z80 or, with `intel`, 8080/8085) as source for
// z80asm and pasmo: labels that are used but not defined become equates.
inline std::string ToZ80Assembler(const std::string& source, bool intel = false) {
  std::string converted;
  for (const auto& [name, value] : UndefinedLabels(source)) converted += name + ":\tequ\t" + value + "\n";
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    SourceLine parts = SplitSourceLine(line);
    if (!parts.label.empty()) {
      converted += parts.label + ":\n";
    } else if (parts.mnemonic == "org" || parts.mnemonic == "db" || parts.mnemonic == "dw") {
      converted += "\t" + parts.mnemonic + "\t" + parts.operand + "\n";
    } else if (!parts.mnemonic.empty()) {
      if (intel)
        converted += "\t" + IntelToZilog(parts.mnemonic, parts.operand) + "\n";
      else
        converted += "\t" + parts.mnemonic + "\t" + SignedDisplacements(parts.operand) + "\n";
    }
  }
  return converted;
}

// Assembles Z80 source with z80asm or pasmo into raw bytes from its first org.
inline Assembled AssembleZ80(const std::string& tool, const std::string& source, const std::string& folder) {
  WriteFile(folder + "/source.asm", source);
  std::remove((folder + "/source.bin").c_str());
  std::vector<std::string> argv = tool == "pasmo" ? std::vector<std::string>{"pasmo", "source.asm", "source.bin"}
                                                  : std::vector<std::string>{"z80asm", "-o", "source.bin", "source.asm"};
  Assembled result;
  if (!RunAssemblerStep(argv, folder, result) || !FileExists(folder + "/source.bin")) return result;
  result.bytes = ReadBytes(folder + "/source.bin");
  result.ok = true;
  return result;
}

// Disassembles `image` (from `origin`) with pelto -a and `options`, writes the
// source for z80asm and pasmo (see ToZ80Assembler) and reassembles it with
// `tool` to the same bytes.
inline void ExpectReassemblesToSameBytes(const std::string& tool, const std::vector<uint8_t>& image, uint32_t origin,
                                         const std::vector<std::string>& options, bool intel,
                                         const std::string& folder) {
  std::string converted = ToZ80Assembler(DisassembleToSource(image, options, "", folder), intel);
  if (intel) {
    ASSERT_EQ(converted.find('?'), std::string::npos) << converted;
  }
  Assembled again = AssembleZ80(tool, converted, folder);
  ASSERT_TRUE(again.ok) << again.log << converted;
  EXPECT_EQ(FirstDifference(image, again.bytes, origin), "");
}

// Runs pelto with `args` (threading) on `bytes` as rom.bin in `folder`:
// threading reaches all but the data table at the end (8 bytes), and nothing
// is cut short or invalid on the way.
inline void ExpectThreadingReachesAllButTheTable(const std::vector<uint8_t>& bytes,
                                                 const std::vector<std::string>& args, const std::string& folder) {
  WriteFile(folder + "/rom.bin", bytes);
  RunResult run = RunProgram(args, folder);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Total unknown bytes:\t8 ("), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Premature"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Invalid"), std::string::npos) << run.out;
}

}  // namespace i80_test
