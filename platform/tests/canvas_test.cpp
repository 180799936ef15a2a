#include <gtest/gtest.h>

#include <climits>

#include "platform/display.h"

namespace {

using platform::Blend;
using platform::Canvas;
using platform::Filter;
using platform::Image;

Canvas Make(int w, int h) {
  Canvas c;
  c.Resize(w, h);
  return c;
}

// A strip of 2 frames of 2 x 2: frame 0 red, frame 1 blue.
Image Strip() {
  Image img(4, 2, Filter::Nearest, true);
  uint32_t* p = img.Lock();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) p[y * 4 + x] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
  img.Unlock();
  img.SetFrameSize(2, 2);
  return img;
}

TEST(PlatformCanvas, RectanglesAreClippedAndKeepWhatIsAround) {
  Canvas c = Make(10, 8);
  c.SetColour(200, 200, 205);
  c.FillRect(-5, -5, 8, 7);  // covers (0,0)-(2,1)
  EXPECT_EQ(c.Pixel(2, 1), 0xC8C8CDu);
  EXPECT_EQ(c.Pixel(3, 1), 0u);
  EXPECT_EQ(c.Pixel(2, 2), 0u);
  c.FillRect(8, 6, 100, 100);
  EXPECT_EQ(c.Pixel(9, 7), 0xC8C8CDu);
  c.FillRect(0, 0, 0, 5);   // empty
  c.FillRect(INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX);
  c.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(c.Pixel(5, 5), 0u);
  EXPECT_EQ(c.Pixel(10, 0), 0u) << "outside reads 0";
}

TEST(PlatformCanvas, AlphaBlendingAndSolid) {
  Canvas c = Make(4, 1);
  c.SetColour(0xFFFFFF);
  c.FillRect(0, 0, 4, 1);
  c.SetColour(0, 0, 0);
  c.SetBlend(Blend::Alpha);
  c.SetAlpha(0.5f);
  c.FillRect(0, 0, 1, 1);
  EXPECT_EQ(c.Pixel(0, 0), 0x7F7F7Fu);  // half way from white to black
  c.SetBlend(Blend::Solid);  // alpha is ignored
  c.Plot(1, 0);
  EXPECT_EQ(c.Pixel(1, 0), 0u);
  c.SetBlend(Blend::Alpha);
  c.SetAlpha(0.0f);
  c.Plot(2, 0);
  EXPECT_EQ(c.Pixel(2, 0), 0xFFFFFFu);
  c.SetAlpha(7.0f);
  EXPECT_EQ(c.Alpha(), 1.0f);
}

TEST(PlatformCanvas, LinesIncludeBothEndsAndClip) {
  Canvas c = Make(8, 8);
  c.SetColour(0xFFFFFF);
  c.Line(0, 2, 7, 2);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(c.Pixel(x, 2), 0xFFFFFFu) << x;
  c.Line(1, 1, 1, 1);
  EXPECT_EQ(c.Pixel(1, 1), 0xFFFFFFu);
  c.Line(0, 0, 7, 7);
  EXPECT_EQ(c.Pixel(4, 4), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel(4, 5), 0u);
  c.Line(-2000000000, 5, 2000000000, 5);  // clipped, returns at once
  EXPECT_EQ(c.Pixel(0, 5), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel(7, 5), 0xFFFFFFu);
  c.Line(-100, -100, -1, 50);  // wholly outside
  EXPECT_EQ(c.Pixel(0, 6), 0u);
}

TEST(PlatformCanvas, FramesScaleAndTint) {
  Canvas c = Make(8, 8);
  Image strip = Strip();
  c.DrawFrame(strip, 1, 0, 0);
  EXPECT_EQ(c.Pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(c.Pixel(2, 0), 0u);
  c.DrawFrame(strip, 2, 4, 4);   // no such frame
  c.DrawFrame(strip, -1, 4, 4);
  EXPECT_EQ(c.Pixel(4, 4), 0u);

  c.SetScale(2.0f, 1.5f);  // 4 x 3, top left stays put
  c.DrawFrame(strip, 0, 4, 4);
  EXPECT_EQ(c.Pixel(7, 6), 0xFF0000u);
  EXPECT_EQ(c.Pixel(7, 7), 0u);
  EXPECT_EQ(c.Pixel(3, 4), 0u);

  c.SetScale(1.0f, 1.0f);
  c.SetColour(0x808080);  // colour tints images
  c.DrawFrame(strip, 0, 0, 6);
  EXPECT_EQ(c.Pixel(0, 6), 0x800000u);
}

TEST(PlatformCanvas, ImagesKeepTheirOwnTransparency) {
  Canvas c = Make(2, 1);
  c.SetColour(0x00FF00);
  c.FillRect(0, 0, 2, 1);
  Image img(2, 1, Filter::Nearest, true);
  uint32_t* p = img.Lock();
  p[0] = 0x00FF0000u;  // transparent
  p[1] = 0xFFFF0000u;
  img.Unlock();
  c.SetColour(0xFFFFFF);
  c.DrawImage(img, 0, 0);
  EXPECT_EQ(c.Pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(c.Pixel(1, 0), 0xFF0000u);

  // A lockable picture ignores its top byte.
  auto pic = platform::MakeImage(1, 1);
  pic->Lock()[0] = 0x00123456u;
  pic->Unlock();
  c.DrawImage(*pic, 0, 0);
  EXPECT_EQ(c.Pixel(0, 0), 0x123456u);
}

TEST(PlatformCanvas, StretchNearestAndSmooth) {
  auto pic = platform::MakeImage(2, 1);
  int pitch = 0;
  uint32_t* p = pic->Lock(&pitch);
  EXPECT_EQ(pitch, 2);
  p[0] = 0x000000;
  p[1] = 0xFEFEFE;
  pic->Unlock();

  Canvas c = Make(8, 2);
  c.DrawImageStretched(*pic, 0, 0, 8, 2);
  EXPECT_EQ(c.Pixel(3, 1), 0x000000u);
  EXPECT_EQ(c.Pixel(4, 0), 0xFEFEFEu);

  pic->SetFilter(Filter::Smooth);
  c.DrawImageStretched(*pic, 0, 0, 8, 2);
  EXPECT_EQ(c.Pixel(0, 0), 0x000000u);
  EXPECT_EQ(c.Pixel(7, 0), 0xFEFEFEu);
  uint32_t mid = c.Pixel(4, 0) & 0xFF;
  EXPECT_GT(mid, 0x40u);
  EXPECT_LT(mid, 0xC0u);

  // Zoom factor 0 and absurd sizes draw nothing and do not hang.
  Canvas d = Make(4, 4);
  d.SetScale(0.0f, 0.0f);
  d.DrawImage(*pic, 0, 0);
  d.SetScale(1e30f, 1e30f);
  d.DrawImage(*pic, -5, -5);
  d.SetScale(1.0f, 1.0f);
  d.DrawImageStretched(*pic, 0, 0, -4, 4);
  EXPECT_EQ(d.Pixel(0, 3) >> 24, 0u);
}

// A stretch that runs off the canvas shows the same pixels where it is on
// it as the whole stretch does, nearest and smooth.
TEST(PlatformCanvas, ClippedStretchMatchesTheWholeOne) {
  for (Filter filter : {Filter::Nearest, Filter::Smooth}) {
    auto pic = platform::MakeImage(5, 4, filter);
    uint32_t* p = pic->Lock();
    for (int i = 0; i < 20; ++i) p[i] = 0x0B1D2Fu * static_cast<uint32_t>(i + 1);
    pic->Unlock();
    Canvas big = Make(40, 30), part = Make(20, 12);
    big.DrawImageStretched(*pic, 3, 2, 33, 25);
    part.DrawImageStretched(*pic, -7, -9, 33, 25);  // big's (10, 11) is part's (0, 0)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(part.Pixel(x, y), big.Pixel(x + 10, y + 11))
            << (filter == Filter::Smooth ? "smooth " : "nearest ") << x << "," << y;
  }
}

// Drawing a picture again redraws only the rows whose source changed, and
// reports what was drawn; whatever happens in between, the canvas must end
// up as if the picture had been drawn afresh.
TEST(PlatformCanvas, PictureDrawnAgainMatchesAFreshDrawAndReportsOnlyChanges) {
  for (Filter filter : {Filter::Nearest, Filter::Smooth}) {
    SCOPED_TRACE(filter == Filter::Nearest ? "nearest" : "smooth");
    auto pic = platform::MakeImage(4, 3, filter);
    auto paint = [&](uint32_t base) {
      uint32_t* p = pic->Lock();
      for (int i = 0; i < 12; ++i) p[i] = base + static_cast<uint32_t>(i) * 0x0A0A0Au;
      pic->Unlock();
    };
    auto matches_fresh = [&](const Canvas& c, int x, int y, int w, int h) {
      Canvas fresh = Make(c.Width(), c.Height());
      fresh.DrawImageStretched(*pic, x, y, w, h);
      for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
          if (c.Pixel(px, py) != fresh.Pixel(px, py)) return false;
      return true;
    };
    Canvas c = Make(20, 14);
    paint(0x102030);
    c.DrawImageStretched(*pic, 2, 1, 16, 12);
    Canvas::Box first = c.TakeDirty();
    EXPECT_EQ(first.w, 20) << "a resized canvas is shown whole";
    EXPECT_TRUE(c.TakeDirty().Empty());

    c.DrawImageStretched(*pic, 2, 1, 16, 12);
    EXPECT_TRUE(c.TakeDirty().Empty()) << "the same picture again changes nothing";

    uint32_t* p = pic->Lock();
    p[5] = 0xFF0000;  // row 1
    pic->Unlock();
    c.DrawImageStretched(*pic, 2, 1, 16, 12);
    Canvas::Box changed = c.TakeDirty();
    EXPECT_EQ(changed.x, 2);
    EXPECT_EQ(changed.w, 16);
    EXPECT_GE(changed.y, 1);
    EXPECT_LE(changed.y + changed.h, 13);
    EXPECT_LT(changed.h, 12) << "rows far from the change are not drawn again";
    EXPECT_TRUE(matches_fresh(c, 2, 1, 16, 12));

    // Drawn over (plainly and tinted), then the unchanged picture again.
    c.SetColour(0, 255, 0);
    c.FillRect(0, 0, 5, 5);
    c.TakeDirty();
    c.SetColour(255, 255, 255);
    c.DrawImageStretched(*pic, 2, 1, 16, 12);
    EXPECT_TRUE(matches_fresh(c, 2, 1, 16, 12));
    Canvas::Box over = c.TakeDirty();
    EXPECT_EQ(over.y, 1);
    EXPECT_EQ(over.h, 4) << "only the rows drawn over are drawn again";
    c.SetColour(128, 128, 128);
    c.DrawImageStretched(*pic, 2, 1, 16, 12);
    c.SetColour(255, 255, 255);
    c.DrawImageStretched(*pic, 2, 1, 16, 12);
    EXPECT_TRUE(matches_fresh(c, 2, 1, 16, 12));

    // Elsewhere or at another size: drawn whole.
    c.DrawImageStretched(*pic, 0, 0, 12, 9);
    EXPECT_TRUE(matches_fresh(c, 0, 0, 12, 9));
    paint(0x405060);
    c.SetScale(1.0f, 1.0f);
    c.DrawImageStretched(*pic, 0, 0, 12, 9);
    EXPECT_TRUE(matches_fresh(c, 0, 0, 12, 9));
  }
}

// The display is told the canvas rows drawn on, which rows of the stretched
// picture were drawn anew, and the columns over the picture that something
// else covers until the picture is drawn again.
TEST(PlatformCanvas, DamageTellsThePictureFromOtherDrawing) {
  auto pic = platform::MakeImage(4, 3);
  Canvas c = Make(20, 14);
  c.DrawImageStretched(*pic, 2, 1, 16, 12);
  Canvas::Damage d;
  c.TakeDamage(d);
  const Canvas::Stretched* s = c.LastStretched();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 4);
  EXPECT_EQ(s->w, 16.0);
  const uint64_t serial = s->serial;

  pic->Lock()[5] = 0x123456;  // row 1
  pic->Unlock();
  c.DrawImageStretched(*pic, 2, 1, 16, 12);
  c.SetColour(255, 0, 0);
  c.FillRect(0, 6, 5, 2);     // over the picture's columns 2-4
  c.Plot(19, 13);             // beside it
  c.TakeDamage(d);
  EXPECT_EQ(d.image_rows, (std::vector<uint8_t>{0, 1, 0}));
  for (int y = 0; y < 14; ++y)  // picture row 1 is canvas rows 5-8
    EXPECT_EQ(d.rows[static_cast<size_t>(y)], (y >= 5 && y <= 8) || y == 13 ? 1 : 0) << y;
  EXPECT_EQ(c.Covered()[6], (Canvas::Span{2, 5}));
  EXPECT_TRUE(c.Covered()[13].Empty()) << "not over the picture";
  EXPECT_EQ(c.LastStretched()->serial, serial);
  EXPECT_EQ(c.LastStretched()->pixels[5] & 0xFFFFFF, 0x123456u);

  c.SetColour(255, 255, 255);
  c.DrawImageStretched(*pic, 2, 1, 16, 12);
  EXPECT_TRUE(c.Covered()[6].Empty()) << "drawn again over the box";
  c.TakeDamage(d);
  EXPECT_EQ(d.image_rows, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_FALSE(d.box.Empty());
  c.DrawImageStretched(*pic, 2, 1, 15, 12);
  EXPECT_NE(c.LastStretched()->serial, serial) << "another size";
  c.Resize(20, 14);
  EXPECT_EQ(c.LastStretched(), nullptr);
}

}  // namespace
