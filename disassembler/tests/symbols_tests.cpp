// The symbol file and the symbol table: commands and their messages, the
// line syntax, the table's limits, and values that reach past the 64 KB space.
#include <gtest/gtest.h>

#include "disassembler/state.h"
#include "disassembler/symbols.h"
#include "support.h"

namespace {

using namespace pelto_test;

// Runs pelto -c2650 on a 16-byte file at $F000 with the given symbol file.
struct SymbolRun {
  TempDir dir;
  RunResult run;
  std::string output;
  // The run is complete when the constructor returns: both input files are written before
  // RunInProcess reads them, and the output is already in memory for the checks. No option names
  // game.sym; it is found through the name of game.bin. The default image is sixteen $C0 bytes,
  // each a one-byte nop.
  SymbolRun(const std::string& symbols, std::vector<std::string> options = {},
            const std::string& image = std::string(16, '\xC0')) {
    WriteFile(dir / "game.bin", image);
    WriteFile(dir / "game.sym", symbols);
    // The defaults go in front, so a test's own options follow them and can override them: with
    // "-o0xFFF0" in the list, the later origin is the one that counts.
    options.insert(options.begin(), {"-c2650", "-o0xF000"});
    options.push_back(dir / "game.bin");
    run = RunInProcess(options);
    // Only an exact "-a" among the options selects the assembler source; otherwise the listing is
    // read.
    output = ReadFile(dir / (std::find(options.begin(), options.end(), "-a") != options.end()
                                 ? "game.asm"
                                 : "game.lst"));
  }
};

TEST(PeltoSymbolFile, CommandErrors) {
  struct Case {
    const char* line;
    // Without the "ERROR - " prefix and the newline, which the loop below adds.
    const char* message;
  };
  const Case cases[] = {
      // Counts and lengths below 1 are refused (a zero length would never end).
      {"byte 0xF000 b 0", "invalid length in BYTE record"},
      {"word 0xF000 w 0", "invalid length in WORD record"},
      {"string 0xF000 s -1", "invalid length in STRING record"},
      {"vectab 0xF000 v 0", "invalid VECTAB length"},
      {"addrtab 0xF000 a -2", "invalid ADDRTAB length"},
      {"skip 0xF000 0", "invalid SKIP length"},
      {"skip 0xF000 x", "invalid SKIP length"},
      {"byte 0xF000 b many", "invalid length in BYTE record"},
      // Field counts and unreadable addresses.
      {"org", "incorrect number of ORG arguments"},
      {"org here", "invalid ORG value"},
      {"cpu 2650 6502", "incorrect number of CPU arguments"},
      {"code", "incorrect number of CODE arguments"},
      {"code x", "invalid CODE value"},
      {"vector 1 2 3 4", "incorrect number of VECTOR arguments"},
      {"vectab 0xF000", "incorrect number of VECTAB arguments"},
      {"addrtab x y", "invalid ADDRTAB value"},
      {"byte 0xF000", "incorrect number of BYTE arguments"},
      {"word w name", "invalid WORD value"},
      {"string 0xF000 a 1 2", "incorrect number of STRING arguments"},
      {"symbol 0xF000", "incorrect number of SYMBOL arguments"},
      {"symbol ? name", "invalid SYMBOL value"},
      {"skip 0xF000", "incorrect number of SKIP arguments"},
      {"skip - 1", "invalid SKIP address"},
  };
  // Each line gets a run of its own, because the first error ends a run with status 1. The whole
  // error text is compared, so a second message would fail the case too.
  for (const Case& c : cases) {
    SymbolRun run(std::string(c.line) + "\n");
    EXPECT_EQ(run.run.status, 1) << c.line;
    EXPECT_EQ(run.run.err, std::string("ERROR - ") + c.message + "\n") << c.line;
  }
}

TEST(PeltoSymbolFile, LineSyntax) {
  EXPECT_EQ(SplitSymbolLine("byte 0x10 \"my table\" 4"),
            (std::vector<std::string>{"byte", "0x10", "my table", "4"}));
  // Empty quotes still make a field; dropping it would shift the fields after it.
  EXPECT_EQ(SplitSymbolLine("a \"\" b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitSymbolLine("a \"open to the end"), (std::vector<std::string>{"a", "open to the end"}));
  // The split stops at 20 fields. The last takes the rest of the line as it stands, inner double
  // blank included, but without the trailing blank.
  std::vector<std::string> many = SplitSymbolLine("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21  22 ");
  ASSERT_EQ(many.size(), 20u);
  EXPECT_EQ(many[19], "20 21  22");

  SymbolRun run(
      "; a comment line\n"
      "\n"
      "   \t  \n"
      "CODE 0xF000 Start   ; upper case command\r\n"
      "Byte 0xF004 \"my table\" 2\n"
      "symbol 0xF008 \"\"\n");
  EXPECT_EQ(run.run.status, 0) << run.run.err;
  // The colon is directly followed by the newline, so the comment, the blanks before it and the
  // carriage return have not ended up in the name.
  EXPECT_NE(run.output.find("F000\t\t\t\tStart:\n"), std::string::npos);
  EXPECT_NE(run.output.find("F004\t\t\t\tmy table:\n"), std::string::npos);
  EXPECT_NE(run.output.find("F008\t 04\t\n"), std::string::npos);   // empty name
}

TEST(PeltoSymbolFile, NamesAndValues) {
  std::string longName(1000, 'n');
  // Values outside $0000-$FFFF are dropped without a message. Cut to 16 bits instead, 0x10000
  // would name $0000 and -1 would name $FFFF.
  SymbolRun run("symbol 0xF002 " + longName + "\n"
                "symbol 0x10000 beyond\n"
                "symbol -1 negative\n"
                "code 0xF001 first\n"
                "symbol 0xF001 second\n");
  EXPECT_EQ(run.run.status, 0) << run.run.err;
  EXPECT_EQ(run.run.err, "");
  EXPECT_NE(run.output.find(longName + ":\n"), std::string::npos);   // read whole
  EXPECT_EQ(run.output.find("beyond"), std::string::npos);
  EXPECT_EQ(run.output.find("negative"), std::string::npos);
  // Two names for one address: two labels, two appendix rows, the first in operands.
  EXPECT_NE(run.output.find("F001\t\t\t\tfirst:\nF001\t\t\t\tsecond:\n"), std::string::npos);
  EXPECT_NE(run.output.find("F001\t 04\tfirst\nF001\t 04\tsecond\n"), std::string::npos);
}

TEST(PeltoSymbolFile, Vectors) {
  // $F000 holds $F004. vector with only ADDR: the target is threaded, nothing named.
  std::string image = std::string("\xF0\x04\xF0\x08\xC0\x17\xFF\xFF\xC0\x17", 10) + std::string(6, '\xFF');
  SymbolRun bare("vector 0xF000\n", {"-t"}, image);
  EXPECT_EQ(bare.run.status, 0) << bare.run.err;
  // Threading from $F004 finds nop ($C0) and retc,un ($17), which ends the path: 2 of 16 bytes,
  // 12.5%, shown as 12. The pointer at $F002 is not followed, as nothing declares it.
  EXPECT_NE(bare.run.out.find("Total code bytes:\t2 (12%)\n"), std::string::npos);
  EXPECT_EQ(bare.output.find("\tdw\t"), std::string::npos);
  // With names the pointer becomes a word and the target a code label.
  SymbolRun named("vector 0xF000 reset go\nvectab 0xF002 table 1\n", {"-t", "-a"}, image);
  EXPECT_EQ(named.run.status, 0) << named.run.err;
  // The vector's second name goes to its target. A vectab names only the table, so the target of
  // its single entry gets a label made from its address, LF008.
  EXPECT_NE(named.output.find("reset:\n\tdw\tgo\ntable:\n\tdw\tLF008\n"), std::string::npos);
  EXPECT_NE(named.output.find("go:\n\tnop\n\tretc,un\n"), std::string::npos);
  EXPECT_NE(named.output.find("LF008:\n\tnop\n"), std::string::npos);
}

TEST(PeltoSymbolFile, TableAndPoolLimits) {
  std::string symbols;
  // The values all differ and the names are one character long, so the table fills up before the
  // string pool does.
  for (int i = 0; i < kMaxSymbols + 5; ++i) symbols += "symbol " + std::to_string(i) + " s\n";
  SymbolRun full(symbols);
  EXPECT_EQ(full.run.status, 0);
  std::string warnings;
  for (int i = 0; i < 5; ++i) warnings += "WARNING - symbol table full\n";
  EXPECT_EQ(full.run.err, warnings);
  // The five surplus symbols each warn and are left out; the count stays at the limit and the run
  // still succeeds.
  EXPECT_NE(full.output.find("Number of symbols:\t\t\t8220\n"), std::string::npos);

  // 41 names of 999 characters need 41,000 of the pool's 40,000.
  symbols.clear();
  // Each name takes 1,000 with its end byte, so 40 fill the pool exactly and only the 41st warns.
  for (int i = 0; i < 41; ++i) symbols += "symbol " + std::to_string(i) + " " + std::string(999, 'a') + "\n";
  SymbolRun pool(symbols);
  EXPECT_EQ(pool.run.status, 0);
  EXPECT_EQ(pool.run.err, "WARNING - string table full\n");
}

TEST(PeltoSymbolFile, RangesPastTheAddressSpace) {
  // Nothing may reach past $FFFF: lengths are cut there, words read 0 beyond.
  const std::string symbols =
      "byte 0xFFF0 b 100000\n"
      "word 0xFFFE w 0x7FFFFFFF\n"
      "string 0xFFF8 s 99999999999999\n"
      "vectab 0xFFFF v 1000\n"
      "addrtab 0xFFFD a 70000\n"
      "skip 0xFFFE 99999999999\n"
      "vector 0xFFFF\n"
      "code 0x10000\n";
  // The 16-byte image now ends exactly at $FFFF. Among the lengths, 0x7FFFFFFF words would
  // overflow a 32-bit int once doubled to bytes, and 99999999999999 does not fit one at all.
  SymbolRun listed(symbols, {"-o0xFFF0"});
  EXPECT_EQ(listed.run.status, 0) << listed.run.err;
  EXPECT_NE(listed.output.find("FFF0\t\t\t\tb:\n"), std::string::npos);
  // Threaded, every entry point lies outside or in data.
  SymbolRun threaded(symbols, {"-o0xFFF0", "-t"});
  // The same symbols pass without -t, since only threading needs an entry point.
  EXPECT_EQ(threaded.run.status, 1);
  EXPECT_EQ(threaded.run.err, "ERROR - need at least one code entry point\n");
}

TEST(PeltoSymbolTable, ProbeOrderAndLookups) {
  // This test calls the table directly, on the global Pelto state. The reset keeps earlier runs
  // out of the count checked at the end, and the tables must be allocated before the first insert.
  ResetPeltoState();
  AllocateSymbolTables();
  SymbolEntry entry;
  entry.value = 0x1234;
  entry.kind = kSymbolPlain;
  entry.name = "plain";
  InsertSymbol(entry);
  // The same entry object is reused, so the lookups of "plain" below also show that the table
  // keeps its own copy of what was inserted.
  entry.kind = kSymbolCode;
  entry.name = "code";
  InsertSymbol(entry);
  EXPECT_STREQ(FindSymbol(0x1234, kAnySymbolType)->name, "plain");
  EXPECT_STREQ(FindSymbol(0x1234, kSymbolType)->name, "plain");
  // The code label is found although "plain" comes first at the same address.
  EXPECT_STREQ(FindCodeLabel(0x1234)->name, "code");
  EXPECT_EQ(FindSymbol(0x1235, kAnySymbolType), nullptr);
  EXPECT_EQ(FindSymbol(0x12345, kAnySymbolType), nullptr);
  std::vector<const SymbolEntry*> at = SymbolsAt(0x1234);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_STREQ(at[1]->name, "code");
  AddCodeLabel(0x1234);   // a name exists: nothing added
  AddDataLabel(0x0012);
  EXPECT_STREQ(FindSymbol(0x0012, kAnySymbolType)->name, "X0012");
  // Two inserted entries plus X0012; AddCodeLabel added none.
  EXPECT_EQ(Pelto.symbolCount, 3);
  FreeSymbolTables();
}

}  // namespace
