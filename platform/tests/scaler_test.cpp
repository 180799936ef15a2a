// The row scaler and the scaled view of a canvas (what full screen shows
// without a graphics processor), in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/canvas_view.h"
#include "platform/display.h"
#include "platform/scaler.h"

namespace {

using platform::Canvas;
using platform::CanvasView;
using platform::Filter;
using platform::PixelLayout;
using platform::RowScaler;

std::vector<uint32_t> Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t& p : px) p = rng();  // top bytes set too: they must not show
  return px;
}

// Nearest pixel: the source pixel under the centre of box pixel (x, y).
int NearestOf(int x, int box, int source) {
  return static_cast<int>(std::floor((x + 0.5) * source / box));
}

// Bilinear in real numbers, one channel (shift) of the 0x00RRGGBB source.
double BilinearOf(const std::vector<uint32_t>& src, int sw, int sh, int x, int y, int w, int h,
                  int shift) {
  auto at = [](double p, int n, int& i0, int& i1) {
    p = std::clamp(p, 0.0, static_cast<double>(n - 1));
    i0 = static_cast<int>(p);
    i1 = std::min(i0 + 1, n - 1);
    return p - i0;
  };
  int u0, u1, v0, v1;
  const double fx = at((x + 0.5) * sw / w - 0.5, sw, u0, u1);
  const double fy = at((y + 0.5) * sh / h - 0.5, sh, v0, v1);
  auto c = [&](int u, int v) {
    return static_cast<double>((src[static_cast<size_t>(v) * sw + u] >> shift) & 0xFF);
  };
  return (c(u0, v0) * (1 - fx) + c(u1, v0) * fx) * (1 - fy) +
         (c(u0, v1) * (1 - fx) + c(u1, v1) * fx) * fy;
}

struct Geometry {
  int sw, sh, w, h;
};
// Whole multiples, the picture on an 800 x 600 and a 1280 x 1024 screen,
// a canvas made smaller, odd sizes.
constexpr Geometry kGeometries[] = {
    {160, 248, 320, 496}, {160, 248, 799, 599}, {160, 248, 1279, 959},
    {1024, 768, 800, 600}, {7, 3, 10, 11},       {5, 4, 5, 4},
};

TEST(PlatformScaler, NearestTakesThePixelUnderEachCentreInTheSurfaceLayout) {
  const PixelLayout layouts[] = {{}, {0, 8, 16, 0xFF000000u}};  // 0x00RRGGBB, 0xFFBBGGRR
  for (const Geometry& g : kGeometries) {
    for (const PixelLayout& layout : layouts) {
      SCOPED_TRACE(testing::Message() << g.sw << "x" << g.sh << " -> " << g.w << "x" << g.h
                                      << " red at " << layout.red);
      const auto src = Noise(g.sw, g.sh, 1);
      RowScaler s;
      s.Configure(g.sw, g.sh, g.w, g.h, false, layout);
      std::vector<uint32_t> out(static_cast<size_t>(g.w) * g.h, 0xDEADBEEF);
      s.NewFrame();
      for (int y = 0; y < g.h; ++y) s.Row(y, 0, g.w, &out[static_cast<size_t>(y) * g.w], src.data(), g.sw);
      int wrong = 0;
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
          const uint32_t want =
              layout.From(src[static_cast<size_t>(NearestOf(y, g.h, g.sh)) * g.sw + NearestOf(x, g.w, g.sw)]);
          if (out[static_cast<size_t>(y) * g.w + x] != want && wrong++ < 3)
            ADD_FAILURE() << "at " << x << "," << y;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(PlatformScaler, SmoothIsBilinearWithinRounding) {
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(testing::Message() << g.sw << "x" << g.sh << " -> " << g.w << "x" << g.h);
    const auto src = Noise(g.sw, g.sh, 2);
    RowScaler s;
    s.Configure(g.sw, g.sh, g.w, g.h, true);
    std::vector<uint32_t> out(static_cast<size_t>(g.w) * g.h);
    s.NewFrame();
    for (int y = 0; y < g.h; ++y) s.Row(y, 0, g.w, &out[static_cast<size_t>(y) * g.w], src.data(), g.sw);
    double worst = 0;
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        const uint32_t p = out[static_cast<size_t>(y) * g.w + x];
        ASSERT_EQ(p >> 24, 0u);
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(((p >> shift) & 0xFF) -
                                           BilinearOf(src, g.sw, g.sh, x, y, g.w, g.h, shift)));
      }
    EXPECT_LE(worst, 2.0);
  }
}

// A few pixels of a row are worked out one by one, a long piece from the
// expanded row: both give the same, and so do rows read in any order.
TEST(PlatformScaler, PiecesAndWholeRowsAgree) {
  for (bool smooth : {false, true}) {
    const Geometry g{160, 248, 1279, 959};
    const auto src = Noise(g.sw, g.sh, 3);
    RowScaler s;
    s.Configure(g.sw, g.sh, g.w, g.h, smooth, {0, 8, 16, 0xFF000000u});
    std::vector<uint32_t> whole(static_cast<size_t>(g.w)), piece(static_cast<size_t>(g.w));
    std::mt19937 rng(4);
    for (int i = 0; i < 200; ++i) {
      const int y = static_cast<int>(rng() % g.h);
      const int x0 = static_cast<int>(rng() % g.w), x1 = x0 + 1 + static_cast<int>(rng() % 40);
      s.NewFrame();
      s.Row(y, x0, x1, piece.data(), src.data(), g.sw);
      s.Row(y, 0, g.w, whole.data(), src.data(), g.sw);
      for (int x = x0; x < std::min(x1, g.w); ++x)
        ASSERT_EQ(piece[static_cast<size_t>(x - x0)], whole[static_cast<size_t>(x)])
            << (smooth ? "smooth" : "nearest") << " row " << y << " column " << x;
    }
  }
}

TEST(PlatformScaler, RowsReadingASourceRowAreExactlyThoseThatShowIt) {
  for (bool smooth : {false, true})
    for (const Geometry& g : kGeometries) {
      RowScaler s;
      s.Configure(g.sw, g.sh, g.w, g.h, smooth);
      for (int v0 = 0; v0 < g.sh; v0 += std::max(1, g.sh / 17))
        for (int v1 : {v0 + 1, v0 + 3}) {
          auto [first, last] = s.RowsReading(v0, v1);
          for (int y = 0; y < g.h; ++y) {
            const RowScaler::Tap& t = s.RowTap(y);
            const bool reads = (t.i0 >= v0 && t.i0 < v1) || (t.f > 0 && t.i1 >= v0 && t.i1 < v1);
            ASSERT_EQ(reads, y >= first && y < last) << g.sh << "->" << g.h << " rows " << v0
                                                      << "-" << v1 << " box row " << y;
          }
        }
    }
}

// ---- the scaled canvas -----------------------------------------------------

// A canvas of cw x ch with a pw x ph picture drawn stretched to (0, 0, sw, sh).
struct Scene {
  Canvas canvas;
  std::unique_ptr<platform::Image> picture;
  int sw, sh;
  Scene(int cw, int ch, int pw, int ph, int sw_, int sh_, Filter filter) : sw(sw_), sh(sh_) {
    canvas.Resize(cw, ch);
    canvas.SetColour(0x203040);
    canvas.FillRect(0, 0, cw, ch);
    picture = platform::MakeImage(pw, ph, filter);
    Paint(5);
  }
  void Paint(unsigned seed) {
    const auto px = Noise(picture->Width(), picture->Height(), seed);
    std::copy(px.begin(), px.end(), picture->Lock());
    picture->Unlock();
    Draw();
  }
  void Draw() {
    canvas.SetColour(0xFFFFFF);
    canvas.DrawImageStretched(*picture, 0, 0, sw, sh);
  }
  uint32_t Source(int u, int v) const { return picture->At(u, v) & 0xFFFFFF; }
};

std::vector<uint32_t> ShowWhole(Canvas& canvas, int w, int h) {
  CanvasView view;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  std::vector<uint8_t> made;
  view.Show(canvas, w, h, out.data(), w, {}, true, made);
  return out;
}

// The picture keeps its nearest-pixel geometry on the screen: drawn at
// (0, 0) one pixel short of the canvas's size, it covers the screen box one
// pixel short of the box (800 x 600 gives 799 x 599), each screen pixel the
// picture pixel under its centre; whole and fractional scales alike. With
// the smooth filter it is bilinear over the same rectangle.
TEST(PlatformCanvasView, ThePictureHasItsOwnGeometryOnTheScreen) {
  struct Case {
    int cw, ch, sw, sh, w, h;
  };
  const Case cases[] = {
      {1024, 768, 1023, 767, 800, 600},    // the full-screen layout on 800 x 600
      {1024, 768, 1023, 767, 1280, 960},   // and on 1280 x 1024
      {1024, 768, 1023, 767, 2048, 1536},  // twice the size
      {800, 600, 800, 600, 1280, 960},     // the whole canvas, enlarged
      {800, 600, 800, 600, 1600, 1200},
  };
  for (Filter filter : {Filter::Nearest, Filter::Smooth})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " on " << c.w << "x" << c.h
                                      << (filter == Filter::Smooth ? " smooth" : " nearest"));
      Scene scene(c.cw, c.ch, 160, 248, c.sw, c.sh, filter);
      const auto out = ShowWhole(scene.canvas, c.w, c.h);
      const int pw = static_cast<int>(std::lround(static_cast<double>(c.sw) * c.w / c.cw));
      const int ph = static_cast<int>(std::lround(static_cast<double>(c.sh) * c.h / c.ch));
      if (c.w == 800) {
        EXPECT_EQ(pw, 799);
        EXPECT_EQ(ph, 599);
      }
      std::vector<uint32_t> src(160 * 248);
      for (int v = 0; v < 248; ++v)
        for (int u = 0; u < 160; ++u) src[static_cast<size_t>(v) * 160 + u] = scene.Source(u, v);
      int wrong = 0;
      double worst = 0;
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          const uint32_t got = out[static_cast<size_t>(y) * c.w + x];
          if (x >= pw || y >= ph) {
            // Beside it the canvas, enlarged by nearest pixel (made smaller, blended).
            if (c.w > c.cw && got != 0x203040 && wrong++ < 3)
              ADD_FAILURE() << "outside at " << x << "," << y;
          } else if (filter == Filter::Nearest) {
            const uint32_t want = scene.Source(NearestOf(x, pw, 160), NearestOf(y, ph, 248));
            if (got != want && wrong++ < 3) ADD_FAILURE() << "at " << x << "," << y;
          } else {
            for (int shift : {0, 8, 16})
              worst = std::max(worst, std::abs(((got >> shift) & 0xFF) -
                                               BilinearOf(src, 160, 248, x, y, pw, ph, shift)));
          }
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_LE(worst, 2.0);
    }
}

// Whatever was drawn between two looks, the rows made again give what a
// whole redraw gives, and a changed picture row makes only the screen rows
// that show it (give or take the few the canvas has it in).
TEST(PlatformCanvasView, ChangedRowsMatchAWholeRedraw) {
  for (Filter filter : {Filter::Nearest, Filter::Smooth})
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 960}}) {
    SCOPED_TRACE(testing::Message() << (filter == Filter::Smooth ? "smooth " : "nearest ") << w);
    Scene scene(1024, 768, 160, 248, 1023, 767, filter);
    CanvasView view;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    std::vector<uint8_t> made;
    view.Show(scene.canvas, w, h, out.data(), w, {}, false, made);
    EXPECT_EQ(std::count(made.begin(), made.end(), 1), h) << "the first look makes everything";
    auto same_as_whole = [&](const std::string& step) {
      view.Show(scene.canvas, w, h, out.data(), w, {}, false, made);
      const auto whole = ShowWhole(scene.canvas, w, h);
      size_t differ = 0;
      for (size_t i = 0; i < whole.size(); ++i) differ += out[i] != whole[i];
      EXPECT_EQ(differ, 0u) << step;
    };

    scene.Draw();
    view.Show(scene.canvas, w, h, out.data(), w, {}, false, made);
    EXPECT_EQ(std::count(made.begin(), made.end(), 1), 0) << "the same picture again";

    RowScaler rows;
    rows.Configure(160, 248, w - 1, h - 1, filter == Filter::Smooth);
    for (int v = 0; v < 248; ++v) {
      scene.picture->Lock()[v * 160 + v % 160] ^= 0xFFFFFF;
      scene.picture->Unlock();
      scene.Draw();
      same_as_whole("picture row " + std::to_string(v));
      view.Show(scene.canvas, w, h, out.data(), w, {}, true, made);  // nothing new: made whole
      scene.picture->Lock()[v * 160 + v % 160] ^= 0xFFFFFF;
      scene.picture->Unlock();
      scene.Draw();
      view.Show(scene.canvas, w, h, out.data(), w, {}, false, made);
      auto [first, last] = rows.RowsReading(v, v + 1);
      for (int y = 0; y < h; ++y) {
        if (y >= first && y < last) {
          ASSERT_EQ(made[static_cast<size_t>(y)], 1) << "picture row " << v << ", row " << y;
        } else if (y < first - 3 || y >= last + 3) {
          ASSERT_EQ(made[static_cast<size_t>(y)], 0) << "picture row " << v << ", row " << y;
        }
      }
    }

    // A counter box drawn over the picture every frame, as morva's is.
    scene.canvas.SetColour(200, 200, 205);
    scene.canvas.FillRect(964, 36, 58, 8);
    same_as_whole("a box over the picture");
    EXPECT_EQ(out[static_cast<size_t>(41 * h / 768) * w + 1000 * w / 1024], 0xC8C8CDu);
    scene.Paint(6);
    scene.canvas.FillRect(964, 36, 58, 8);
    same_as_whole("a new picture under the box");
    scene.Draw();
    same_as_whole("the box gone");
    scene.canvas.SetColour(0xFF0000);
    scene.canvas.FillRect(1023, 700, 1, 68);  // beside the picture
    scene.canvas.Line(0, 767, 1023, 767);
    same_as_whole("beside the picture");
    scene.canvas.FillRect(100, 100, 300, 300);
    scene.canvas.SetColour(0x00FF00);
    scene.canvas.DrawImageStretched(*scene.picture, 10, 10, 400, 300);  // tinted: not the picture
    same_as_whole("tinted over the picture");
    scene.canvas.SetColour(0xFFFFFF);
    scene.canvas.DrawImageStretched(*scene.picture, 10, 10, 400, 300);  // elsewhere
    same_as_whole("the picture elsewhere");
  }
}

}  // namespace
