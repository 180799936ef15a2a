// The boot character file "morvarom.bin" carried inside the program: 1,024
// bytes, set 0 (glyphs 0-63, eight rows each) and then set 1. Generated at
// build time from assets/charset/glyphs.txt.
#pragma once

#include <cstdint>
#include <span>

constexpr const char* kCharacterFileName = "morvarom.bin";

std::span<const uint8_t> CharacterFileBytes();
