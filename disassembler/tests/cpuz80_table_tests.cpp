// The Z80 module's seven tables and its routines: the undefined rows of every
// page, the prefix handling, kinds and flags, operand formats, labels and
// threading.
#include <gtest/gtest.h>

#include <set>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

// The row of one page for `opcode`, fetched through its prefix bytes.
OpcodeEntry PageRow(const std::vector<uint8_t>& prefix, int opcode) {
  std::vector<uint8_t> bytes = prefix;
  if (prefix.size() == 2) bytes.push_back(0x00);   // displacement of $DD $CB d op
  bytes.push_back(static_cast<uint8_t>(opcode));
  return Fetch("Z80", bytes);
}

// The documented rows of each prefix page, as Zilog lists them.
std::set<int> DocumentedED() {
  std::set<int> rows = {0x44, 0x45, 0x46, 0x47, 0x4D, 0x4F, 0x56, 0x57, 0x5E, 0x5F, 0x67, 0x6F};
  for (int y = 0; y < 8; ++y) {
    if (y != 6) rows.insert({0x40 | y << 3, 0x41 | y << 3});   // in r,(c) / out (c),r
    rows.insert({0x42 | y << 3, 0x43 | y << 3});               // sbc/adc hl,rr; ld (nn),rr / rr,(nn)
  }
  for (int row = 0xA0; row <= 0xBB; ++row)
    if ((row & 0x07) < 4) rows.insert(row);                     // the sixteen block instructions
  return rows;
}

std::set<int> DocumentedIndex() {
  std::set<int> rows = {0x09, 0x19, 0x21, 0x22, 0x23, 0x29, 0x2A, 0x2B, 0x34, 0x35, 0x36, 0x39,
                        0xCB, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9};
  for (int r = 0; r < 8; ++r) {
    if (r != 6) rows.insert({0x46 | r << 3, 0x70 | r});   // ld r,(ix+d) / ld (ix+d),r
    rows.insert(0x86 | r << 3);                           // arithmetic on (ix+d)
  }
  return rows;
}

std::set<int> DocumentedIndexBits() {
  std::set<int> rows;
  for (int op = 0x06; op < 0x100; op += 8)
    if (op != 0x36) rows.insert(op);   // $36 (sll) is not documented
  return rows;
}

bool IsPrefix(int op) { return op == 0xCB || op == 0xED || op == 0xDD || op == 0xFD; }

// The undefined rows of a page. Rows that lead to another page (the prefixes
// of the main page, $CB of the index pages) are probed by the operand address
// that fetch returns instead: plus 2 shows that the prefix was followed.
std::set<int> UndefinedOf(const std::vector<uint8_t>& prefix) {
  std::set<int> undefined;
  for (int op = 0; op < 256; ++op) {
    bool leadsOn = prefix.empty() ? IsPrefix(op) : prefix.size() == 1 && prefix[0] != 0xCB && prefix[0] != 0xED && op == 0xCB;
    if (leadsOn) {
      std::vector<uint8_t> bytes = prefix;
      bytes.push_back(static_cast<uint8_t>(op));
      Fetch("Z80", bytes);
      OpcodeEntry entry{};
      EXPECT_EQ(FetchOpcodeZ80(0x1000, entry), 0x1002u) << op;
      continue;
    }
    if (PageRow(prefix, op).flags == 0) undefined.insert(op);
  }
  return undefined;
}

std::set<int> Complement(const std::set<int>& rows) {
  std::set<int> rest;
  for (int op = 0; op < 256; ++op)
    if (!rows.count(op)) rest.insert(op);
  return rest;
}

TEST(CpuZ80Table, UndefinedRowsOfEveryPage) {
  EXPECT_EQ(UndefinedOf({}), std::set<int>{});
  EXPECT_EQ(UndefinedOf({0xCB}), (std::set<int>{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}));
  EXPECT_EQ(UndefinedOf({0xED}), Complement(DocumentedED()));
  EXPECT_EQ(UndefinedOf({0xED}).size(), 198u);
  for (uint8_t prefix : {0xDD, 0xFD}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(UndefinedOf({prefix}), Complement(DocumentedIndex()));
    EXPECT_EQ(UndefinedOf({prefix, 0xCB}), Complement(DocumentedIndexBits()));
    EXPECT_EQ(UndefinedOf({prefix, 0xCB}).size(), 225u);
  }
}

TEST(CpuZ80Table, LengthsOfUndefinedRows) {
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(op);
    // A prefix row of the main page counts its one prefix byte.
    int mainLength = IsPrefix(op) ? 1 : PageRow({}, op).length;
    for (const std::vector<uint8_t>& prefix :
         {Bytes({0xCB}), Bytes({0xED}), Bytes({0xDD}), Bytes({0xFD}), Bytes({0xDD, 0xCB}), Bytes({0xFD, 0xCB})}) {
      if (prefix.size() == 1 && (prefix[0] == 0xDD || prefix[0] == 0xFD) && op == 0xCB) continue;
      OpcodeEntry row = PageRow(prefix, op);
      if (row.flags != 0) continue;
      EXPECT_STREQ(row.mnemonic, "???");
      EXPECT_EQ(row.operandFormat, nullptr);
      int expected = prefix.size() == 2 ? (op == 0x36 ? 4 : 3)
                     : prefix[0] == 0xCB || prefix[0] == 0xED ? 2
                                                              : mainLength + 1;
      EXPECT_EQ(row.length, expected) << "prefix " << int(prefix[0]) << " size " << prefix.size();
    }
  }
  EXPECT_EQ(PageRow({0xDD}, 0x01).length, 4);   // ld bc,nn plus one
  EXPECT_EQ(PageRow({0xFD}, 0x00).length, 2);
}

TEST(CpuZ80Table, LengthsOfDefinedRows) {
  for (const Opcode& opcode : DefinedOpcodes("Z80")) {
    OpcodeEntry row = Fetch("Z80", opcode.key);
    int operands = 0;
    switch (KindOf(row)) {
      case kKindImplied: case kKindRestart: operands = 0; break;
      case kKindRelative: case kKindIndexed: case kKindImmediate: case kKindPort: operands = 1; break;
      case kKindAbsolute: case kKindImmediate16: case kKindDataAddress: case kKindIndexImmediate: operands = 2; break;
      default: ADD_FAILURE() << "kind " << KindOf(row);
    }
    int opcodeBytes = opcode.indexedBitPage ? 3 : static_cast<int>(opcode.key.size());
    EXPECT_EQ(row.length, opcodeBytes + operands) << row.mnemonic << " " << (row.operandFormat ? row.operandFormat : "");
  }
}

TEST(CpuZ80Table, PrefixRowsAreAlwaysReplaced) {
  // No row behind a prefix is a prefix row: the index pages' $CB row leads
  // on to their bit page.
  for (uint8_t prefix : {0xCB, 0xED, 0xDD, 0xFD})
    for (int op = 0; op < 256; ++op) {
      uint16_t kind = KindOf(PageRow({prefix}, op));
      EXPECT_TRUE(kind < kKindPrefixCB || kind > kKindPrefixFD) << int(prefix) << " " << op;
    }
  // $DD $CB d op takes its row from the fourth byte.
  LoadBytes("Z80", 0x0100, Bytes({0xDD, 0xCB, 0x05, 0xC6, 0xFD, 0xCB, 0xFE, 0x46}));
  Decoded set = Decode(0x0100);
  EXPECT_EQ(set.Line(), "set 0,(ix+$05)");
  EXPECT_EQ(set.entry.length, 4);
  EXPECT_EQ(Decode(0x0104).Line(), "bit 0,(iy+$FE)");
}

TEST(CpuZ80Table, OperandAddress) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t operandAddress;
  };
  const Case cases[] = {{{0x3E, 0x12}, 0x0101},
                        {{0xCB, 0x00}, 0x0102},
                        {{0xED, 0x43, 0x00, 0x10}, 0x0102},
                        {{0xDD, 0x21, 0x00, 0x10}, 0x0102},
                        {{0xFD, 0xCB, 0x05, 0x06}, 0x0102},
                        {{0xDD, 0x00}, 0x0102}};
  for (const Case& c : cases) {
    LoadBytes("Z80", 0x0100, c.bytes);
    OpcodeEntry entry{};
    EXPECT_EQ(FetchOpcodeZ80(0x0100, entry), c.operandAddress);
  }
}

// Flow-ends and code-operand flags over every defined row.
TEST(CpuZ80Table, FlowAndCodeFlags) {
  std::set<std::string> flowEnds, codeOperands;
  LoadBytes("Z80", 0x1000, {0x00});   // an empty symbol table for the formatter
  for (const Opcode& opcode : DefinedOpcodes("Z80")) {
    Fetch("Z80", opcode.key);
    Decoded decoded = Decode(0x1000);
    std::string line = decoded.text.mnemonic + " " + (decoded.entry.operandFormat ? decoded.entry.operandFormat : "");
    if (decoded.entry.flags & kFlowEnds) flowEnds.insert(line);
    if (decoded.entry.flags & kCodeOperand) codeOperands.insert(line);
  }
  EXPECT_EQ(flowEnds, (std::set<std::string>{"jr ", "jp ", "jp (hl)", "jp (ix)", "jp (iy)", "ret ", "retn ", "reti "}));
  std::set<std::string> code = {"djnz ", "jr ", "jp ", "call ", "jp (hl)", "jp (ix)", "jp (iy)"};
  for (const char* condition : {"nz,", "z,", "nc,", "c,"}) code.insert(std::string("jr ") + condition);
  for (const char* condition : {"nz,", "z,", "nc,", "c,", "po,", "pe,", "p,", "m,"}) {
    code.insert(std::string("jp ") + condition);
    code.insert(std::string("call ") + condition);
  }
  for (const char* restart : {"00H", "08H", "10H", "18H", "20H", "28H", "30H", "38H"})
    code.insert(std::string("rst ") + restart);
  EXPECT_EQ(codeOperands, code);
}

TEST(CpuZ80Table, OperandForms) {
  const LineCase cases[] = {
      {"implied", 0x0100, {0x00}, "nop", nullptr},
      {"fixed operand", 0x0100, {0x08}, "ex af,af'", nullptr},
      {"conditional return", 0x0100, {0xE0}, "ret po", nullptr},
      {"immediate", 0x0100, {0x06, 0x3F}, "ld b,$3F", nullptr},
      {"immediate into (hl)", 0x0100, {0x36, 0x80}, "ld (hl),$80", nullptr},
      {"alu immediate", 0x0100, {0xD6, 0x01}, "sub $01", nullptr},
      {"16-bit immediate", 0x0100, {0x21, 0x00, 0x40}, "ld hl,$4000", nullptr},
      {"data address", 0x0100, {0x3A, 0x34, 0x12}, "ld a,($1234)", nullptr},
      {"port out", 0x0100, {0xD3, 0x20}, "out ($20),a", nullptr},
      {"port in", 0x0100, {0xDB, 0x10}, "in a,($10)", nullptr},
      {"relative", 0x0100, {0x18, 0xFE}, "jr L0100", nullptr},
      {"relative conditional", 0x0100, {0x20, 0x21}, "jr nz,L0123", nullptr},
      {"relative wraps", 0xFFF0, {0x10, 0x7F}, "djnz L0071", nullptr},
      {"jump", 0x0100, {0xC3, 0x00, 0x10}, "jp L1000", nullptr},
      {"conditional call", 0x0100, {0xEC, 0x00, 0x10}, "call pe,L1000", nullptr},
      {"restart", 0x0100, {0xFF}, "rst 38H", nullptr},
      {"restart zero", 0x0100, {0xC7}, "rst 00H", nullptr},
      {"jump through hl", 0x0100, {0xE9}, "jp (hl)", "index jump"},
      {"jump through ix", 0x0100, {0xDD, 0xE9}, "jp (ix)", "index jump"},
      {"jump through iy", 0x0100, {0xFD, 0xE9}, "jp (iy)", "index jump"},
      {"bit page", 0x0100, {0xCB, 0x5E}, "bit 3,(hl)", nullptr},
      {"rotate", 0x0100, {0xCB, 0x3F}, "srl a", nullptr},
      {"extended load", 0x0100, {0xED, 0x43, 0x00, 0x10}, "ld ($1000),bc", nullptr},
      {"second encoding of ld hl,(nn)", 0x0100, {0xED, 0x6B, 0x34, 0x12}, "ld hl,($1234)", nullptr},
      {"second encoding of ld (nn),hl", 0x0100, {0xED, 0x63, 0x34, 0x12}, "ld ($1234),hl", nullptr},
      {"input through c", 0x0100, {0xED, 0x78}, "in a,(c)", nullptr},
      {"interrupt mode", 0x0100, {0xED, 0x5E}, "im 2", nullptr},
      {"block", 0x0100, {0xED, 0xB8}, "lddr", nullptr},
      {"index displacement negative", 0x0100, {0xFD, 0x7E, 0xFB}, "ld a,(iy+$FB)", nullptr},
      {"index arithmetic", 0x0100, {0xDD, 0x96, 0x02}, "sub (ix+$02)", nullptr},
      {"index with immediate", 0x0100, {0xDD, 0x36, 0x05, 0x12}, "ld (ix+$05),$12", nullptr},
      {"index 16-bit immediate", 0x0100, {0xFD, 0x21, 0xCD, 0xAB}, "ld iy,$ABCD", nullptr},
      {"index data address", 0x0100, {0xDD, 0x22, 0x00, 0x50}, "ld ($5000),ix", nullptr},
      {"index pair", 0x0100, {0xFD, 0x29}, "add iy,iy", nullptr},
      {"index bit page", 0x0100, {0xDD, 0xCB, 0x05, 0xC6}, "set 0,(ix+$05)", nullptr},
      {"index rotate", 0x0100, {0xFD, 0xCB, 0x80, 0x1E}, "rr (iy+$80)", nullptr},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded decoded = ExpectDecodesAs("Z80", c.address, c.bytes, c.line, c.info);
    EXPECT_EQ(decoded.entry.length, static_cast<int>(c.bytes.size()));
  }
}

TEST(CpuZ80Table, LabelsOnlyForBranchTargets) {
  // jr, jp and call make code labels; immediates, data addresses, ports and
  // restarts make none, but show a name that exists.
  LoadBytes("Z80", 0x0100,
            Bytes({0x18, 0x00, 0xCD, 0x00, 0x20, 0x21, 0x00, 0x30, 0x32, 0x00, 0x31, 0xD3, 0x40, 0xCF}));
  std::set<std::string> names;
  for (const SymbolEntry* symbol : SymbolsInOrder()) names.insert(symbol->name);
  EXPECT_EQ(names, (std::set<std::string>{"L0102", "L2000"}));
  InsertSymbol({"SCREEN", 0x3000, 0, kSymbolType, kSymbolPlain});
  EXPECT_EQ(Decode(0x0105).Line(), "ld hl,SCREEN");
  EXPECT_EQ(Decode(0x0108).Line(), "ld ($3100),a");
  EXPECT_EQ(Decode(0x010D).Line(), "rst 08H");
}

TEST(CpuZ80Table, UndefinedSequencesAreData) {
  // $ED $70 and $CB $30 are written as data; threading notes them by length.
  LoadBytes("Z80", 0x0100, Bytes({0xED, 0x70}));
  EXPECT_EQ(Decode(0x0100).entry.flags, 0);
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0xED, 0x70, 0x00})),
            "Threading code...\nInvalid 2 byte instruction ED 70 at address 0100\n");
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0xCB, 0x30, 0x00})),
            "Threading code...\nInvalid 2 byte instruction CB 30 at address 0100\n");
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0xDD, 0x01, 0x34, 0x12, 0x00})),
            "Threading code...\nInvalid 4 byte instruction DD 01 34 12 at address 0100\n");
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0xFD, 0xCB, 0x00, 0x36, 0x00})),
            "Threading code...\nInvalid 4 byte instruction FD CB 00 36 at address 0100\n");
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0xFD, 0xCB, 0x00, 0x30, 0x00})),
            "Threading code...\nInvalid 3 byte instruction FD CB 00 at address 0100\n");
}

TEST(CpuZ80Table, ThreadingFollowsBranches) {
  // $0100 djnz $0106; $0102 call $0108; $0105 ret; $0106 jp (hl);
  // $0107 db; $0108 jr $0105 (already threaded); $010A db.
  std::string notes = Thread("Z80", 0x0100, Bytes({0x10, 0x04, 0xCD, 0x08, 0x01, 0xC9, 0xE9, 0xAA, 0x18, 0xFB, 0xAA}));
  EXPECT_EQ(notes, "Threading code...\n");
  for (uint32_t a : {0x0100u, 0x0102u, 0x0105u, 0x0106u, 0x0108u, 0x0109u}) EXPECT_EQ(GetAddressClass(a), kClassCode) << a;
  EXPECT_EQ(GetAddressClass(0x0107), kClassUnknown);
  EXPECT_EQ(GetAddressClass(0x010A), kClassUnknown);
  // Restarts are neither labelled nor followed.
  EXPECT_EQ(Thread("Z80", 0x0000, Bytes({0xC7, 0xC9})), "Threading code...\n");
}

TEST(CpuZ80Table, ThreadingNotesOutsideTheRange) {
  // A call outside the loaded range gives the module's note; a relative
  // branch outside it is offered and refused as an entry point.
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0xCD, 0x00, 0x20, 0xC9})),
            "Threading code...\nIgnoring branch outside ROM to 2000 at address 0100\n");
  EXPECT_EQ(Thread("Z80", 0x0100, Bytes({0x38, 0x10, 0xC9})),
            "Threading code...\nIgnoring non-ROM code entry point 0112\n");
  // The label is still written in the operand.
  LoadBytes("Z80", 0x0100, Bytes({0xCD, 0x00, 0x20}));
  EXPECT_EQ(Decode(0x0100).Line(), "call L2000");
}

}  // namespace
