/*
 * Brings a box of output pixels up to date with a canvas. Show takes the canvas's damage, which
 * clears it there, and uses the two scalers to find the box rows that read changed canvas or image
 * rows. Each marked row is then made from the canvas, the stretched image or both. The last image
 * placement is kept between calls to tell when every row must be made again.
 */
#include "platform/canvas_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {

// The box edge of canvas position p when the canvas's `size` pixels fill `box`.
int Edge(double p, int size, int box) {
  // Canvas position 10 of 320 in a box of 1920 lands on 60. The clamp keeps the rounded value
  // within int.
  const double at = std::clamp(p * box / size, -1.0e8, 1.0e8);
  return static_cast<int>(std::lround(at));
}

}  // namespace

void CanvasView::Show(Canvas& canvas, int w, int h, uint32_t* out, int pitch, PixelLayout layout,
                      bool whole, std::vector<uint8_t>& made) {
  const int cw = canvas.Width(), ch = canvas.Height();
  made.assign(static_cast<size_t>(std::max(h, 0)), 0);
  canvas.TakeDamage(damage_);
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return;
  const bool smaller = w < cw || h < ch;
  if (!canvas_scaler_.Is(cw, ch, w, h, smaller, layout)) {
    canvas_scaler_.Configure(cw, ch, w, h, smaller, layout);
    whole = true;
  }

  const Canvas::Stretched* image = canvas.LastStretched();
  Place place;
  if (image) {
    place = {image->serial, Edge(image->x, cw, w), Edge(image->y, ch, h),
             Edge(image->x + image->w, cw, w), Edge(image->y + image->h, ch, h),
             image->filter == Filter::Smooth};
    // An image rounded down to no box pixels is treated as absent, leaving only the canvas.
    if (place.x1 <= place.x0 || place.y1 <= place.y0) image = nullptr;
  }
  // An image that appears, vanishes or moves alters rows that the damage lists need not name.
  if ((image != nullptr) != has_image_ || (image && !(place == place_))) whole = true;
  has_image_ = image != nullptr;
  if (image) {
    place_ = place;
    if (!image_scaler_.Is(image->width, image->height, place.x1 - place.x0, place.y1 - place.y0,
                          place.smooth, layout))
      image_scaler_.Configure(image->width, image->height, place.x1 - place.x0,
                              place.y1 - place.y0, place.smooth, layout);
  }

  const std::vector<Canvas::Span>& covered = canvas.Covered();
  auto mark = [&](std::pair<int, int> rows, int offset) {
    // The offset turns image rows into box rows and may be negative: rows 0 to 12 at offset -5
    // mark box rows 0 to 7, end excluded.
    const int first = std::max(rows.first + offset, 0), last = std::min(rows.second + offset, h);
    if (first < last) std::fill(made.begin() + first, made.begin() + last, uint8_t{1});
  };
  if (whole) {
    std::fill(made.begin(), made.end(), uint8_t{1});
  } else {
    // Runs of canvas rows drawn on (over the image too, or the image again
    // where it was drawn over) and of image rows drawn anew.
    auto runs = [&](int n, auto changed, auto rows_reading, int offset) {
      for (int r = 0; r < n;) {
        if (!changed(r)) { ++r; continue; }
        int end = r + 1;
        while (end < n && changed(end)) ++end;
        mark(rows_reading(r, end), offset);
        r = end;
      }
    };
    runs(ch, [&](int r) { return damage_.rows[static_cast<size_t>(r)] != 0; },
         [&](int a, int b) { return canvas_scaler_.RowsReading(a, b); }, 0);
    if (image && damage_.image_rows.size() == static_cast<size_t>(image->height))
      runs(image->height, [&](int r) { return damage_.image_rows[static_cast<size_t>(r)] != 0; },
           [&](int a, int b) { return image_scaler_.RowsReading(a, b); }, place.y0);
  }

  canvas_scaler_.NewFrame();
  image_scaler_.NewFrame();
  const uint32_t* pixels = canvas.Pixels();
  const int ix0 = image ? std::clamp(place.x0, 0, w) : 0, ix1 = image ? std::clamp(place.x1, 0, w) : 0;
  for (int y = 0; y < h; ++y) {
    if (!made[static_cast<size_t>(y)]) continue;
    uint32_t* row = out + static_cast<ptrdiff_t>(y) * pitch;
    if (!image || y < place.y0 || y >= place.y1 || ix0 >= ix1) {
      canvas_scaler_.Row(y, 0, w, row, pixels, cw);
      continue;
    }
    // Order matters: the image goes in first, the canvas fills both sides, and whatever was drawn
    // over the image comes last. Columns are counted from place.x0, which can lie left of the box.
    image_scaler_.Row(y - place.y0, ix0 - place.x0, ix1 - place.x0, row + ix0, image->pixels,
                      image->width);
    canvas_scaler_.Row(y, 0, ix0, row, pixels, cw);
    canvas_scaler_.Row(y, ix1, w, row + ix1, pixels, cw);
    // Over the image, the canvas wherever something else was drawn on it.
    const RowScaler::Tap& t = canvas_scaler_.RowTap(y);
    Canvas::Span over = covered[static_cast<size_t>(t.i0)];
    // With a weight of 0 the second canvas row adds nothing; otherwise a mark on either row may
    // show, so the spans are joined.
    if (t.f != 0) {
      const Canvas::Span& next = covered[static_cast<size_t>(t.i1)];
      if (over.Empty()) over = next;
      else if (!next.Empty()) over = {std::min(over.first, next.first), std::max(over.last, next.last)};
    }
    if (over.Empty()) continue;
    auto [a, b] = canvas_scaler_.ColumnsReading(over.first, over.last);
    // Kept within the image's columns, as the sides are already made.
    a = std::max(a, ix0), b = std::min(b, ix1);
    if (a < b) canvas_scaler_.Row(y, a, b, row + a, pixels, cw);
  }
}

}  // namespace platform
