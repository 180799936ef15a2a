/*
 * Table-driven checks of two text parsers: one reads a typed number into 32 bits, the other
 * evaluates an address expression and hands back its kind through a reference argument. A failing
 * row prints its quoted text, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "binary_editor/address_expr.h"

namespace dravent {
namespace {

// Large values wrap modulo 2^32 instead of saturating: 4294967297 reads as 1, and 0x123456789
// keeps its low eight digits.
TEST(DraventNumbers, ReadAsTyped) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0x1F", 31},        {"$1f", 31},           {"31", 31},          {"0X1f", 31},
      {"12abc", 12},       {"abc", 0},            {"", 0},             {"-5", 5},
      {"--5", -5},         {"+7", 7},             {"  42", 42},        {"0xFFFFFFFF", -1},
      {"0x123456789", 0x23456789},                {"$fffffffff", -1},  {"0x", 0},
      {"$", 0},            {"$g1", 0},            {"0x10 ", 16},       {"12 ", 12},
      {"4294967297", 1},   {"2147483648", INT32_MIN},                  {"0x80000000", INT32_MIN},
      {"x10", 0},          {"010", 10},
      // only the first 30 characters count
      {"000000000000000000000000000001", 1},
      {"0000000000000000000000000000001", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

// Refused expressions yield 0 as well, so only the kind separates "5-9" from a real address 0 such
// as "$10-$10". A sum that reaches the 32-bit sign bit is refused: 0x7FFFFFFF+1 fails while
// 0x7FFFFFFE+1 is still valid.
TEST(DraventAddresses, KindsAndValues) {
  struct Case {
    const char* text;
    int kind;
    int32_t value;
  } cases[] = {
      {"0x003a", kAddressAbsolute, 58},
      {"0xfe+23", kAddressAbsolute, 277},
      {"-23", kAddressBackward, 23},
      {"+0x13a", kAddressForward, 314},
      {"(10)", kAddressAbsolute, 10},
      {" ( 0x10 - 6 ) ", kAddressAbsolute, 10},
      {"3*4", kAddressBadOperator, 0},
      {"8/2", kAddressBadOperator, 0},
      {"1+2+3", kAddressManyOperators, 0},
      {"--3", kAddressManyOperators, 0},
      {"5-9", kAddressBelowZero, 0},
      {"0x80000000", kAddressNegative, 0},
      {"+0x80000000", kAddressNegative, 0},
      {"1+0xFFFFFFFF", kAddressNegative, 0},
      {"0x7FFFFFFF+1", kAddressNegative, 0},
      {"0x7FFFFFFE+1", kAddressAbsolute, INT32_MAX},
      {"   ", kAddressAbsolute, 0},
      {"", kAddressAbsolute, 0},
      {"+", kAddressForward, 0},
      {"$10-$10", kAddressAbsolute, 0},
  };
  for (const Case& c : cases) {
    // Reset for each row, so a kind left over from the previous row cannot make this one pass.
    int kind = -1;
    EXPECT_EQ(EvaluateAddress(c.text, kind), c.value) << '"' << c.text << '"';
    EXPECT_EQ(kind, c.kind) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace dravent
