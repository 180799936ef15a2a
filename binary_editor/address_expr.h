// Number texts and address expressions as the user types them: "$" or "0x"
// hexadecimal, otherwise decimal, and an address with at most one relative
// operator. The view's Jump to Address, bookmark and Insert Bytes fields and
// the search definitions read their numbers here.
#pragma once

#include <cstdint>
#include <string>

namespace dravent {

// Result kinds of EvaluateAddress.
enum AddressKind {
  kAddressBackward = 1,
  kAddressForward = 2,
  kAddressAbsolute = 3,
  kAddressNegative = 200,
  kAddressBelowZero = 201,
  kAddressManyOperators = 202,
  kAddressBadOperator = 203,
};

// Reads a number; never fails (text that is no number reads as 0).
int32_t ParseNumber(const std::string& text);
// Reads an address expression; the value is 0 with the kinds 200-203.
int32_t EvaluateAddress(const std::string& text, int& kind);

}  // namespace dravent
