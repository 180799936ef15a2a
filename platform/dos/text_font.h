// Shapes of the text page's characters (8x8, bit 7 leftmost, top first).
#pragma once

#include <cstdint>

namespace dos {

const uint8_t* TextGlyph(uint8_t c);

}  // namespace dos
