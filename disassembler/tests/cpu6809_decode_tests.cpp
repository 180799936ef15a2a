// The 6809 module. No Debian tool assembles or disassembles the 6809, so its
// decode is pinned by two golden tables under data/6809, checked by hand
// against Motorola's opcode and postbyte maps: every row of the three pages
// and every indexed postbyte. UPDATE_GOLDEN=1 rewrites them from the module.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cpu6502_support.h"

namespace {

using namespace m68_test;

// Pins the decoding of 6809 instructions at several levels: whole golden tables, the defined and
// undefined rows with their flags, operand texts, the labels made, and the path threading takes.
// Each test puts bytes into the program's shared image with LoadBytes, or with Thread, and then
// asks for a result by address alone. The load must therefore come first, and a new load replaces
// what the next decode sees. FetchOpcode6809 yields the raw table entry, while Decode adds the
// mnemonic, operand and comment texts.
const std::string kData = std::string(TEST_DATA_DIR) + "/6809";

const char* ModeName(uint16_t kind) {
  switch (kind) {
    case kKindImplied: return "inherent";
    case kKindRelative: return "relative";
    case kKindIndexed: return "indexed";
    case kKindAbsolute: return "extended";
    case kKindDirect: return "direct";
    case kKindImmediate: return "immediate";
    case kKindImmediate16: return "immediate16";
    case kKindRegisterPair: return "registers";
    case kKindLongRelative: return "long relative";
    case kKindPshu: case kKindPulu: case kKindPshs: case kKindPuls: return "register list";
    default: return "?";
  }
}

// One row of a golden table: bytes, mnemonic, operand, length, mode and flags.
std::string GoldenRow(uint32_t address, const std::vector<uint8_t>& bytes) {
  LoadBytes("6809", address, bytes, kClassUnknown);
  Decoded decoded = Decode(address);
  std::string hex;
  // Three characters a byte; the rows pad this column to 15, which holds the longest 6809
  // instruction of five bytes (prefix, opcode, postbyte and a 16-bit offset).
  for (uint8_t byte : bytes) hex += FormatText("%02X ", byte);
  // Zero flags mark an undefined instruction throughout these tests. Such a row shows just its
  // bytes and length, since it has no mode or operand to print.
  if (decoded.entry.flags == 0)
    return FormatText("%-15s??? (%d)\n", hex.c_str(), decoded.entry.length);
  std::string row = FormatText("%-15s%-7s%-24s%d  %s", hex.c_str(), decoded.text.mnemonic.c_str(),
                               decoded.text.operand.c_str(), decoded.entry.length,
                               ModeName(KindOf(decoded.entry)));
  if (decoded.entry.flags & kCodeOperand) row += ", code";
  if (decoded.entry.flags & kFlowEnds) row += ", ends flow";
  if (decoded.text.info) row += FormatText(" ;%s", decoded.text.info);
  return row + "\n";
}

TEST(Cpu6809Golden, EveryOpcodeOfTheThreePages) {
  // Each opcode with the same operand bytes $84 $12 $34 $56 at $4000 (the
  // postbyte $84 is ",x" with no extra bytes).
  std::string table;
  // Page 0 stands for the main page and adds no prefix byte; the other two values are the prefixes
  // themselves.
  for (int page : {0, 0x10, 0x11}) {
    table += page ? FormatText("; page after $%02X\n", page) : "; main page\n";
    for (int opcode = 0; opcode < 256; ++opcode) {
      // On the main page these two bytes are prefixes, not instructions; the later passes of the
      // outer loop write their rows. The table thus has 254 + 256 + 256 opcode rows.
      if (page == 0 && (opcode == 0x10 || opcode == 0x11)) continue;
      std::vector<uint8_t> bytes;
      if (page) bytes.push_back(static_cast<uint8_t>(page));
      bytes.push_back(static_cast<uint8_t>(opcode));
      // This first load holds just the opcode bytes and serves to learn the length. GoldenRow
      // loads again with the operand bytes in place.
      LoadBytes("6809", 0x4000, bytes, kClassUnknown);
      OpcodeEntry entry{};
      FetchOpcode6809(0x4000, entry);
      // An undefined opcode takes its own size as length, so the loop below appends nothing and
      // the row shows the bare opcode bytes.
      size_t length = entry.flags ? entry.length : bytes.size();
      // Appends operand bytes until the instruction is full and ignores the rest: ldaa extended,
      // $B6, has length 3 and becomes $B6 $84 $12.
      for (uint8_t tail : {0x84, 0x12, 0x34, 0x56})
        if (bytes.size() < length) bytes.push_back(tail);
      table += GoldenRow(0x4000, bytes);
    }
  }
  ExpectMatchesGolden(kData + "/opcodes.golden", table, true);
}

TEST(Cpu6809Golden, EveryIndexedPostbyte) {
  // ldaa with each postbyte at $4000, followed by $FE $DC.
  std::string table;
  for (int postbyte = 0; postbyte < 256; ++postbyte) {
    std::vector<uint8_t> bytes = {0xA6, static_cast<uint8_t>(postbyte)};
    // Unlike the opcode table, the bytes after the postbyte are loaded before the fetch, because
    // the postbyte itself decides how many of them belong to the instruction.
    LoadBytes("6809", 0x4000, {0xA6, static_cast<uint8_t>(postbyte), 0xFE, 0xDC}, kClassUnknown);
    OpcodeEntry entry{};
    FetchOpcode6809(0x4000, entry);
    // Trims the row to the real length: $84 adds nothing, $88 adds $FE as a byte offset, and $89
    // adds $FE $DC as a word offset. An invalid postbyte leaves the two bytes as they are.
    if (entry.flags)
      for (uint8_t tail : {0xFE, 0xDC})
        if (bytes.size() < entry.length) bytes.push_back(tail);
    table += GoldenRow(0x4000, bytes);
  }
  ExpectMatchesGolden(kData + "/postbytes.golden", table, true);
}

TEST(Cpu6809Table, UndefinedRowsOfEveryPage) {
  const std::set<int> undefinedMain = {0x01, 0x02, 0x05, 0x0B, 0x14, 0x15, 0x18, 0x1B, 0x38, 0x3E, 0x41,
                                       0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x61, 0x62,
                                       0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x87, 0x8F, 0xC7, 0xCD, 0xCF};
  std::set<int> definedPage2 = {0x3F, 0x83, 0x8C, 0x8E, 0x93, 0x9C, 0x9E, 0x9F, 0xA3, 0xAC, 0xAE, 0xAF,
                                0xB3, 0xBC, 0xBE, 0xBF, 0xCE, 0xDE, 0xDF, 0xEE, 0xEF, 0xFE, 0xFF};
  // The long conditional branches sit at the opcodes of their short forms. The range starts at $21
  // because $10 $20 is undefined; lbra has the main-page opcode $16 instead.
  for (int branch = 0x21; branch <= 0x2F; ++branch) definedPage2.insert(branch);
  const std::set<int> definedPage3 = {0x3F, 0x83, 0x8C, 0x93, 0x9C, 0xA3, 0xAC, 0xB3, 0xBC};
  struct Page {
    int prefix;
    // Follows from the sets above: 33 listed rows on the main page, 256 - (23 + 15) = 218 after
    // $10, and 256 - 9 = 247 after $11. A change to a set must change its count too.
    int undefinedCount;
    // Counts the prefix, so an undefined row on the prefixed pages is two bytes long.
    int undefinedLength;
  } pages[] = {{0, 33, 1}, {0x10, 218, 2}, {0x11, 247, 2}};
  for (const Page& page : pages) {
    int undefined = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
      SCOPED_TRACE(testing::Message() << "page " << page.prefix << " opcode $" << std::hex << opcode);
      // $84 is a valid indexed postbyte and also a pair of defined register codes, so an opcode
      // that takes a postbyte is not reported as undefined on account of its operand.
      std::vector<uint8_t> bytes = {static_cast<uint8_t>(opcode), 0x84, 0x84};
      if (page.prefix) bytes.insert(bytes.begin(), static_cast<uint8_t>(page.prefix));
      LoadBytes("6809", 0x4000, bytes, kClassUnknown);
      OpcodeEntry entry{};
      uint32_t operandAddress = FetchOpcode6809(0x4000, entry);
      // Here $10 or $11 is followed by $84, so the fetch already reads a row of another page.
      // Counting these two would give 35 undefined rows instead of 33, with a length of 2.
      bool prefixRow = page.prefix == 0 && (opcode == 0x10 || opcode == 0x11);
      // The fetch returns the address just past the opcode: $4001, or $4002 after a prefix. A
      // second prefix is not skipped, so $10 $10 also gives $4002 and is an undefined row.
      EXPECT_EQ(operandAddress, page.prefix || prefixRow ? 0x4002u : 0x4001u);
      if (prefixRow) continue;   // replaced by the page's row for $84
      // The main page is described by its undefined opcodes and the other pages by their defined
      // ones, hence the opposite tests on count.
      bool listedUndefined = page.prefix == 0    ? undefinedMain.count(opcode) == 1
                             : page.prefix == 0x10 ? definedPage2.count(opcode) == 0
                                                   : definedPage3.count(opcode) == 0;
      EXPECT_EQ(entry.flags == 0, listedUndefined) << entry.mnemonic;
      if (entry.flags != 0) continue;
      ++undefined;
      EXPECT_STREQ(entry.mnemonic, "???");
      EXPECT_EQ(entry.length, page.undefinedLength);
    }
    EXPECT_EQ(undefined, page.undefinedCount);
  }
}

TEST(Cpu6809Table, CodeAndFlowFlags) {
  // Names of the form mnemonic/mode are gathered instead of opcodes, so rows that share both
  // collapse into one and the expected lists stay independent of opcode numbers.
  std::set<std::string> code, flowEnds;
  for (int page : {0, 0x10, 0x11}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      std::vector<uint8_t> bytes = {static_cast<uint8_t>(opcode), 0x84, 0x00, 0x00};
      if (page) bytes.insert(bytes.begin(), static_cast<uint8_t>(page));
      LoadBytes("6809", 0x4000, bytes, kClassUnknown);
      OpcodeEntry entry{};
      FetchOpcode6809(0x4000, entry);
      std::string name = FormatText("%s/%s", entry.mnemonic, ModeName(KindOf(entry)));
      if (entry.flags & kCodeOperand) code.insert(name);
      if (entry.flags & kFlowEnds) flowEnds.insert(name);
    }
  }
  // brn and lbrn are left out on purpose: they never branch, so their target is not a code
  // operand, although it still gets a label in the operand text.
  std::set<std::string> expectedCode = {"bsr/relative", "lbra/long relative", "lbsr/long relative",
                                        "jmp/direct", "jmp/indexed", "jmp/extended",
                                        "jsr/direct", "jsr/indexed", "jsr/extended"};
  for (const char* branch : {"bra", "bhi", "bls", "bhs", "bcs", "bne", "beq", "bvc", "bvs", "bpl", "bmi",
                             "bge", "blt", "bgt", "ble"}) {
    expectedCode.insert(std::string(branch) + "/relative");
    if (std::string(branch) != "bra") expectedCode.insert("l" + std::string(branch) + "/long relative");
  }
  EXPECT_EQ(code, expectedCode);
  // Conditional branches, bsr, lbsr and jsr are absent because execution can go on at the
  // instruction after them; the software interrupts do not end the flow either.
  EXPECT_EQ(flowEnds, (std::set<std::string>{"bra/relative", "lbra/long relative", "rts/inherent",
                                             "rti/inherent", "jmp/direct", "jmp/indexed",
                                             "jmp/extended"}));
}

struct DecodeCase {
  const char* what;
  uint32_t address;
  std::vector<uint8_t> bytes;   // loaded as code, label pass run
  const char* mnemonic;
  const char* operand;
  const char* info;
};

// Branch and pc offsets count from the end of the instruction: $10 $27 $01 $00 at $4000 ends at
// $4004 and reaches $4104, and $A6 $8C $FE at $2000 ends at $2003 and reaches $2001. A postbyte
// with bit 7 clear holds a register in bits 5-6 and a signed 5-bit offset: $1D is x with %11101,
// or -3, and $6F is s with 15.
const DecodeCase kCases[] = {
    {"long branch on page 2", 0x4000, {0x10, 0x27, 0x01, 0x00}, "lbeq", "L4104", nullptr},
    {"long branch back", 0x4000, {0x16, 0xFF, 0xFD}, "lbra", "L4000", nullptr},
    {"short branch", 0x4000, {0x20, 0xFE}, "bra", "L4000", nullptr},
    {"brn names its target", 0x4000, {0x21, 0x10}, "brn", "L4012", nullptr},
    {"extended indirect", 0x4000, {0xA6, 0x9F, 0x12, 0x34}, "ldaa", "[X1234]", nullptr},
    {"pc-relative byte offset", 0x2000, {0xA6, 0x8C, 0xFE}, "ldaa", "-2,pc\t\t;($2001)", nullptr},
    {"pc-relative word offset, indirect", 0x2000, {0xA6, 0x9D, 0x01, 0x00}, "ldaa",
     "[256,pc]\t;($2104)", nullptr},
    {"5-bit offset", 0x4000, {0xA6, 0x1D}, "ldaa", "-3,x", nullptr},
    {"5-bit offset from s", 0x4000, {0xE7, 0x6F}, "stab", "15,s", nullptr},
    {"auto increment", 0x4000, {0xEC, 0xA1}, "ldd", ",y++", nullptr},
    {"auto decrement indirect", 0x4000, {0xAE, 0xD3}, "ldx", "[,--u]", nullptr},
    {"accumulator offset", 0x4000, {0x30, 0xE6}, "leax", "a,s", nullptr},
    {"word offset", 0x4000, {0xA6, 0x89, 0x80, 0x00}, "ldaa", "-32768,x", nullptr},
    {"page 2 indexed", 0x4000, {0x10, 0xAE, 0x88, 0x10}, "ldy", "16,x", nullptr},
    {"index jump", 0x4000, {0x6E, 0x84}, "jmp", ",x", "index jump"},
    {"indirect index jump", 0x4000, {0xAD, 0x9F, 0xFF, 0xFE}, "jsr", "[XFFFE]", "index jump"},
    {"direct jump", 0x4000, {0x0E, 0x10}, "jmp", "L0010", nullptr},
    {"direct data", 0x4000, {0x96, 0x10}, "ldaa", "X0010", nullptr},
    {"extended data", 0x4000, {0xFD, 0x20, 0x00}, "std", "X2000", nullptr},
    {"two-letter accumulator forms", 0x4000, {0x8A, 0x01}, "oraa", "#$01", nullptr},
    {"condition code immediate", 0x4000, {0x1C, 0xAF}, "andcc", "#$AF", nullptr},
    {"16-bit immediate", 0x4000, {0x11, 0x8C, 0x12, 0x34}, "cmps", "#$1234", nullptr},
    {"tfr", 0x4000, {0x1F, 0x12}, "tfr", "x,y", nullptr},
    {"exg", 0x4000, {0x1E, 0x8B}, "exg", "a,dp", nullptr},
    {"pshs from bit 7 down", 0x4000, {0x34, 0x86}, "pshs", "pc, b, a", nullptr},
    {"puls from bit 0 up", 0x4000, {0x35, 0x86}, "puls", "a, b, pc", nullptr},
    {"pshu names s", 0x4000, {0x36, 0xFF}, "pshu", "pc, s, y, x, dp, b, a, cc", nullptr},
    {"pulu from bit 7 down", 0x4000, {0x37, 0x41}, "pulu", "s, cc", nullptr},
    {"empty list", 0x4000, {0x34, 0x00}, "pshs", "", nullptr},
    {"swi2", 0x4000, {0x10, 0x3F}, "swi2", "", nullptr},
};

TEST(Cpu6809Decode, OperandTexts) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    LoadBytes("6809", c.address, c.bytes);
    Decoded decoded = Decode(c.address);
    // Each case must hold exactly one instruction, as its byte count doubles as the expected
    // length.
    EXPECT_EQ(decoded.entry.length, c.bytes.size());
    EXPECT_EQ(decoded.text.mnemonic, c.mnemonic);
    EXPECT_EQ(decoded.text.operand, c.operand);
    // A null comment becomes "(none)" on both sides, so a missing comment has to match a missing
    // one.
    EXPECT_STREQ(decoded.text.info ? decoded.text.info : "(none)", c.info ? c.info : "(none)");
  }
}

TEST(Cpu6809Decode, PcRelativeCommentNamesALabel) {
  // leax -3,pc at $2000 reaches $2000, which the bra at $2003 names.
  LoadBytes("6809", 0x2000, {0x30, 0x8C, 0xFD, 0x20, 0xFB});
  // With a label at the target the parentheses hold its name; without one they hold the plain
  // address, as in the ($2001) case above. Both instructions reach $2000: $2003 - 3 and $2005 - 5.
  EXPECT_EQ(Decode(0x2000).text.operand, "-3,pc\t\t;(L2000)");
}

TEST(Cpu6809Decode, InvalidPostbytesAndRegisterCodes) {
  // Each makes the instruction undefined, with the opcode's base length.
  const std::vector<std::vector<uint8_t>> invalid = {
      {0xA6, 0x87}, {0xA6, 0x8A}, {0xA6, 0x8E}, {0xA6, 0x8F}, {0xA6, 0x90}, {0xA6, 0xB2},
      {0xA6, 0x97}, {0x30, 0xFA}, {0x1F, 0x16}, {0x1E, 0x70}, {0x1F, 0xC1}, {0x1E, 0x0F},
  };
  // The $A6 and $30 cases use postbytes with no defined mode, among them $90 and $B2, which ask
  // for indirection with a step of one. The $1E and $1F cases hold a register code that names no
  // register: 6, 7, $C or $F.
  for (const auto& bytes : invalid) {
    SCOPED_TRACE(testing::Message() << std::hex << int(bytes[0]) << " " << int(bytes[1]));
    LoadBytes("6809", 0x4000, bytes, kClassUnknown);
    OpcodeEntry entry{};
    FetchOpcode6809(0x4000, entry);
    EXPECT_EQ(entry.flags, 0);
    EXPECT_EQ(entry.length, 2);
  }
  // The output writes such bytes as data; no labels are made from them.
  LoadBytes("6809", 0x4000, {0xA6, 0x87});
  EXPECT_EQ(Pelto.symbolCount, 0);
}

TEST(Cpu6809Decode, LabelsOfTheLabelPass) {
  // Extended indirect names its pointer; jsr extended and direct name code;
  // other indexed forms and immediates name nothing.
  LoadBytes("6809", 0x4000, {0xAD, 0x9F, 0x12, 0x34, 0xBD, 0x50, 0x00, 0x9D, 0x20, 0xA6, 0x8C, 0x00,
                             0xCC, 0x60, 0x00, 0x10, 0x21, 0x00, 0x00});
  // The instructions start at $4000, $4004, $4007, $4009, $400C and $400F. The last is lbrn, which
  // ends at $4013 and names that address with offset 0. The pc-relative ldaa would reach $400C and
  // the ldd immediate holds $6000, and neither appears here.
  std::map<uint32_t, std::string> labels;
  for (const SymbolEntry* symbol : SymbolsInOrder()) labels[symbol->value] = symbol->name;
  EXPECT_EQ(labels, (std::map<uint32_t, std::string>{
                        {0x0020, "L0020"}, {0x1234, "X1234"}, {0x4013, "L4013"}, {0x5000, "L5000"}}));
}

TEST(Cpu6809Threading, FollowsBranchesAndNotes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;   // at $0200
    const char* notes;
    std::vector<uint32_t> code;   // addresses that became code
  } cases[] = {
      {"jmp direct is followed and ends the path", {0x0E, 0x10}, "Ignoring non-ROM code entry point 0010\n",
       {0x0200}},
      {"long branch subroutine and long branch", {0x17, 0x00, 0x05, 0x16, 0x00, 0x00, 0x39, 0x12, 0x39},
       "", {0x0200, 0x0203, 0x0206, 0x0208}},
      {"page-2 long branch", {0x10, 0x26, 0x00, 0x01, 0x39, 0x39}, "", {0x0200, 0x0204, 0x0205}},
      {"lbrn is not followed", {0x10, 0x21, 0x00, 0x01, 0x39, 0x12}, "", {0x0200, 0x0204}},
      {"index jump", {0x6E, 0x9F, 0x02, 0x00}, "Ignoring index branch opcode 6E at address 0200\n", {0x0200}},
      {"extended outside", {0x7E, 0x90, 0x00}, "Ignoring branch outside ROM to 9000 at address 0200\n",
       {0x0200}},
      {"invalid postbyte", {0xA6, 0x87}, "Invalid 2 byte instruction A6 87 at address 0200\n", {}},
      {"undefined page-2 row", {0x10, 0x20, 0x00}, "Invalid 2 byte instruction 10 20 at address 0200\n", {}},
      {"postbyte's extra bytes past the image", {0xA6, 0x89, 0x00},
       "Premature end of thread at address 0200\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Thread returns the messages printed, so the comparison also fails on an extra note. In the
    // second case lbsr ends at $0203 and reaches $0208, while lbra goes to $0206; the nop at $0207
    // is on neither path.
    EXPECT_EQ(Thread("6809", 0x0200, c.bytes), std::string("Threading code...\n") + c.notes);
    for (uint32_t address : c.code) EXPECT_EQ(GetAddressClass(address), kClassCode) << std::hex << address;
    // An empty list means the first instruction was refused, and its start must then keep the
    // unknown class. For $A6 $89 $00 the reason is length: the word offset needs four bytes and
    // three are loaded.
    if (c.code.empty()) {
      EXPECT_EQ(GetAddressClass(0x0200), kClassUnknown);
    }
  }
}

}  // namespace
