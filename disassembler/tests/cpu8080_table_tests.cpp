// The 8080 and 8085 tables and the routines they share: undefined rows,
// lengths, kinds and flags, operand formats, labels and threading.
#include <gtest/gtest.h>

#include <set>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;

// Checks the 8080 and 8085 opcode tables row by row, then the decoded text, labels and threading
// built on them, and last the source that a full program run writes. Apart from that last test,
// everything works in-process on the one global Pelto state. Fetch switches the processor and
// overwrites eight image bytes at $1000, while LoadBytes and Thread reset the state and load bytes
// of their own. Decode reads whatever was loaded last, so a load must come before it.
std::set<int> UndefinedOf(const char* cpu) {
  std::set<int> undefined;
  for (int op = 0; op < 256; ++op) {
    OpcodeEntry row = Fetch(cpu, {static_cast<uint8_t>(op), 0, 0});
    if (row.flags != 0) continue;
    undefined.insert(op);
    EXPECT_STREQ(row.mnemonic, "???");
    EXPECT_EQ(row.operandFormat, nullptr);
    EXPECT_EQ(row.length, 1);
  }
  return undefined;
}

TEST(Cpu8080Table, UndefinedRows) {
  EXPECT_EQ(UndefinedOf("8080"), (std::set<int>{0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0xCB, 0xD9, 0xDD, 0xED, 0xFD}));
  EXPECT_EQ(UndefinedOf("8085"), (std::set<int>{0x08, 0x10, 0x18, 0x28, 0x38, 0xCB, 0xD9, 0xDD, 0xED, 0xFD}));
}

TEST(Cpu8080Table, The8085TableAddsRimAndSim) {
  for (int op = 0; op < 256; ++op) {
    // Fetch returns the row by value, so the 8080 row can still be compared after the next call
    // selects the 8085.
    OpcodeEntry i8080 = Fetch("8080", {static_cast<uint8_t>(op)});
    OpcodeEntry i8085 = Fetch("8085", {static_cast<uint8_t>(op)});
    if (op == 0x20 || op == 0x30) {
      EXPECT_STREQ(i8085.mnemonic, op == 0x20 ? "rim" : "sim");
      EXPECT_EQ(i8085.operandFormat, nullptr);
      EXPECT_EQ(i8085.flags, kKindImplied);
      EXPECT_EQ(i8085.length, 1);
      continue;
    }
    EXPECT_STREQ(i8080.mnemonic, i8085.mnemonic) << op;
    // A null format counts as equal to an empty one here.
    EXPECT_STREQ(i8080.operandFormat ? i8080.operandFormat : "", i8085.operandFormat ? i8085.operandFormat : "") << op;
    EXPECT_EQ(i8080.flags, i8085.flags) << op;
    EXPECT_EQ(i8080.length, i8085.length) << op;
  }
}

TEST(Cpu8080Table, KindsLengthsAndFlags) {
  // In 8080 syntax cp is the call on positive ($F4), not a compare, so it belongs with the calls;
  // compare immediate is cpi.
  const std::set<std::string> jumps = {"jmp", "jnz", "jz", "jnc", "jc", "jpo", "jpe", "jp", "jm",
                                       "call", "cnz", "cz", "cnc", "cc", "cpo", "cpe", "cp", "cm"};
  std::set<std::string> flowEnds, codeOperands;
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(op);
    // The 8085 table is walked because it defines two more rows than the 8080, rim and sim; the
    // test above holds the others equal.
    OpcodeEntry row = Fetch("8085", {static_cast<uint8_t>(op)});
    if (row.flags == 0) continue;
    std::string mnemonic = row.mnemonic;
    uint16_t kind = KindOf(row);
    // Mnemonics with a kind of their own are matched by name first. Only the remaining rows are
    // judged by their format, where %s means a one-byte immediate and its absence an implied
    // operand.
    int expectedKind = jumps.count(mnemonic)                       ? kKindAbsolute
                       : mnemonic == "lxi"                          ? kKindImmediate16
                       : mnemonic == "in" || mnemonic == "out"      ? kKindPort
                       : mnemonic == "rst"                          ? kKindRestart
                       : mnemonic == "lda" || mnemonic == "sta" || mnemonic == "lhld" || mnemonic == "shld"
                           ? kKindDataAddress
                       : row.operandFormat && std::string(row.operandFormat).find("%s") != std::string::npos
                           ? kKindImmediate
                           : kKindImplied;
    EXPECT_EQ(kind, expectedKind) << mnemonic;
    // One opcode byte plus the operand: none for implied and restart, one for immediate and port,
    // two for the rest. It is derived from the row's actual kind, so a wrong kind is reported
    // separately above.
    int expectedLength = kind == kKindImplied || kind == kKindRestart  ? 1
                         : kind == kKindImmediate || kind == kKindPort ? 2
                                                                       : 3;
    EXPECT_EQ(row.length, expectedLength) << mnemonic;
    if (row.flags & kFlowEnds) flowEnds.insert(mnemonic);
    if (row.flags & kCodeOperand) codeOperands.insert(mnemonic);
  }
  // Conditional jumps and returns, calls and rst must stay out of this set, because execution can
  // go on at the next instruction.
  EXPECT_EQ(flowEnds, (std::set<std::string>{"jmp", "ret", "pchl"}));
  std::set<std::string> code = jumps;
  code.insert({"rst", "pchl"});
  EXPECT_EQ(codeOperands, code);
}

struct DecodeCase {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* line;
  const char* info;   // nullptr: no comment
};

TEST(Cpu8080Table, OperandForms) {
  // Two-byte operands are stored low byte first, so $34 $12 reads as $1234. Jump and call targets
  // print as labels such as L1234, data addresses and immediates as $ numbers. The restart number
  // is bits 3 to 5 of the opcode: $FF gives 7, $C7 gives 0.
  const DecodeCase cases[] = {
      {"register move", {0x41}, "mov b,c", nullptr},
      {"memory operand", {0x77}, "mov m,a", nullptr},
      {"pair", {0x12}, "stax d", nullptr},
      {"stack pair", {0xF5}, "push psw", nullptr},
      {"double add", {0x39}, "dad sp", nullptr},
      {"no operand", {0x2F}, "cma", nullptr},
      {"immediate", {0x06, 0x3F}, "mvi b,$3F", nullptr},
      {"alu immediate", {0xFE, 0x0D}, "cpi $0D", nullptr},
      {"port", {0xD3, 0x10}, "out $10", nullptr},
      {"16-bit immediate", {0x21, 0x00, 0x20}, "lxi h,$2000", nullptr},
      {"data address", {0x3A, 0x34, 0x12}, "lda $1234", nullptr},
      {"store hl", {0x22, 0xFE, 0xFF}, "shld $FFFE", nullptr},
      {"jump", {0xC3, 0x34, 0x12}, "jmp L1234", nullptr},
      {"conditional call", {0xF4, 0x00, 0x01}, "cp L0100", nullptr},
      {"conditional return", {0xF8}, "rm", nullptr},
      {"restart", {0xFF}, "rst 7", nullptr},
      {"restart zero", {0xC7}, "rst 0", nullptr},
      {"jump through hl", {0xE9}, "pchl", "index jump"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectDecodesAs("8080", 0x0100, c.bytes, c.line, c.info);
  }
}

TEST(Cpu8080Table, LabelsOnlyForJumpsAndCalls) {
  // jmp and call name their targets; lxi, lda, out and rst make no labels
  // but show a name that exists.
  LoadBytes("8080", 0x0100, {0xC3, 0x00, 0x20, 0xCC, 0x03, 0x01, 0x21, 0x00, 0x30, 0x32, 0x00, 0x31, 0xD3, 0x40, 0xFF});
  std::set<std::string> names;
  for (const SymbolEntry* symbol : SymbolsInOrder()) names.insert(symbol->name);
  EXPECT_EQ(names, (std::set<std::string>{"L2000", "L0103"}));
  // Added only after the label set was checked. Decode looks names up when it formats, so no
  // second label pass is needed.
  InsertSymbol({"SCREEN", 0x3000, 0, kSymbolType, kSymbolPlain});
  InsertSymbol({"FLAGS", 0x3100, 0, kSymbolType, kSymbolPlain});
  EXPECT_EQ(Decode(0x0106).Line(), "lxi h,SCREEN");
  EXPECT_EQ(Decode(0x0109).Line(), "sta FLAGS");
  EXPECT_EQ(Decode(0x010E).Line(), "rst 7");
}

TEST(Cpu8080Table, Threading) {
  // $0100 jnz $0107; $0103 call $0108; $0106 pchl (ends, not followed);
  // $0107 ret; $0108 rst 1 (not followed); $0109 ret; $010A db.
  EXPECT_EQ(Thread("8080", 0x0100, {0xC2, 0x07, 0x01, 0xCD, 0x08, 0x01, 0xE9, 0xC9, 0xCF, 0xC9, 0xAA}),
            "Threading code...\n");
  for (uint32_t a = 0x0100; a < 0x010A; ++a) EXPECT_EQ(GetAddressClass(a), kClassCode) << a;
  // $AA would decode as xra d, so it stays unknown only if threading stops at the ret before it.
  EXPECT_EQ(GetAddressClass(0x010A), kClassUnknown);
  // A call outside the loaded range: note, no push; the label is still made.
  EXPECT_EQ(Thread("8080", 0x0100, {0xCD, 0x00, 0x20, 0xC9}),
            "Threading code...\nIgnoring branch outside ROM to 2000 at address 0100\n");
  // Loaded again as code because Thread loads its bytes as unknown, which skips the label pass
  // that makes L2000.
  LoadBytes("8080", 0x0100, {0xCD, 0x00, 0x20});
  EXPECT_EQ(Decode(0x0100).Line(), "call L2000");
  // $20 is undefined on the 8080 and rim on the 8085.
  EXPECT_EQ(Thread("8080", 0x0100, {0x20, 0xC9}), "Threading code...\nInvalid 1 byte instruction 20 at address 0100\n");
  EXPECT_EQ(Thread("8085", 0x0100, {0x20, 0xC9}), "Threading code...\n");
}

TEST(Cpu8080Table, RimIsDataOnThe8080) {
  TempDir dir;
  WriteFile(dir / "rom.bin", std::vector<uint8_t>{0x20, 0x30, 0x00});
  // Both runs write the same rom.asm; the status check stops the test before a failed second run
  // could leave the first run's source to be read.
  for (const char* cpu : {"-c8080", "-c8085"}) {
    RunResult run = RunProgram({"-a", cpu, "-o0x0100", "rom.bin"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string source = ReadFile(dir / "rom.asm");
    if (std::string(cpu) == "-c8080")
      EXPECT_NE(source.find("\tdb\t$20\n\tdb\t$30\n;\n\tnop\n"), std::string::npos) << source;
    else
      EXPECT_NE(source.find(";\n\trim\n\tsim\n\tnop\n"), std::string::npos) << source;
  }
}

}  // namespace
