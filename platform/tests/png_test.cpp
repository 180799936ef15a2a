/*
 * Builds small PNG streams in memory with libpng and checks what the platform's decoder and image
 * loader make of them. Encode turns a PngSpec into bytes, which the tests pass on as they are or
 * first cut short, damage or patch. Decoded pixels are expected as 32-bit ARGB with alpha in the
 * top byte, whatever the colour type and depth of the source. Refused data gives a false result,
 * and a message where the caller asks for one.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <vector>

#include "platform/display.h"
#include "platform/png.h"

namespace {

// raw must hold height rows of equal length, and height must not be 0, because Encode works out
// the row size by dividing. An empty palette or transparency leaves that chunk out.
struct PngSpec {
  int width, height, colour_type, depth;
  std::vector<uint8_t> raw;            // packed rows as libpng takes them
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;   // tRNS for palette entries
};

// libpng calls this for each piece of output; the io pointer is the vector that Encode handed to
// png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> Encode(const PngSpec& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to here, so the structs are freed in this branch as
  // well as at the normal end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "encoding failed";
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes the chunks that
  // come ahead of the image data.
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.transparency.empty())
    png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()),
                 nullptr);
  png_write_info(png, info);
  // Bytes per packed row, not pixels: the 16-bit RGB case has 12 bytes in 2 rows, so 6 for its
  // single pixel.
  size_t row = s.raw.size() / s.height;
  for (int y = 0; y < s.height; ++y)
    png_write_row(png, const_cast<png_bytep>(s.raw.data() + y * row));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PlatformPng, DecodesEveryLayoutToArgb) {
  // How the less obvious values come about: 16-bit samples keep their first byte, so 0x12, 0x34
  // becomes 0x12. Palette entry 0 has alpha 0 but keeps its colour, 10, 20, 30 being 0x0A141E, and
  // entry 1, which has no transparency value, is opaque. 0xA0 is 10100000 in bits, so white,
  // black, white and then five black pixels.
  struct Case {
    const char* what;
    PngSpec spec;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"RGBA 8-bit",
       {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 0, 0, 255, 128}, {}, {}},
       {0xFFFF0000u, 0x800000FFu}},
      {"RGB 16-bit stripped to 8",
       {1, 2, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0}, {}, {}},
       {0xFF12ABFFu, 0xFF000080u}},
      {"palette with transparency",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1}, {{10, 20, 30}, {200, 100, 50}}, {0}},
       {0x000A141Eu, 0xFFC86432u, 0xFFC86432u}},
      {"grey 1-bit",
       {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}, {}, {}},
       {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u,
        0xFF000000u, 0xFF000000u}},
      {"grey with alpha",
       {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x7F}, {}, {}},
       {0x7F404040u}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Encode(c.spec);
    platform::PngPicture pic;
    std::string error;
    ASSERT_TRUE(platform::DecodePng(bytes, pic, &error)) << c.what << ": " << error;
    EXPECT_EQ(pic.width, c.spec.width) << c.what;
    EXPECT_EQ(pic.height, c.spec.height) << c.what;
    EXPECT_EQ(pic.pixels, c.expected) << c.what;
  }
}

TEST(PlatformPng, GarbageAndTruncatedDataFailCleanly) {
  platform::PngPicture pic;
  std::string error;
  const std::vector<uint8_t> empty;
  EXPECT_FALSE(platform::DecodePng(empty, pic, &error));
  EXPECT_FALSE(error.empty());
  std::vector<uint8_t> junk(500);
  // A fixed pattern that starts with 11, while a PNG starts with 137.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
  EXPECT_FALSE(platform::DecodePng(junk, pic, &error));

  std::vector<uint8_t> good = Encode({4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(48, 7), {}, {}});
  ASSERT_FALSE(good.empty());
  // Tries each length short of the whole, down to a file that lacks just its last byte.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_FALSE(platform::DecodePng(cut, pic)) << "cut at " << n;
    // pic is used again in each round, so a failed decode must leave no pixels in it.
    EXPECT_TRUE(pic.pixels.empty());
  }
  // Damage inside the image data (after the 8-byte signature and the header).
  for (size_t at = 33; at < good.size(); at += 3) {
    // A new copy each time, so that just one byte is damaged per round.
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x5A;
    platform::DecodePng(bad, pic);  // fails or decodes; must not crash or overread
  }
}

TEST(PlatformPng, RefusesHugePictures) {
  // A header claiming 100000 x 100000 pixels.
  std::vector<uint8_t> bytes = Encode({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}});
  ASSERT_GT(bytes.size(), 24u);
  for (int i : {16, 20}) {  // width and height fields of IHDR
    // 100000 is 0x000186A0, stored with the highest byte first.
    bytes[i] = 0, bytes[i + 1] = 0x01, bytes[i + 2] = 0x86, bytes[i + 3] = 0xA0;
  }
  // The type starts at 12, after the 8-byte signature and the 4-byte length; 4 bytes of type and
  // 13 of data make 17, and the checksum follows at 29. Left as it was, it would no longer match,
  // and the decoder could refuse the file for that instead of its size.
  uLong crc = crc32(0, bytes.data() + 12, 17);  // chunk type and data, so only the size is wrong
  for (int k = 0; k < 4; ++k) bytes[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
  platform::PngPicture pic;
  EXPECT_FALSE(platform::DecodePng(bytes, pic));
}

TEST(PlatformPng, LoadImageCutsFrames) {
  std::vector<uint8_t> raw(6 * 2 * 4, 255);
  std::vector<uint8_t> bytes = Encode({6, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, raw, {}, {}});
  auto strip = platform::LoadImage(bytes, 2, 2);
  ASSERT_TRUE(strip);
  // 6 pixels across cut into frames 2 wide.
  EXPECT_EQ(strip->FrameCount(), 3);
  EXPECT_TRUE(strip->HasAlpha());
  std::string error;
  EXPECT_FALSE(platform::LoadImage(std::vector<uint8_t>{1, 2, 3}, 2, 2, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
