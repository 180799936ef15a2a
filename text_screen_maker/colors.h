// The asset makers' colour table: eight named console colours (black 0 to
// white 7) with the colour each is shown in. Slots 8 and 9 stay empty.
// A display colour holds a 0x00BBGGRR value, or a system-colour reference
// (bit 31 set, the system colour's number in the low byte) for white.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ColorScheme {
  std::string ColorName;
  double ColorValue = 0;
  uint8_t ColorCode = 0;
};

constexpr int kColorSchemeSlots = 10;
constexpr int kNamedColorSlots = 8;
using ColorSchemeTable = std::array<ColorScheme, kColorSchemeSlots>;

// The system colour of window backgrounds, as a reference.
constexpr uint32_t kSystemWindowColor = 0x80000005u;

void DefineColorSchemes(ColorSchemeTable& table);

// First slot from 0 to 7 whose name equals `name` exactly, or -1.
int FindColorScheme(const ColorSchemeTable& table, const std::string& name);

// A display colour taken apart: either a system colour's number or an RGB value.
struct DisplayColor {
  bool System = false;
  int SystemIndex = 0;
  uint8_t Red = 0, Green = 0, Blue = 0;
};
DisplayColor ResolveColorValue(double value);
