/*
 * Resizes a picture one output row at a time, either taking the nearest pixel or blending
 * neighbours in both directions. Configure works out for each output column and row which source
 * pixels it reads and with what weight; Row then has Expanded stretch the needed source rows to
 * full width and blends two of them. Stretched rows are kept in two slots, so that neighbouring
 * output rows can share them. The slots are known by source row number alone, so NewFrame has to
 * be called when the source pixels change.
 */
#include "platform/scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The AVX2 functions carry their own target attribute, so the rest still builds for the baseline
// processor and HasAvx2 chooses at run time.
#define SCALER_AVX2 1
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
      // Going from 4 pixels to 2, den is 4 and the centres are 4 and 12, so pixels 1 and 3 are
      // taken.
      t.i0 = t.i1 = static_cast<int>(std::min<int64_t>(centre / den, in - 1));
      continue;
    }
    // Going from 2 pixels to 4, den is 8 and at runs -2, 2, 6, 10: pixel 0 alone, then pixels 0
    // and 1 with weights 64 and 192, then pixel 1 alone.
    const int64_t at = centre - out;  // half a source pixel back, in units of 1 / den
    if (at <= 0) continue;            // left of the first centre: that pixel alone
    // The weight rounded to 256ths; a weight of a whole pixel moves on one.
    int64_t i = at / den;
    int64_t f = ((at % den) * 512 + den) / (2 * den);
    // A remainder just short of a whole pixel rounds up to 256; carrying it keeps f within 0..255.
    if (f == 256) ++i, f = 0;
    // The last pixel has no right neighbour, so it is used alone and i1 stays inside the row.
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

#ifdef SCALER_AVX2
// Eight pixels at a time where the processor has AVX2; each returns how many
// pixels it did, the rest is left to the plain code.
bool HasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// The largest sum, 255 * 256 + 128 = 65408, still fits 16 unsigned bits. Unpacking and packing
// both work within each 128-bit half, so the pixels return to their own places.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i p, __m256i q, __m256i h_lo,
                                                      __m256i h_hi) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
  const __m256i half = _mm256_set1_epi16(0x80);
  __m256i lo = _mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_sub_epi16(full, h_lo)),
      _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), h_lo));
  __m256i hi = _mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_sub_epi16(full, h_hi)),
      _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), h_hi));
  lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 8);
  hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8);
  return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) int BlendRowsAvx2(uint32_t* out, const uint32_t* a,
                                                  const uint32_t* b, int n, int f) {
  const __m256i h = _mm256_set1_epi16(static_cast<int16_t>(f));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Blend8(pa, pb, h, h));
  }
  return i;
}

// The pixel pairs of eight columns gathered, their weights (four each) in
// the order the byte unpacking takes them.
__attribute__((target("avx2"))) int SpreadRowAvx2(uint32_t* e, const uint32_t* line,
                                                  const RowScaler::Tap* t,
                                                  const uint16_t* weights, int w) {
  int x = 0;
  for (; x + 8 <= w; x += 8, t += 8, weights += 32) {
    auto at = [&](int i) { return static_cast<int>(line[i]); };
    const __m256i p = _mm256_setr_epi32(at(t[0].i0), at(t[1].i0), at(t[2].i0), at(t[3].i0),
                                        at(t[4].i0), at(t[5].i0), at(t[6].i0), at(t[7].i0));
    const __m256i q = _mm256_setr_epi32(at(t[0].i1), at(t[1].i1), at(t[2].i1), at(t[3].i1),
                                        at(t[4].i1), at(t[5].i1), at(t[6].i1), at(t[7].i1));
    const __m256i w03 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
    const __m256i w47 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16));
    // Unpacking the low bytes takes pixels 0, 1, 4 and 5, and the high bytes 2, 3, 6 and 7. The
    // weights are loaded as 0-3 and 4-7, so their halves are regrouped to match.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(e + x),
                        Blend8(p, q, _mm256_permute2x128_si256(w03, w47, 0x20),
                               _mm256_permute2x128_si256(w03, w47, 0x31)));
  }
  return x;
}
#endif

#if defined(__SSE2__)
// Four pixels of p blended towards q byte by byte, in 256ths: h_lo holds
// the weights of the first two pixels, h_hi of the last two, once per byte.
inline __m128i Blend4(__m128i p, __m128i q, __m128i h_lo, __m128i h_hi) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i half = _mm_set1_epi16(0x80);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_sub_epi16(full, h_lo)),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), h_lo));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_sub_epi16(full, h_hi)),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), h_hi));
  // Adding half before the shift rounds to nearest: 100 and 200 with weight 64 give 19200 + 12800
  // + 128, shifted down to 125.
  lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
  return _mm_packus_epi16(lo, hi);
}
#endif

// out = a blended f 256ths of the way to b, byte by byte, n pixels.
void BlendRows(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int f) {
  int i = 0;
#ifdef SCALER_AVX2
  // Each stage goes on where the one before stopped: with AVX2 and SSE2, 15 pixels are done as 8,
  // then 4, then 3 singly.
  if (HasAvx2()) i = BlendRowsAvx2(out, a, b, n, f);
#endif
#if defined(__SSE2__)
  const __m128i h = _mm_set1_epi16(static_cast<int16_t>(f));
  for (; i + 4 <= n; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Blend4(pa, pb, h, h));
  }
#endif
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], f);
}

}  // namespace

void RowScaler::Configure(int sw, int sh, int w, int h, bool smooth, PixelLayout layout) {
  // Taps divides by the output size and clamps to the last source pixel, so neither may be 0.
  sw = std::max(sw, 1), sh = std::max(sh, 1), w = std::max(w, 1), h = std::max(h, 1);
  sw_ = sw, sh_ = sh;
  smooth_ = smooth;
  layout_ = layout;
  cols_ = Taps(w, sw, smooth);
  rows_ = Taps(h, sh, smooth);
  line_.assign(static_cast<size_t>(sw), 0u);
  weights_.clear();
  if (smooth)
    for (const Tap& t : cols_) weights_.insert(weights_.end(), 4, static_cast<uint16_t>(t.f));
  // Row -1 matches no source row, so nothing stretched for the old sizes is used again.
  for (Slot& s : slots_) s.row = -1, s.pixels.assign(static_cast<size_t>(w), 0u);
}

bool RowScaler::Is(int sw, int sh, int w, int h, bool smooth, PixelLayout layout) const {
  return sw == sw_ && sh == sh_ && w == Width() && h == Height() && smooth == smooth_ &&
         layout == layout_;
}

// Gives the half-open range of output positions that read any source pixel in lo..hi-1. With 2
// pixels stretched to 4, source pixel 1 alone gives {1, 4}. A right neighbour of weight 0 does not
// count as read.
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
      // Marking a found row as newest makes the next miss overwrite the other slot. Row relies on
      // this: it still holds the pointer to its first row while it asks for the second.
      newest_ = i;
      return slots_[static_cast<size_t>(i)].pixels.data();
    }
  newest_ ^= 1;
  Slot& slot = slots_[static_cast<size_t>(newest_)];
  slot.row = v;
  const uint32_t* s = source + static_cast<size_t>(v) * static_cast<size_t>(pitch);
  uint32_t* line = line_.data();
  // The whole row is converted once up front, so wide enlargements do not convert the same source
  // pixel again for each column.
  for (int u = 0; u < sw_; ++u) line[u] = layout_.From(s[u]);
  uint32_t* e = slot.pixels.data();
  const int w = Width();
  if (!smooth_) {
    for (int x = 0; x < w; ++x) e[x] = line[cols_[static_cast<size_t>(x)].i0];
  } else {
    int x = 0;
#ifdef SCALER_AVX2
    if (HasAvx2()) x = SpreadRowAvx2(e, line, cols_.data(), weights_.data(), w);
#endif
#if defined(__SSE2__)
    // Four at a time: the pixel pairs gathered, the weights ready-made.
    const Tap* t = cols_.data() + x;
    const uint16_t* weights = weights_.data() + 4 * static_cast<size_t>(x);
    for (; x + 4 <= w; x += 4, t += 4, weights += 16) {
      auto at = [&](int i) { return static_cast<int>(line[i]); };
      // _mm_set_epi32 takes the highest element first, hence the reversed order that puts column x
      // lowest.
      const __m128i p = _mm_set_epi32(at(t[3].i0), at(t[2].i0), at(t[1].i0), at(t[0].i0));
      const __m128i q = _mm_set_epi32(at(t[3].i1), at(t[2].i1), at(t[1].i1), at(t[0].i1));
      const __m128i h01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
      const __m128i h23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(e + x), Blend4(p, q, h01, h23));
    }
#endif
    for (; x < w; ++x) {
      const Tap& c = cols_[static_cast<size_t>(x)];
      e[x] = Lerp(line[c.i0], line[c.i1], c.f);
    }
  }
  return e;
}

// Computes the span straight from the source and leaves the slots alone. It blends across first
// and then down, the same order as the cached route.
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
  // The output pointer moves along with the clipping: from x0 = -3, column 0 lands in out[3] and
  // the three entries before it are not written.
  if (x0 < 0) out -= x0, x0 = 0;
  x1 = std::min(x1, Width());
  if (y < 0 || y >= Height() || x0 >= x1) return;
  const Tap& t = rows_[static_cast<size_t>(y)];
  const int n = x1 - x0;
  // When the first row is already stretched, even a short span goes through the slots. Otherwise
  // spans under an eighth of the width, such as fewer than 100 of 800, are computed directly.
  const bool cached = slots_[0].row == t.i0 || slots_[1].row == t.i0;
  if (!cached && 8 * n < Width()) {
    Pixels(t, x0, x1, out, source, pitch);  // a few pixels: not worth a whole row
    return;
  }
  const uint32_t* a = Expanded(t.i0, source, pitch);
  // With no weight on the second row it is neither read nor stretched, so it pushes nothing out of
  // the slots.
  if (t.f == 0) {
    std::memcpy(out, a + x0, static_cast<size_t>(n) * sizeof(uint32_t));
    return;
  }
  const uint32_t* b = Expanded(t.i1, source, pitch);
  BlendRows(out, a + x0, b + x0, n, t.f);
}

}  // namespace platform
