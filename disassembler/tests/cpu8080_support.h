// Helpers shared by the tests of the 8048, 8080-family and Z80 modules:
// decoding bytes in-process through the chosen processor's routines, images
// of every defined instruction, the Debian disassemblers (d48, dz80, z80dasm)
// and Z80 assemblers (z80asm, pasmo) that serve as oracles, and the
// conversion of pelto's source dialect into theirs.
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

namespace i80_test {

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
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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
  std::string out;
  std::sregex_iterator it(lower.begin(), lower.end(), relative), end;
  size_t last = 0;
  for (; it != end; ++it) {
    out += lower.substr(last, it->position() - last);
    long offset = (*it)[1].matched ? std::stol((*it)[1].str()) : 0;
    char number[16];
    std::snprintf(number, sizeof number, "%lxh", static_cast<unsigned long>((address + offset) & 0xFFFF));
    out += std::isdigit(static_cast<unsigned char>(number[0])) ? number : "0" + std::string(number);
    last = it->position() + it->length();
  }
  out += lower.substr(last);
  // Numbers: $hex, hex with an h suffix, pelto's and the tools' labels, decimal.
  static const std::regex number("\\$([0-9a-f]+)|\\b([0-9][0-9a-f]*)h\\b|\\b[lx]([0-9a-f]{4})\\b|\\b([0-9]+)\\b");
  std::string result;
  last = 0;
  for (std::sregex_iterator n(out.begin(), out.end(), number); n != end; ++n) {
    result += out.substr(last, n->position() - last);
    unsigned long value = 0;
    if ((*n)[1].matched) value = std::stoul((*n)[1].str(), nullptr, 16);
    else if ((*n)[2].matched) value = std::stoul((*n)[2].str(), nullptr, 16);
    else if ((*n)[3].matched) value = std::stoul((*n)[3].str(), nullptr, 16);
    else value = std::stoul((*n)[4].str(), nullptr, 10);
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%lx", value);
    result += hex;
    last = n->position() + n->length();
  }
  result += out.substr(last);
  // Index displacements as signed numbers.
  static const std::regex index("\\((i[xy])([+-])#([0-9a-f]+)\\)");
  std::string signedResult;
  last = 0;
  for (std::sregex_iterator d(result.begin(), result.end(), index); d != end; ++d) {
    signedResult += result.substr(last, d->position() - last);
    long value = std::stol((*d)[3].str(), nullptr, 16);
    if ((*d)[2].str() == "-") value = -value;
    else if (value >= 0x80) value -= 0x100;
    char displacement[24];
    std::snprintf(displacement, sizeof displacement, "(%s%c#%lx)", (*d)[1].str().c_str(),
                  value < 0 ? '-' : '+', static_cast<unsigned long>(value < 0 ? -value : value));
    signedResult += displacement;
    last = d->position() + d->length();
  }
  signedResult += result.substr(last);
  return signedResult;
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

// ---------------------------------------------------------------------------
// Pelto's assembler source in the dialect of z80asm and pasmo.

// One line of pelto's assembler source, split into its parts.
struct SourceLine {
  std::string label;      // "L8000" of a label line
  std::string mnemonic;   // also "org", "db", "dw"
  std::string operand;
};

inline SourceLine SplitSourceLine(const std::string& line) {
  SourceLine parts;
  if (line.empty() || line[0] == ';') return parts;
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
  if (fields.size() > 1 && fields[1][0] != ';') parts.operand = fields[1];
  return parts;
}

// Automatic labels (L1234, X0012) that the source uses but never defines.
inline std::set<std::string> UndefinedLabels(const std::string& source) {
  std::set<std::string> defined, used;
  std::istringstream lines(source);
  std::string line;
  static const std::regex automatic("\\b[LX][0-9A-F]{4}\\b");
  while (std::getline(lines, line)) {
    SourceLine parts = SplitSourceLine(line);
    if (!parts.label.empty()) defined.insert(parts.label);
    for (std::sregex_iterator it(parts.operand.begin(), parts.operand.end(), automatic), end; it != end; ++it)
      used.insert(it->str());
  }
  for (const std::string& name : defined) used.erase(name);
  return used;
}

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
  for (const std::string& name : UndefinedLabels(source)) converted += name + ":\tequ\t$" + name.substr(1) + "\n";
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

struct Assembled {
  bool ok = false;
  std::string log;   // the tool's messages
  std::vector<uint8_t> bytes;
};

// Assembles Z80 source with z80asm or pasmo into raw bytes from its first org.
inline Assembled AssembleZ80(const std::string& tool, const std::string& source, const std::string& folder) {
  pelto_test::WriteFile(folder + "/source.asm", source);
  std::remove((folder + "/source.bin").c_str());
  std::vector<std::string> argv = tool == "pasmo" ? std::vector<std::string>{"pasmo", "source.asm", "source.bin"}
                                                  : std::vector<std::string>{"z80asm", "-o", "source.bin", "source.asm"};
  pelto_test::RunResult run = RunTool(argv, folder);
  Assembled result;
  result.log = run.out;
  if (run.status != 0 || !pelto_test::FileExists(folder + "/source.bin")) return result;
  std::string bytes = pelto_test::ReadFile(folder + "/source.bin");
  result.bytes.assign(bytes.begin(), bytes.end());
  result.ok = true;
  return result;
}

// Runs pelto -a on `bytes` (rom.bin in `folder`, with `symbols` as rom.sym
// when given) and returns the assembler source it wrote.
inline std::string DisassembleToSource(const std::vector<uint8_t>& bytes, const std::vector<std::string>& options,
                                       const std::string& symbols, const std::string& folder) {
  pelto_test::WriteFile(folder + "/rom.bin", bytes);
  std::remove((folder + "/rom.sym").c_str());
  if (!symbols.empty()) pelto_test::WriteFile(folder + "/rom.sym", symbols);
  std::vector<std::string> args = {"-a"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("rom.bin");
  pelto_test::RunResult run = pelto_test::RunProgram(args, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  return pelto_test::ReadFile(folder + "/rom.asm");
}

// The first differing byte, with both sides shown, or "" when equal.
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

}  // namespace i80_test
