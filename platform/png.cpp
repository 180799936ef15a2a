// PNG from memory through libpng's read callback. The callback refuses to
// read past the buffer; libpng's errors come back through longjmp and turn
// into a false result.
#include "platform/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace platform {

namespace {
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

struct Reader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  char message[160] = {0};
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // pos never passes the size, so the subtraction cannot wrap, while pos + n could. png_error does
  // not return, so the copy below runs only when n bytes are left.
  if (n > r->bytes.size() - r->pos) png_error(png, "PNG data is truncated");
  std::memcpy(out, r->bytes.data() + r->pos, n);
  r->pos += n;
}

// libpng requires that this handler never returns. The text goes into the Reader's fixed array,
// which is still there after the jump; strncpy leaves the last byte alone, so the zero from the
// initialiser ends even a cut message.
void OnError(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::strncpy(r->message, msg ? msg : "PNG error", sizeof r->message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}
}  // namespace

bool DecodePng(std::span<const uint8_t> bytes, PngPicture& out, std::string* error) {
  out = PngPicture{};
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    return Fail(error, "not a PNG file");

  Reader reader;
  reader.bytes = bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  if (!png) return Fail(error, "out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Fail(error, "out of memory");
  }

  // Buffers live from before setjmp, so a longjmp back here skips no
  // destructor.
  struct Work {
    std::vector<png_bytep> rows;
    std::vector<uint8_t> rgba;
  } work;
  // The first pass gives 0 and goes on to decode. Any png_error further down lands here with a
  // nonzero value, so cleanup for all of them is in this one place.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out = PngPicture{};
    return Fail(error, std::string("damaged PNG: ") + reader.message);
  }

  png_set_read_fn(png, &reader, ReadBytes);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);

  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
  // The side limit alone would let 16384 x 16384 through, four times the pixel limit; 8192 x 8192
  // is exactly at it and passes. The product is taken in 64 bits so that it cannot wrap.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t{w} * h > kMaxPixels)
    png_error(png, "picture size out of range");

  // These steps bring every colour type to four bytes per pixel: 16-bit samples are cut to 8,
  // palettes and grey become RGB, and transparency becomes alpha. They must be set before
  // png_read_update_info, which works out the resulting row size.
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // RGB gets an opaque alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The buffer below is sized for four bytes per pixel; a longer row would make libpng write past
  // it.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
    png_error(png, "unexpected row layout");

  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  work.rgba.resize(static_cast<size_t>(w) * h * 4);
  work.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    work.rows[y] = work.rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, work.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  const std::vector<uint8_t>& rgba = work.rgba;

  out.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    // The bytes come in the order R, G, B, A: 10 20 30 FF in hex becomes 0xFF102030.
    out.pixels[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return true;
}

}  // namespace platform
