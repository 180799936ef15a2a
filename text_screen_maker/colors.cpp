/*
 * Fills the colour table, looks names up in it and takes its values apart for display.
 * DefineColorSchemes must run before FindColorScheme can find a name; ResolveColorValue needs just
 * the value.
 */
#include "text_screen_maker/colors.h"

void DefineColorSchemes(ColorSchemeTable& table) {
  table = ColorSchemeTable{};
  const struct {
    const char* name;
    double value;
  } rows[8] = {
      {"Black", 0x000000},   {"Blue", 0xFF0000}, {"Red", 0x0000FF},
      {"Majenta", 0xFF80FF}, {"Green", 0x00FF00}, {"Cyan", 0xFFFF80},
      {"Yellow", 0x00FFFF},
      // The reference held as the signed 32-bit value of its pattern.
      {"White", static_cast<double>(static_cast<int32_t>(kSystemWindowColor))},
  };
  for (int slot = 0; slot < 8; ++slot) {
    table[slot].ColorName = rows[slot].name;
    table[slot].ColorValue = rows[slot].value;
    table[slot].ColorCode = static_cast<uint8_t>(slot);
  }
}

int FindColorScheme(const ColorSchemeTable& table, const std::string& name) {
  // Only the named slots: an empty name must not find an unfilled slot.
  for (int slot = 0; slot < kNamedColorSlots; ++slot)
    if (table[slot].ColorName == name) return slot;
  return -1;
}

DisplayColor ResolveColorValue(double value) {
  // White is held as -2147483643. Going through a signed 64-bit integer and the mask gives back
  // 0x80000005, so bit 31 is set and the index is 5; a direct cast of a negative double to
  // unsigned is undefined.
  const int64_t whole = static_cast<int64_t>(value);
  const uint32_t bits = static_cast<uint32_t>(whole & 0xFFFFFFFF);
  DisplayColor c;
  if (bits & 0x80000000u) {
    c.System = true;
    c.SystemIndex = static_cast<int>(bits & 0xFF);
    return c;
  }
  c.Red = static_cast<uint8_t>(bits & 0xFF);
  c.Green = static_cast<uint8_t>((bits >> 8) & 0xFF);
  c.Blue = static_cast<uint8_t>((bits >> 16) & 0xFF);
  return c;
}
