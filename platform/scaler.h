// Scales a picture into a box of 32-bit pixels row by row, for a display that
// shows a small picture large. Two filters:
//   nearest: box pixel (x, y) of a w x h box shows source pixel
//            (floor((x + 0.5) * sw / w), floor((y + 0.5) * sh / h));
//   smooth:  bilinear between the four source pixels around
//            ((x + 0.5) * sw / w - 0.5, (y + 0.5) * sh / h - 0.5), clamped to
//            the picture, with weights in 256ths.
// The column and row maps are made once per geometry. Within a frame each
// source row is expanded across the box once, put into the destination's
// pixel layout on the way; the box rows that show it copy it, or, smooth,
// blend the two expanded rows they lie between.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// Where the 8-bit red, green and blue of a 0x00RRGGBB colour go in a 32-bit
// destination pixel; `opaque` is or-ed in (the mask of an alpha channel).
struct PixelLayout {
  int red = 16, green = 8, blue = 0;
  uint32_t opaque = 0;
  uint32_t From(uint32_t rgb) const {
    return (((rgb >> 16) & 0xFFu) << red) | (((rgb >> 8) & 0xFFu) << green) |
           ((rgb & 0xFFu) << blue) | opaque;
  }
  bool operator==(const PixelLayout&) const = default;
};

class RowScaler {
 public:
  // Where one box column (or row) reads: nearest takes source i0; smooth
  // blends i0 and i1, f 256ths of the way towards i1.
  struct Tap {
    int i0 = 0, i1 = 0, f = 0;
  };

  // A sw x sh source into a w x h box; sizes below 1 count as 1.
  void Configure(int sw, int sh, int w, int h, bool smooth, PixelLayout layout = {});
  bool Is(int sw, int sh, int w, int h, bool smooth, PixelLayout layout = {}) const;
  int Width() const { return static_cast<int>(cols_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }
  bool Smooth() const { return smooth_; }
  const Tap& ColumnTap(int x) const { return cols_[static_cast<size_t>(x)]; }
  const Tap& RowTap(int y) const { return rows_[static_cast<size_t>(y)]; }

  // The box rows [first, last) that read any of the source rows [v0, v1),
  // and the same for columns; first >= last when none does.
  std::pair<int, int> RowsReading(int v0, int v1) const { return Reading(rows_, v0, v1); }
  std::pair<int, int> ColumnsReading(int u0, int u1) const { return Reading(cols_, u0, u1); }

  // Forgets the source rows expanded so far: call it before the rows of a
  // source that may have changed since.
  void NewFrame();
  // Writes columns [x0, x1) of box row y to out[0] .. out[x1 - x0 - 1];
  // the source is sh rows of sw pixels 0x00RRGGBB (top byte ignored), pitch
  // pixels apart. A narrow piece is worked out pixel by pixel instead.
  void Row(int y, int x0, int x1, uint32_t* out, const uint32_t* source, int pitch);

 private:
  static std::pair<int, int> Reading(const std::vector<Tap>& taps, int lo, int hi);
  const uint32_t* Expanded(int v, const uint32_t* source, int pitch);
  void Pixels(const Tap& t, int x0, int x1, uint32_t* out, const uint32_t* source, int pitch) const;

  int sw_ = 0, sh_ = 0;
  bool smooth_ = false;
  PixelLayout layout_;
  std::vector<Tap> cols_, rows_;
  std::vector<uint16_t> weights_;          // smooth: each column's weight, four times
  std::vector<uint32_t> line_;             // a source row in the destination layout
  struct Slot {
    int row = -1;
    std::vector<uint32_t> pixels;          // w wide
  };
  std::array<Slot, 2> slots_;              // the last two rows expanded
  int newest_ = 0;
};

// Blends two 32-bit pixels byte by byte, f 256ths of the way from p to q,
// rounded to the nearest.
inline uint32_t Lerp(uint32_t p, uint32_t q, int f) {
  const uint32_t g = static_cast<uint32_t>(256 - f), h = static_cast<uint32_t>(f);
  const uint32_t rb =
      (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * h + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag =
      (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * h + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace platform
