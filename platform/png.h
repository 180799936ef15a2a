// PNG decoding from memory with libpng: every colour type and depth comes out
// as 8-bit RGBA, packed 0xAARRGGBB per pixel. Bytes that are no PNG, truncated
// or damaged give false and a message; nothing is read past the buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, width * height, rows top down
};

// Pictures larger than 16384 pixels a side or 64 M pixels are refused.
bool DecodePng(std::span<const uint8_t> bytes, PngPicture& out, std::string* error = nullptr);

}  // namespace platform
