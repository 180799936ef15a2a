#include "platform/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// The taps of `out` positions over `in` source pixels, in exact integer
// arithmetic: position o's centre lies at (2o + 1) * in / (2 * out).
std::vector<RowScaler::Tap> Taps(int out, int in, bool smooth) {
  std::vector<RowScaler::Tap> taps(static_cast<size_t>(out));
  const int64_t den = 2 * static_cast<int64_t>(out);
  for (int o = 0; o < out; ++o) {
    RowScaler::Tap& t = taps[static_cast<size_t>(o)];
    const int64_t centre = (2 * static_cast<int64_t>(o) + 1) * in;
    if (!smooth) {
      t.i0 = t.i1 = static_cast<int>(std::min<int64_t>(centre / den, in - 1));
      continue;
    }
    const int64_t at = centre - out;  // half a source pixel back, in units of 1 / den
    if (at <= 0) continue;            // left of the first centre: that pixel alone
    // The weight rounded to 256ths; a weight of a whole pixel moves on one.
    int64_t i = at / den;
    int64_t f = ((at % den) * 512 + den) / (2 * den);
    if (f == 256) ++i, f = 0;
    if (i >= in - 1) {
      t.i0 = t.i1 = in - 1;
      continue;
    }
    t.i0 = static_cast<int>(i);
    t.i1 = t.i0 + 1;
    t.f = static_cast<int>(f);
  }
  return taps;
}

// out = a blended f 256ths of the way to b, byte by byte, n pixels.
void BlendRows(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int f) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i g = _mm_set1_epi16(static_cast<int16_t>(256 - f));
  const __m128i h = _mm_set1_epi16(static_cast<int16_t>(f));
  const __m128i half = _mm_set1_epi16(0x80);
  for (; i + 4 <= n; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), g),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), h));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), g),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), h));
    lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], f);
}

}  // namespace

void RowScaler::Configure(int sw, int sh, int w, int h, bool smooth, PixelLayout layout) {
  sw = std::max(sw, 1), sh = std::max(sh, 1), w = std::max(w, 1), h = std::max(h, 1);
  sw_ = sw, sh_ = sh;
  smooth_ = smooth;
  layout_ = layout;
  cols_ = Taps(w, sw, smooth);
  rows_ = Taps(h, sh, smooth);
  line_.assign(static_cast<size_t>(sw), 0u);
  for (Slot& s : slots_) s.row = -1, s.pixels.assign(static_cast<size_t>(w), 0u);
}

bool RowScaler::Is(int sw, int sh, int w, int h, bool smooth, PixelLayout layout) const {
  return sw == sw_ && sh == sh_ && w == Width() && h == Height() && smooth == smooth_ &&
         layout == layout_;
}

std::pair<int, int> RowScaler::Reading(const std::vector<Tap>& taps, int lo, int hi) {
  // Both ends of what a tap reads grow with the position.
  auto first = std::partition_point(taps.begin(), taps.end(),
                                    [&](const Tap& t) { return (t.f > 0 ? t.i1 : t.i0) < lo; });
  auto last = std::partition_point(first, taps.end(), [&](const Tap& t) { return t.i0 < hi; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin())};
}

void RowScaler::NewFrame() {
  for (Slot& s : slots_) s.row = -1;
}

const uint32_t* RowScaler::Expanded(int v, const uint32_t* source, int pitch) {
  for (int i = 0; i < 2; ++i)
    if (slots_[static_cast<size_t>(i)].row == v) {
      newest_ = i;
      return slots_[static_cast<size_t>(i)].pixels.data();
    }
  newest_ ^= 1;
  Slot& slot = slots_[static_cast<size_t>(newest_)];
  slot.row = v;
  const uint32_t* s = source + static_cast<size_t>(v) * static_cast<size_t>(pitch);
  uint32_t* line = line_.data();
  for (int u = 0; u < sw_; ++u) line[u] = layout_.From(s[u]);
  uint32_t* e = slot.pixels.data();
  const int w = Width();
  if (!smooth_) {
    for (int x = 0; x < w; ++x) e[x] = line[cols_[static_cast<size_t>(x)].i0];
  } else {
    for (int x = 0; x < w; ++x) {
      const Tap& t = cols_[static_cast<size_t>(x)];
      e[x] = Lerp(line[t.i0], line[t.i1], t.f);
    }
  }
  return e;
}

void RowScaler::Pixels(const Tap& t, int x0, int x1, uint32_t* out, const uint32_t* source,
                       int pitch) const {
  const uint32_t* r0 = source + static_cast<size_t>(t.i0) * static_cast<size_t>(pitch);
  const uint32_t* r1 = source + static_cast<size_t>(t.i1) * static_cast<size_t>(pitch);
  for (int x = x0; x < x1; ++x) {
    const Tap& c = cols_[static_cast<size_t>(x)];
    uint32_t p = Lerp(layout_.From(r0[c.i0]), layout_.From(r0[c.i1]), c.f);
    if (t.f != 0) p = Lerp(p, Lerp(layout_.From(r1[c.i0]), layout_.From(r1[c.i1]), c.f), t.f);
    *out++ = p;
  }
}

void RowScaler::Row(int y, int x0, int x1, uint32_t* out, const uint32_t* source, int pitch) {
  if (x0 < 0) out -= x0, x0 = 0;
  x1 = std::min(x1, Width());
  if (y < 0 || y >= Height() || x0 >= x1) return;
  const Tap& t = rows_[static_cast<size_t>(y)];
  const int n = x1 - x0;
  const bool cached = slots_[0].row == t.i0 || slots_[1].row == t.i0;
  if (!cached && 8 * n < Width()) {
    Pixels(t, x0, x1, out, source, pitch);  // a few pixels: not worth a whole row
    return;
  }
  const uint32_t* a = Expanded(t.i0, source, pitch);
  if (t.f == 0) {
    std::memcpy(out, a + x0, static_cast<size_t>(n) * sizeof(uint32_t));
    return;
  }
  const uint32_t* b = Expanded(t.i1, source, pitch);
  BlendRows(out, a + x0, b + x0, n, t.f);
}

namespace {

// The box edge of canvas position p when the canvas's `size` pixels fill `box`.
int Edge(double p, int size, int box) {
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
    if (place.x1 <= place.x0 || place.y1 <= place.y0) image = nullptr;
  }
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
    image_scaler_.Row(y - place.y0, ix0 - place.x0, ix1 - place.x0, row + ix0, image->pixels,
                      image->width);
    canvas_scaler_.Row(y, 0, ix0, row, pixels, cw);
    canvas_scaler_.Row(y, ix1, w, row + ix1, pixels, cw);
    // Over the image, the canvas wherever something else was drawn on it.
    const RowScaler::Tap& t = canvas_scaler_.RowTap(y);
    Canvas::Span over = covered[static_cast<size_t>(t.i0)];
    if (t.f != 0) {
      const Canvas::Span& next = covered[static_cast<size_t>(t.i1)];
      if (over.Empty()) over = next;
      else if (!next.Empty()) over = {std::min(over.first, next.first), std::max(over.last, next.last)};
    }
    if (over.Empty()) continue;
    auto [a, b] = canvas_scaler_.ColumnsReading(over.first, over.last);
    a = std::max(a, ix0), b = std::min(b, ix1);
    if (a < b) canvas_scaler_.Row(y, a, b, row + a, pixels, cw);
  }
}

}  // namespace platform
