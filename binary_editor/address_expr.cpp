// Number texts and address expressions.
#include "binary_editor/address_expr.h"

#include <cstdint>

namespace dravent {

namespace {

// Turns typed text into 32-bit numbers and positions. EvaluateAddress drops blanks and
// parentheses, then splits the rest at its one operator and gives each side to ParseNumber. That
// reader reports no errors and stops at the first character that doesn't fit, so problems show
// only in the kind, and a number with its top bit set comes back negative.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int32_t ParseNumber(const std::string& input) {
  const std::string text = input.substr(0, 30);
  size_t i = 0;
  bool hex = false;
  if (!text.empty() && text[0] == '$') {
    hex = true;
    i = 1;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    i = 2;
  }
  uint32_t value = 0;
  if (hex) {
    // Nine digits are taken, but the shift keeps the last eight: $123456789 reads as 0x23456789.
    for (int digits = 0; digits < 9 && i < text.size() && HexDigit(text[i]) >= 0; ++digits, ++i)
      value = value << 4 | static_cast<uint32_t>(HexDigit(text[i]));
    return static_cast<int32_t>(value);
  }
  if (!text.empty() && text[0] == '-') i = 1;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned arithmetic wraps instead of overflowing: 4294967295 comes back as -1.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t EvaluateAddress(const std::string& input, int& kind) {
  std::string text;
  int operators = 0;
  for (char c : input) {
    if (c == ' ' || c == '\t' || c == '(' || c == ')') continue;
    // Refused on sight, so this kind wins over kAddressManyOperators, as in 1+2+3*4.
    if (c == '*' || c == '/') {
      kind = kAddressBadOperator;
      return 0;
    }
    if (c == '+' || c == '-') ++operators;
    text += c;
  }
  if (operators > 1) {
    kind = kAddressManyOperators;
    return 0;
  }
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    // The sign is cut off, so the value is a plain distance and kind carries the direction: -$10
    // gives 16 with kAddressBackward.
    int32_t value = ParseNumber(text.substr(1));
    if (value < 0) {
      kind = kAddressNegative;
      return 0;
    }
    kind = text[0] == '+' ? kAddressForward : kAddressBackward;
    return value;
  }
  const size_t op = text.find_first_of("+-");
  // Reading stops at the operator: 100+20 gives 100 here and 20 for b.
  const int32_t a = ParseNumber(text);
  if (a < 0) {
    kind = kAddressNegative;
    return 0;
  }
  if (op == std::string::npos) {
    kind = kAddressAbsolute;
    return a;
  }
  const int32_t b = ParseNumber(text.substr(op + 1));
  if (b < 0) {
    kind = kAddressNegative;
    return 0;
  }
  // Widened, as the sum of two large operands would overflow 32 bits.
  const int64_t result = text[op] == '+' ? int64_t{a} + b : int64_t{a} - b;
  if (result < 0) {
    kind = kAddressBelowZero;
    return 0;
  }
  if (result > INT32_MAX) {
    // A sum past the largest offset is no valid number.
    kind = kAddressNegative;
    return 0;
  }
  kind = kAddressAbsolute;
  return static_cast<int32_t>(result);
}

}  // namespace dravent
