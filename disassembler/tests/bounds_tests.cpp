// No byte outside the file is ever written: a symbol-file table that reaches
// past the end of the image is cut there, for every processor and every kind
// of table, in the listing and in assembler source; with threading or not.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cpu6502_support.h"
#include "cpu8080_support.h"
#include "disassembler/processor.h"
#include "support.h"

namespace {

using namespace pelto_test;

struct Listed {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

// The lines of a listing that show bytes, continuation lines joined to theirs.
std::vector<Listed> ListedLines(const std::string& listing) {
  static const std::regex first("^([0-9A-F]{4}) : ((?:[0-9A-F]{2} )+)");
  static const std::regex more("^       ((?:[0-9A-F]{2} )+)");
  std::vector<Listed> lines;
  std::istringstream text(listing);
  std::string line;
  std::smatch match;
  while (std::getline(text, line)) {
    std::string hex;
    if (std::regex_search(line, match, first)) {
      lines.push_back({static_cast<uint32_t>(std::stoul(match[1], nullptr, 16)), {}});
      hex = match[2];
    } else if (std::regex_search(line, match, more) && !lines.empty()) {
      hex = match[1];
    } else {
      continue;
    }
    for (size_t at = 0; at + 2 <= hex.size(); at += 3)
      lines.back().bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
  }
  return lines;
}

// The bytes of a db operand: "$41, $00" or one string ("A\x00").
std::vector<uint8_t> DataBytes(const std::string& operand) {
  std::vector<uint8_t> bytes;
  if (!operand.empty() && operand.front() == '"') {
    std::string values = m68_test::StringAsBytes(operand);
    return DataBytes(values);
  }
  static const std::regex value("\\$([0-9A-F]{2})");
  for (std::sregex_iterator it(operand.begin(), operand.end(), value), end; it != end; ++it)
    bytes.push_back(static_cast<uint8_t>(std::stoul((*it)[1], nullptr, 16)));
  return bytes;
}

struct Table {
  const char* kind;
  const char* line;   // %X: the table's address
};
const Table kTables[] = {
    {"byte", "byte 0x%X t 4"},      {"word", "word 0x%X t 2"},
    {"string", "string 0x%X t 4"},  {"vectab", "vectab 0x%X t 2"},
    {"addrtab", "addrtab 0x%X t 2"}, {"vector", "vector 0x%X t"},
};

TEST(PeltoBounds, TablesPastTheEndOfTheFileAreCut) {
  const uint32_t origin = 0x0100;
  // The file of one byte with the table at the entry point itself, and a
  // longer one with the table on its last byte.
  const std::vector<std::string> images = {"A", std::string("\x00\x00\x00\x00\x41", 5)};
  TempDir dir;
  for (const ProcessorDescriptor& cpu : ProcessorTable) {
    for (const Table& table : kTables) {
      for (const std::string& image : images) {
        char symbols[96];
        std::snprintf(symbols, sizeof symbols, "code 0x%X s\n", origin);
        std::string text = symbols;
        std::snprintf(symbols, sizeof symbols, table.line,
                      static_cast<unsigned>(origin + image.size() - 1));
        text += std::string(symbols) + "\n";
        for (bool threading : {false, true}) {
          if (threading && image.size() == 1) continue;  // its only entry point is in the table
          SCOPED_TRACE(std::string(cpu.name) + ", " + table.kind + ", " +
                       std::to_string(image.size()) + " bytes" + (threading ? ", threaded" : ""));
          WriteFile(dir / "game.bin", image);
          WriteFile(dir / "game.sym", text);
          std::vector<std::string> args = {std::string("-c") + cpu.name, "-o0x100", dir / "game.bin"};
          if (threading) args.insert(args.begin(), "-t");
          RunResult run = RunInProcess(args);
          ASSERT_EQ(run.status, 0) << run.err;
          args.insert(args.begin(), "-a");
          run = RunInProcess(args);
          ASSERT_EQ(run.status, 0) << run.err;

          // The listing shows each byte of the file once, in order, and no other.
          std::vector<Listed> listed = ListedLines(ReadFile(dir / "game.lst"));
          std::vector<uint8_t> shown;
          uint32_t next = origin;
          for (const Listed& line : listed) {
            EXPECT_EQ(line.address, next);
            next += static_cast<uint32_t>(line.bytes.size());
            shown.insert(shown.end(), line.bytes.begin(), line.bytes.end());
          }
          EXPECT_EQ(shown, std::vector<uint8_t>(image.begin(), image.end()));

          // The source has the same lines, and its data the same bytes.
          std::istringstream source(ReadFile(dir / "game.asm"));
          std::string line;
          size_t index = 0;
          while (std::getline(source, line)) {
            SourceLine parts = SplitSourceLine(line);
            if (parts.mnemonic.empty() || parts.mnemonic == "org") continue;
            ASSERT_LT(index, listed.size()) << line;
            const std::vector<uint8_t>& bytes = listed[index++].bytes;
            if (parts.mnemonic == "db") {
              EXPECT_EQ(DataBytes(parts.operand), bytes) << line;
            } else if (parts.mnemonic == "dw") {
              EXPECT_EQ(bytes.size(), 2u) << line;
            }
          }
          EXPECT_EQ(index, listed.size());
        }
      }
    }
  }
}

// The case as a user met it, through outside assemblers: the source of a
// one-byte file assembles to that one byte.
TEST(PeltoBounds, SourceOfATableAtTheEndAssemblesToTheFile) {
  TempDir dir;
  const std::vector<uint8_t> image = {0x41};
  const std::string symbols = "code 0x0100 s\nbyte 0x0100 t 4\n";
  if (!FindTool("ca65").empty() && !FindTool("ld65").empty()) {
    std::string source = DisassembleToSource(image, {"-c6502", "-o0x0100"}, symbols, dir.path());
    Assembled again = m68_test::AssembleCa65(m68_test::ConvertSource(source, m68_test::kCa65), 0x0100, dir.path());
    ASSERT_TRUE(again.ok) << again.log << source;
    EXPECT_EQ(again.bytes, image) << source;
  }
  if (!FindTool("z80asm").empty()) {
    for (const char* cpu : {"-cZ80", "-c8080"}) {
      std::string source = DisassembleToSource(image, {cpu, "-o0x0100"}, symbols, dir.path());
      Assembled again = i80_test::AssembleZ80("z80asm", i80_test::ToZ80Assembler(source, cpu[2] == '8'), dir.path());
      ASSERT_TRUE(again.ok) << again.log << source;
      EXPECT_EQ(again.bytes, image) << cpu << "\n" << source;
    }
  }
}

}  // namespace
