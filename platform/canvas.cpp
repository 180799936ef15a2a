// The software canvas: shapes and scaled, tinted, blended image drawing into
// a 0x00RRGGBB pixel buffer. Every write is clipped to the buffer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/display.h"

namespace platform {

namespace {

// Moves each channel from dst towards src by a256/256. The difference may be negative and is
// shifted with its sign; 0 keeps dst and 256 gives src exactly. From 0 to 255 at 128: 255 * 128 >>
// 8 = 127.
inline uint32_t Mix(uint32_t dst, uint32_t src, int a256) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = static_cast<int>((dst >> shift) & 0xFF);
    int s = static_cast<int>((src >> shift) & 0xFF);
    out |= static_cast<uint32_t>(d + (((s - d) * a256) >> 8)) << shift;
  }
  return out;
}

// Multiplies channel by channel, with 255 standing for 1.0 and the added 127 rounding to nearest:
// 200 tinted by 128 gives 25727 / 255 = 100. White changes nothing, so it takes the short way;
// both ways clear the top byte.
inline uint32_t Tint(uint32_t src, uint32_t colour) {
  if (colour == 0xFFFFFF) return src & 0xFFFFFF;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t s = (src >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
    out |= ((s * c + 127) / 255) << shift;
  }
  return out;
}

// Keeps huge or odd coordinates in a range that converts to int safely.
inline double Clamp(double v) { return std::clamp(v, -1.0e7, 1.0e7); }

}  // namespace

// Clears to black and marks every row dirty. The remembered stretch is dropped because its clipped
// rectangle and the covered rows belong to the old size; with valid false the next plain image is
// drawn in full.
void Canvas::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixels_.assign(static_cast<size_t>(width_) * height_, 0u);
  ++revision_;
  dirty_x0_ = dirty_y0_ = 0;
  dirty_x1_ = width_, dirty_y1_ = height_;
  dirty_rows_.assign(static_cast<size_t>(height_), 1);
  dirty_image_rows_.clear();
  covered_.assign(static_cast<size_t>(height_), Span{});
  stretch_.valid = false;
  ++stretched_.serial;
}

// Records that a rectangle was drawn: clips it, flags its rows and grows the dirty box. Anything
// but a plain image is also noted in covered_ where it overlaps the last stretched image, which is
// how Blit knows to restore those rows.
void Canvas::Touch(int x0, int y0, int x1, int y1, bool image) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  if (x0 >= x1 || y0 >= y1) return;
  std::fill(dirty_rows_.begin() + y0, dirty_rows_.begin() + y1, uint8_t{1});
  if (!image) {
    if (stretch_.valid && x0 < stretch_.x1 && stretch_.x0 < x1) {
      // Drawn over: the next stretch draws these rows whatever their source.
      const int first = std::max(x0, stretch_.x0), last = std::min(x1, stretch_.x1);
      for (int y = std::max(y0, stretch_.y0), end = std::min(y1, stretch_.y1); y < end; ++y) {
        Span& c = covered_[static_cast<size_t>(y)];
        // One span per row, so separate marks are joined with the gap between them: 10..20 and
        // 50..60 become 10..60. A span may cover too much but not too little.
        c = c.Empty() ? Span{first, last} : Span{std::min(c.first, first), std::max(c.last, last)};
      }
    }
  }
  // An empty box is replaced, not joined: a union with the cleared 0,0,0,0 would pull the box out
  // to the top left corner.
  if (dirty_x0_ >= dirty_x1_ || dirty_y0_ >= dirty_y1_) {
    dirty_x0_ = x0, dirty_y0_ = y0, dirty_x1_ = x1, dirty_y1_ = y1;
    return;
  }
  dirty_x0_ = std::min(dirty_x0_, x0), dirty_y0_ = std::min(dirty_y0_, y0);
  dirty_x1_ = std::max(dirty_x1_, x1), dirty_y1_ = std::max(dirty_y1_, y1);
}

Canvas::Box Canvas::TakeDirty() {
  Box b;
  if (dirty_x0_ < dirty_x1_ && dirty_y0_ < dirty_y1_)
    b = {dirty_x0_, dirty_y0_, dirty_x1_ - dirty_x0_, dirty_y1_ - dirty_y0_};
  // Only the damage is reset. The covered spans and the remembered stretch stay, since they
  // describe what the pixels hold, not what has been reported.
  dirty_x0_ = dirty_y0_ = dirty_x1_ = dirty_y1_ = 0;
  std::fill(dirty_rows_.begin(), dirty_rows_.end(), uint8_t{0});
  std::fill(dirty_image_rows_.begin(), dirty_image_rows_.end(), uint8_t{0});
  return b;
}

void Canvas::TakeDamage(Damage& out) {
  // The row flags must be copied before TakeDirty, which clears them.
  out.rows = dirty_rows_;
  out.image_rows = dirty_image_rows_;
  out.box = TakeDirty();
}

const Canvas::Stretched* Canvas::LastStretched() const {
  return stretch_.valid ? &stretched_ : nullptr;
}

uint32_t Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::SetColour(int r, int g, int b) {
  colour_ = (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
            (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) |
            static_cast<uint32_t>(std::clamp(b, 0, 255));
}

void Canvas::SetColour(uint32_t rgb) { colour_ = rgb & 0xFFFFFF; }

void Canvas::SetAlpha(float a) {
  // std::clamp lets NaN through, and rounding NaN to an integer alpha later would have no defined
  // result.
  if (std::isnan(a)) a = 0.0f;
  alpha_ = std::clamp(a, 0.0f, 1.0f);
}

void Canvas::SetScale(float sx, float sy) {
  // A scale of 0 gives an empty destination, which Blit refuses, so infinite and NaN factors draw
  // nothing.
  scale_x_ = std::isfinite(sx) ? sx : 0.0f;
  scale_y_ = std::isfinite(sy) ? sy : 0.0f;
}

// Writes one clipped pixel without recording damage; Plot and Line call Touch themselves.
void Canvas::Put(int x, int y, uint32_t rgb, int a256) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || a256 <= 0) return;
  uint32_t& d = pixels_[static_cast<size_t>(y) * width_ + x];
  d = a256 >= 256 ? rgb : Mix(d, rgb, a256);
}

// Turns the opacity into the 0..256 weight that Mix takes, 0.5 giving 128. The alpha setting
// counts only in Alpha mode; otherwise shapes are opaque.
static int ShapeAlpha(Blend blend, float alpha) {
  return blend == Blend::Alpha ? static_cast<int>(std::lround(alpha * 256.0f)) : 256;
}

void Canvas::Plot(int x, int y) {
  Put(x, y, colour_, ShapeAlpha(blend_, alpha_));
  if (x >= 0 && y >= 0 && x < width_ && y < height_) Touch(x, y, x + 1, y + 1);
  ++revision_;
}

// Liang-Barsky: clips the segment to the box; false when nothing is left.
static bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double w, double h) {
  // The segment is start + t * (dx, dy), with t from 0 to 1, and each box edge narrows that range.
  // A negative p means entering through the edge, so t0 rises; a positive p means leaving, so t1
  // falls. From x = -50 to 50, the left edge gives -50 / -100 = 0.5, and the new start is x = 0.
  double t0 = 0.0, t1 = 1.0, dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1, w - x1, y1, h - y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: no t crosses it, so the segment is either wholly outside it or not
    // limited by it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
    } else {
      double t = q[i] / p[i];
      if (p[i] < 0.0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  // The far end comes first because both ends are measured from the original x1, y1, which the
  // next line overwrites.
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = x1 + t0 * dx, y1 = y1 + t0 * dy;
  return true;
}

// Both end points included.
void Canvas::Line(int x1, int y1, int x2, int y2) {
  int a = ShapeAlpha(blend_, alpha_);
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width_ && y < height_; };
  // Clipping before stepping bounds the loop by the canvas size, however far away the end points
  // are. The box goes to width - 1 and height - 1 because end points are themselves drawn.
  if (!inside(x1, y1) || !inside(x2, y2)) {
    double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    if (!ClipSegment(fx1, fy1, fx2, fy2, width_ - 1, height_ - 1)) return;
    x1 = static_cast<int>(std::lround(fx1)), y1 = static_cast<int>(std::lround(fy1));
    x2 = static_cast<int>(std::lround(fx2)), y2 = static_cast<int>(std::lround(fy2));
  }
  Touch(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // Bresenham's method for all directions: dy is kept negative and err tells which axis is due a
  // step. From (0,0) to (4,2), err starts at 2 and the pixels are (0,0), (1,1), (2,1), (3,2),
  // (4,2).
  int err = dx + dy;
  for (;;) {
    Put(x1, y1, colour_, a);
    if (x1 == x2 && y1 == y2) break;
    // Taken once before both tests, so that the x step's change to err does not affect the y
    // decision; both steps together make a diagonal move.
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
  ++revision_;
}

void Canvas::FillRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  long x0 = std::max<long>(x, 0), y0 = std::max<long>(y, 0);
  long x1 = std::min<long>(static_cast<long>(x) + w, width_);
  long y1 = std::min<long>(static_cast<long>(y) + h, height_);
  int a = ShapeAlpha(blend_, alpha_);
  if (a <= 0 || x0 >= x1 || y0 >= y1) return;
  Touch(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
  for (long yy = y0; yy < y1; ++yy) {
    uint32_t* row = &pixels_[static_cast<size_t>(yy) * width_];
    for (long xx = x0; xx < x1; ++xx) row[xx] = a >= 256 ? colour_ : Mix(row[xx], colour_, a);
  }
  ++revision_;
}

void Canvas::DrawImage(const Image& img, int x, int y) {
  Blit(img, 0, 0, img.Width(), img.Height(), x, y,
       static_cast<double>(img.Width()) * scale_x_, static_cast<double>(img.Height()) * scale_y_);
}

void Canvas::DrawImageStretched(const Image& img, int x, int y, int w, int h) {
  Blit(img, 0, 0, img.Width(), img.Height(), x, y, static_cast<double>(w) * scale_x_,
       static_cast<double>(h) * scale_y_);
}

void Canvas::DrawFrame(const Image& strip, int frame, int x, int y) {
  DrawFrameStretched(strip, frame, x, y, strip.FrameWidth(), strip.FrameHeight());
}

void Canvas::DrawFrameStretched(const Image& strip, int frame, int x, int y, int w, int h) {
  if (frame < 0 || frame >= strip.FrameCount()) return;
  // Frames are numbered along each row, then down: with 4 per row, frame 5 is column 1 of row 1.
  int per_row = strip.Width() / strip.FrameWidth();
  int sx = (frame % per_row) * strip.FrameWidth();
  int sy = (frame / per_row) * strip.FrameHeight();
  Blit(strip, sx, sy, strip.FrameWidth(), strip.FrameHeight(), x, y,
       static_cast<double>(w) * scale_x_, static_cast<double>(h) * scale_y_);
}

// Draws source rectangle (sx, sy, sw, sh) of img into the destination
// rectangle (dx, dy, dw, dh); destination pixel centres are mapped back into
// the source. Nearest or bilinear by the image's filter.
void Canvas::Blit(const Image& img, int sx, int sy, int sw, int sh, double dx, double dy,
                  double dw, double dh) {
  // Written as !(dw > 0.0) so that NaN is refused along with zero and negative sizes.
  if (sw <= 0 || sh <= 0 || !(dw > 0.0) || !(dh > 0.0)) return;
  dx = Clamp(dx), dy = Clamp(dy), dw = Clamp(dw), dh = Clamp(dh);
  int x0 = static_cast<int>(std::floor(dx)), y0 = static_cast<int>(std::floor(dy));
  // Both edges are floored and the far one is excluded: an image at 10 that is 5.5 wide fills
  // columns 10 to 14.
  int x1 = static_cast<int>(std::floor(dx + dw)), y1 = static_cast<int>(std::floor(dy + dh));
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  if (x0 >= x1 || y0 >= y1) return;

  const int global = blend_ == Blend::Alpha ? static_cast<int>(std::lround(alpha_ * 256.0f)) : 256;
  if (global <= 0) return;
  const bool own_alpha = img.HasAlpha();
  const uint32_t* src = img.Pixels();
  const int pitch = img.Pitch();
  // Source pixels per destination pixel, taken before clipping so that cutting off an edge does
  // not shift the picture.
  const double ux = sw / dw, uy = sh / dh;

  // A plain draw overwrites the destination whatever was there, so its result depends on the
  // source alone. Only then can unchanged rows be skipped; a blended draw must be repeated in
  // full.
  const bool plain = !own_alpha && global >= 256 && colour_ == 0xFFFFFF;
  // An opaque image drawn as it is where the same image was drawn last time:
  // only the rows whose source changed, or that something was drawn over
  // since, are drawn again (a picture that stands still costs a compare per row).
  std::vector<uint8_t>& fresh = stretch_.changed;
  // One flag per source row, 1 meaning it must be drawn. Starting at 1 means that draws which are
  // not plain, or have a new geometry, skip nothing. The vector is a member so its memory is
  // reused.
  fresh.assign(static_cast<size_t>(sh), 1);
  bool same = false;
  if (plain) {
    same = stretch_.valid && stretch_.sx == sx && stretch_.sy == sy && stretch_.sw == sw &&
           stretch_.sh == sh && stretch_.dx == dx && stretch_.dy == dy && stretch_.dw == dw &&
           stretch_.dh == dh && stretch_.filter == img.GetFilter();
    // The source rows are kept as a copy, since the caller may change its image between draws.
    // When `same` holds the size is unchanged, so resize leaves the earlier rows in place for the
    // compare.
    stretch_.pixels.resize(static_cast<size_t>(sw) * sh);
    for (int v = 0; v < sh; ++v) {
      const uint32_t* row = src + static_cast<size_t>(sy + v) * pitch + sx;
      uint32_t* kept = &stretch_.pixels[static_cast<size_t>(v) * sw];
      const size_t bytes = static_cast<size_t>(sw) * sizeof(uint32_t);
      if (same && std::memcmp(row, kept, bytes) == 0) {
        fresh[v] = 0;
      } else {
        std::memcpy(kept, row, bytes);
      }
    }
  }
  auto put = [&](uint32_t* d, uint32_t s) {
    int a = global;
    // Joins the image's own alpha with the global one, rounded: 128 at full opacity gives (256 *
    // 128 + 127) / 255 = 129, and 255 gives exactly 256, the opaque case.
    if (own_alpha) a = (a * static_cast<int>(s >> 24) + 127) / 255;
    if (a <= 0) return;
    uint32_t c = Tint(s, colour_);
    *d = a >= 256 ? c : Mix(*d, c, a);
  };
  // Starts inside out, so if every row is skipped the range stays empty and Touch ignores it.
  int drawn_y0 = y1, drawn_y1 = y0;  // the rows written

  if (img.GetFilter() == Filter::Nearest) {
    std::vector<int> cols(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
      // The centre of each destination pixel is mapped back. For 4 pixels enlarged to 8, ux is 0.5
      // and x = 3 gives 3.5 * 0.5 = 1.75, so column 1.
      int u = static_cast<int>(std::floor((x + 0.5 - dx) * ux));
      cols[x - x0] = sx + std::clamp(u, 0, sw - 1);
    }
    int last_v = -1;
    const uint32_t* last_row = nullptr;
    for (int y = y0; y < y1; ++y) {
      int v = std::clamp(static_cast<int>(std::floor((y + 0.5 - dy) * uy)), 0, sh - 1);
      // A row is left alone only if its source row is unchanged and nothing was drawn over it
      // since the last stretch.
      if (!fresh[v] && !(same && !covered_[static_cast<size_t>(y)].Empty())) continue;
      drawn_y0 = std::min(drawn_y0, y), drawn_y1 = y + 1;
      const uint32_t* srow = src + static_cast<size_t>(sy + v) * pitch;
      uint32_t* drow = &pixels_[static_cast<size_t>(y) * width_];
      if (plain) {
        // An enlarged picture repeats rows: each source row is spread once.
        if (v == last_v)
          std::memcpy(drow + x0, last_row + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
        else
          for (int x = x0; x < x1; ++x) drow[x] = srow[cols[x - x0]] & 0xFFFFFF;
        last_v = v;
        // Points into the canvas, at a row already converted in this call, so repeats are one
        // memcpy.
        last_row = drow;
      } else if (own_alpha && global >= 256 && colour_ == 0xFFFFFF) {
        // Icons and thumbnails as they are: opaque pixels copied, clear ones skipped.
        for (int x = x0; x < x1; ++x) {
          const uint32_t s = srow[cols[x - x0]];
          const uint32_t a = s >> 24;
          if (a == 0xFF) drow[x] = s & 0xFFFFFF;
          else if (a != 0) put(&drow[x], s);
        }
      } else {
        for (int x = x0; x < x1; ++x) put(&drow[x], srow[cols[x - x0]]);
      }
    }
  } else if (plain && dx == std::floor(dx) && dy == std::floor(dy) && dw == std::floor(dw) &&
             dh == std::floor(dh)) {
    // Smooth to whole pixels: each source row is filtered across once and
    // the canvas rows blend the two they lie between.
    const int idx = static_cast<int>(dx), idy = static_cast<int>(dy);
    const int idw = static_cast<int>(dw), idh = static_cast<int>(dh);
    if (!smooth_.Is(sw, sh, idw, idh, true)) smooth_.Configure(sw, sh, idw, idh, true);
    smooth_.NewFrame();
    const uint32_t* from = src + static_cast<size_t>(sy) * pitch + sx;
    for (int y = y0; y < y1; ++y) {
      // The scaler counts rows from the destination's top, which may lie above the canvas: with
      // idy = -10, canvas row 0 is its row 10.
      const RowScaler::Tap& t = smooth_.RowTap(y - idy);
      // Two source rows feed each canvas row, so a change in either one forces it to be drawn.
      if (!fresh[t.i0] && !fresh[t.i1] && !(same && !covered_[static_cast<size_t>(y)].Empty()))
        continue;
      drawn_y0 = std::min(drawn_y0, y), drawn_y1 = y + 1;
      smooth_.Row(y - idy, x0 - idx, x1 - idx, &pixels_[static_cast<size_t>(y) * width_ + x0],
                  from, pitch);
    }
  } else {
    // Bilinear in fixed point: weights 0..256 per column and row.
    struct Tap {
      int i0, i1, f;
    };
    auto tap = [](double t, int n) {
      // Clamping repeats the edge pixels beyond the borders, and as t is then not negative the
      // cast rounds down. t = 1.75 gives i0 = 1, i1 = 2 and f = 192; on the last pixel i1 equals
      // i0.
      t = std::clamp(t, 0.0, static_cast<double>(n - 1));
      int i0 = static_cast<int>(t);
      return Tap{i0, std::min(i0 + 1, n - 1), static_cast<int>((t - i0) * 256.0)};
    };
    std::vector<Tap> cols(static_cast<size_t>(x1 - x0));
    // The final -0.5 is there because source pixel centres lie at halves. Enlarging 4 to 8, x = 3
    // gives 1.25: pixel 1 with a weight of 64 for pixel 2.
    for (int x = x0; x < x1; ++x) cols[x - x0] = tap((x + 0.5 - dx) * ux - 0.5, sw);
    for (int y = y0; y < y1; ++y) {
      Tap ty = tap((y + 0.5 - dy) * uy - 0.5, sh);
      if (!fresh[ty.i0] && !fresh[ty.i1] && !(same && !covered_[static_cast<size_t>(y)].Empty()))
        continue;
      drawn_y0 = std::min(drawn_y0, y), drawn_y1 = y + 1;
      const uint32_t* r0 = src + static_cast<size_t>(sy + ty.i0) * pitch + sx;
      const uint32_t* r1 = src + static_cast<size_t>(sy + ty.i1) * pitch + sx;
      uint32_t* drow = &pixels_[static_cast<size_t>(y) * width_];
      for (int x = x0; x < x1; ++x) {
        const Tap& tx = cols[x - x0];
        uint32_t s = Lerp(Lerp(r0[tx.i0], r0[tx.i1], tx.f), Lerp(r1[tx.i0], r1[tx.i1], tx.f), ty.f);
        if (!own_alpha) s |= 0xFF000000u;
        if (plain) drow[x] = s & 0xFFFFFF;
        else put(&drow[x], s);
      }
    }
  }
  // A plain image is passed as `image` so that it does not count as something drawn over itself;
  // other images do.
  Touch(x0, drawn_y0, x1, drawn_y1, plain);
  if (plain) {
    if (same) {
      // Flags are added, not replaced, so changes from several draws add up until the damage is
      // taken. The list already has sh entries, because `same` means an earlier plain draw sized
      // it.
      for (int v = 0; v < sh; ++v) dirty_image_rows_[static_cast<size_t>(v)] |= fresh[v];
    } else {
      dirty_image_rows_.assign(static_cast<size_t>(sh), 1);
      // The serial changes with a new placement, not with new pixels, which the row flags report.
      ++stretched_.serial;
    }
    stretch_.valid = true;
    stretch_.sx = sx, stretch_.sy = sy, stretch_.sw = sw, stretch_.sh = sh;
    stretch_.dx = dx, stretch_.dy = dy, stretch_.dw = dw, stretch_.dh = dh;
    stretch_.filter = img.GetFilter();
    stretch_.x0 = x0, stretch_.y0 = y0, stretch_.x1 = x1, stretch_.y1 = y1;
    // Every covered row has just been restored, so the whole rectangle shows the image again and
    // covering starts afresh.
    std::fill(covered_.begin(), covered_.end(), Span{});
    // Refers to the kept copy, not the caller's image, and is set on every plain draw because
    // resizing the copy may move it.
    stretched_.pixels = stretch_.pixels.data();
    stretched_.width = sw, stretched_.height = sh;
    stretched_.x = dx, stretched_.y = dy, stretched_.w = dw, stretched_.h = dh;
    stretched_.filter = img.GetFilter();
  }
  ++revision_;
}

}  // namespace platform
