// The operand reader and its two writers.
#include <gtest/gtest.h>

#include "compiler/compiler.h"

namespace {

// Tests call the operand functions directly, without a source. All of them work on the global
// Compiler, so it is reset before each test.
class OperandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCompiler();
    // Pass 2 is where an unknown name becomes an error. Tests of pass 1 behaviour switch the pass
    // themselves.
    Compiler.Pass = 2;
  }
  // Counter is the write position in CodeImage, so this returns exactly the bytes emitted since
  // Counter was last 0. They are widened to int to compare with plain number lists.
  std::vector<int> Written() const {
    return std::vector<int>(Compiler.CodeImage.begin(), Compiler.CodeImage.begin() + Compiler.Counter);
  }
};

TEST_F(OperandTest, ReadsNumbersColoursNamesAndPeek) {
  NewVariable("score");  // $18D0
  struct Case {
    const char* text;
    int status;
    int value;
    int kind;
  } cases[] = {
      {"$1f", kStatusRead, 31, kKindImmediate},
      {"$1000", kStatusRead, 4096, kKindImmediate},
      {"%101", kStatusRead, 5, kKindImmediate},
      {"#11111111", kStatusRead, 255, kKindImmediate},
      {"200", kStatusRead, 200, kKindImmediate},
      {"12345678", kStatusRead, 12345678, kKindImmediate},
      {"red", kStatusRead, 5, kKindImmediate},
      {"black", kStatusRead, 7, kKindImmediate},
      {"white", kStatusRead, 0, kKindImmediate},
      {"peek($1900)", kStatusRead, 0x1900, kKindAddress},
      {"peek(6400)", kStatusRead, 6400, kKindAddress},
      {"score", kStatusRead, 0x18D0, kKindAddress},
      {"nothing", kStatusUnknownName, 0, kKindAddress},
      {"-5", kStatusUnknownName, 0, kKindAddress},
      {"", kStatusUnknownName, 0, kKindAddress},
      {"$", kStatusNoDigits, 0, -1},
      {"%", kStatusNoDigits, 0, -1},
      {"12a", kStatusBadNumber, -1, -1},
      {"%102", kStatusBadNumber, -1, -1},
      {"$12345", kStatusBadNumber, -1, -1},
      {"123456789", kStatusBadNumber, -1, -1},
      {"$g", kStatusBadNumber, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // -1 is a value no successful read gives here, so it shows which fields a failure leaves
    // alone. A bad number changes neither field, a prefix without digits sets only the value to 0,
    // and an unknown name gives value 0 with the address kind.
    Compiler.OperandKind = -1;
    Compiler.OperandValue = -1;
    EXPECT_EQ(ParseOperand(c.text), c.status);
    EXPECT_EQ(Compiler.OperandValue, c.value);
    EXPECT_EQ(Compiler.OperandKind, c.kind);
  }
}
}  // namespace

namespace {

// After the last item OperandRest still holds the old text, "34" here, so a caller cannot use it
// alone to tell that a list has ended.
TEST_F(OperandTest, RestIsTheTextAfterTheSeparator) {
  Compiler.OperandRest = "kept";
  EXPECT_EQ(ParseOperand("12,34"), kStatusRead);
  EXPECT_EQ(Compiler.OperandValue, 12);
  EXPECT_EQ(Compiler.OperandRest, "34");
  EXPECT_EQ(ParseOperand("34"), kStatusRead);  // no separator: rest unchanged
  EXPECT_EQ(Compiler.OperandRest, "34");
}

TEST_F(OperandTest, EmitOperandWritesLoadsAndCompares) {
  NewVariable("a");
  EmitOperand("a", kModeLoad);
  EmitOperand("200", kModeCompare);
  EmitOperand("a", kModeCompare);
  EmitOperand("$1ff", kModeLoad);  // immediate byte: the low 8 bits
  // 0F and EF load and compare R3 with the variable at $18D0; 07 and E7 do the same with an
  // immediate byte. The 200 appears as C8, and $1FF is cut to FF.
  EXPECT_EQ(Written(), (std::vector<int>{0x0F, 0x18, 0xD0, 0xE7, 0xC8, 0xEF, 0x18, 0xD0, 0x07, 0xFF}));
  EXPECT_FALSE(Compiler.ErrorShown);
  EXPECT_EQ(Compiler.OperandKind, kKindImmediate);
}

// An update ends with CF, the store of R3 to the given address. Before it comes 67 or 6F to OR in
// an immediate or a variable, 07 to load, or nothing when the text is empty: then R3 is stored as
// it is.
TEST_F(OperandTest, EmitRegisterUpdateWritesOrOrLoadThenStore) {
  NewVariable("first");
  EmitRegisterUpdate("5", kUpdateOr, 0x18FE);
  EmitRegisterUpdate("", kUpdateOr, 0x18FD);
  EmitRegisterUpdate("yellow", kUpdateLoad, 0x18FC);
  EmitRegisterUpdate("first", kUpdateOr, 0x18FE);
  EmitRegisterUpdate("%00000101", kUpdateOr, 0x18FE);  // all eight binary digits count
  EXPECT_EQ(Written(), (std::vector<int>{0x67, 0x05, 0xCF, 0x18, 0xFE,  //
                                         0xCF, 0x18, 0xFD,              //
                                         0x07, 0x01, 0xCF, 0x18, 0xFC,  //
                                         0x6F, 0x18, 0xD0, 0xCF, 0x18, 0xFE,
                                         0x67, 0x05, 0xCF, 0x18, 0xFE}));
  EXPECT_FALSE(Compiler.ErrorShown);
}

// ParseOperand accepts "#" as a binary prefix, but here "#5" is taken as a name, so the error is
// an unknown variable and not a bad number.
TEST_F(OperandTest, HashIsNoBinaryPrefixForRegisterUpdates) {
  Compiler.CurrentEntry = "setsoundvolume#5";
  EXPECT_EQ(EmitRegisterUpdate("#5", kUpdateOr, 0x18FE), 0);
  EXPECT_EQ(Compiler.Message, "Code Error - Unknown variable! setsoundvolume#5");
}

// A variable may be created further down the source, so pass 1 writes address 0 and carries on.
// The three bytes keep the addresses of the code behind it right.
TEST_F(OperandTest, UnknownNameIsAnErrorOnlyOnceAllVariablesExist) {
  Compiler.Pass = 1;
  EmitOperand("later", kModeLoad);
  EXPECT_FALSE(Compiler.ErrorShown);
  EXPECT_EQ(Written(), (std::vector<int>{0x0F, 0x00, 0x00}));  // same length as the final code
  Compiler.Pass = 2;
  Compiler.CurrentEntry = "x";
  EXPECT_EQ(EmitOperand("later", kModeLoad), 0);
  EXPECT_EQ(Compiler.Message, "Code Error - Unknown variable! x");
}

TEST_F(OperandTest, MalformedOperandsAreReported) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Syntax Error - Missing operand! e"},
      {"$", "Syntax Error - Bad number! e"},
      {"1o", "Syntax Error - Bad number! e"},
      {"5*2", "Syntax Error - Bad operand! e"},
      {"peek($1900)x", "Syntax Error - Bad operand! e"},
      {"peek($2000)", "Code Error - Value out of range! e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new start for each case, so that neither the message nor the write position of the
    // previous one can satisfy the checks.
    ResetCompiler();
    Compiler.Pass = 2;
    Compiler.CurrentEntry = "e";
    EXPECT_EQ(EmitOperand(c.text, kModeLoad), 0);
    EXPECT_EQ(Compiler.Message, c.message);
    // A rejected operand must not leave a partly written instruction in the image.
    EXPECT_EQ(Compiler.Counter, 0);
  }
}

TEST_F(OperandTest, SyncStatementsReadRowsThroughTheSyncTable) {
  Compiler.CurrentStatement = "sync";
  // In these samples rows 1 to 13 give row + $EF and rows 14 to 25 give row + $E2: 13 gives $FC,
  // 14 starts again at $F0, and 25 gives $FB. Row 0 stands apart with $FF.
  const int rows[][2] = {{0, 0xFF}, {1, 0xF0}, {3, 0xF2}, {13, 0xFC}, {14, 0xF0}, {25, 0xFB}};
  for (const auto& r : rows) {
    // Back to the start of the image, so Written() returns only the two bytes of this row.
    Compiler.Counter = 0;
    EmitOperand(std::to_string(r[0]), kModeLoad);
    EXPECT_EQ(Written(), (std::vector<int>{0x07, r[1]})) << "row " << r[0];
  }
  EXPECT_FALSE(Compiler.ErrorShown);
  // Row 25 is the last one accepted; 26 must be an error, not a read past the table.
  EXPECT_EQ(EmitOperand("26", kModeLoad), 0);
  EXPECT_TRUE(Compiler.ErrorShown);
}

}  // namespace
