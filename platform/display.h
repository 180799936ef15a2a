// Window and 2D drawing. Everything is drawn into a persistent canvas of the
// window's size (pixels 0x00RRGGBB) that keeps its content from one flip to
// the next; Flip shows a copy of it, scaled to fit in full screen, and paces
// the caller to the refresh rate. Drawing uses the current colour, alpha,
// blend and scale state. Coordinates are canvas pixels, (0, 0) top left;
// everything is clipped to the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scaler.h"

namespace platform {

// Graphics driver choice: "OpenGL" and "DirectX 7" mapped onto what the
// platform has (an OpenGL renderer, a software one); falls back quietly.
enum class Driver { OpenGL, Direct3D };

// Solid: shapes are opaque; images keep their own per-pixel alpha only.
// Alpha: shapes and images are blended at the current alpha as well.
enum class Blend { Solid, Alpha };

// Nearest pixel or bilinear filtering when an image is drawn scaled.
enum class Filter { Nearest, Smooth };

struct WindowSpec {
  int width = 640;          // canvas size
  int height = 480;
  bool full_screen = false; // desktop full screen, canvas scaled to fit
  int refresh_hz = 60;      // pace of Flip
  Driver driver = Driver::OpenGL;
};

struct Size {
  int width = 0;
  int height = 0;
};

// A 32-bit image held in memory: pixels 0xAARRGGBB, pitch in pixels.
// Lockable images (MakeImage) are opaque: their top byte is ignored, so the
// caller writes plain 0x00RRGGBB. An image may be a strip of frames of
// frame_width x frame_height, numbered left to right, then top to bottom.
class Image {
 public:
  Image(int width, int height, Filter filter = Filter::Nearest, bool has_alpha = false);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return width_; }
  Filter GetFilter() const { return filter_; }
  void SetFilter(Filter f) { filter_ = f; }
  bool HasAlpha() const { return has_alpha_; }

  // Frames of a strip; a plain image is one frame of its full size.
  void SetFrameSize(int frame_width, int frame_height);
  int FrameWidth() const { return frame_width_; }
  int FrameHeight() const { return frame_height_; }
  int FrameCount() const;

  // Lock gives the pixels for writing; Unlock marks them changed.
  uint32_t* Lock(int* pitch = nullptr);
  void Unlock();
  bool Locked() const { return locked_; }

  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* MutablePixels() { return pixels_.data(); }
  uint32_t At(int x, int y) const;   // 0 outside
  uint64_t Revision() const { return revision_; }

 private:
  int width_, height_;
  int frame_width_, frame_height_;
  Filter filter_;
  bool has_alpha_;
  bool locked_ = false;
  uint64_t revision_ = 0;
  std::vector<uint32_t> pixels_;
};

// A lockable opaque image of the given size (black); sizes below 1 give 1.
std::unique_ptr<Image> MakeImage(int width, int height, Filter filter = Filter::Nearest);

// An image (strip) decoded from PNG bytes, cut into frames of the given size
// (0 = the whole picture). Null with *error set when the bytes are no PNG.
std::unique_ptr<Image> LoadImage(std::span<const uint8_t> png, int frame_width = 0,
                                 int frame_height = 0, std::string* error = nullptr);

// The software canvas with the drawing state; Display owns one.
class Canvas {
 public:
  // A rectangle of canvas pixels; empty when w or h is 0.
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
  };

  void Resize(int width, int height);   // new content is black
  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t Pixel(int x, int y) const;    // 0x00RRGGBB, 0 outside
  uint64_t Revision() const { return revision_; }
  // The box around everything drawn since the last call (all of the canvas
  // after a Resize); the display shows only that much again.
  Box TakeDirty();

  // The opaque image last drawn stretched as it is (solid, untinted, no
  // alpha of its own): the pixels it showed, and where. A display that
  // scales the canvas may show those pixels straight from the source.
  struct Stretched {
    uint64_t serial = 0;                 // changes with the place, size or filter
    const uint32_t* pixels = nullptr;    // width x height as drawn, row after row
    int width = 0, height = 0;
    double x = 0, y = 0, w = 0, h = 0;   // the rectangle it was stretched to
    Filter filter = Filter::Nearest;
  };
  // Null when there is none (none drawn yet, or the canvas resized since).
  const Stretched* LastStretched() const;
  // Columns [first, last) of one canvas row; empty when first >= last.
  struct Span {
    int first = 0, last = 0;
    bool Empty() const { return first >= last; }
    bool operator==(const Span&) const = default;
  };
  // Per canvas row: the columns over the stretched image that something else
  // was drawn on since the image was last drawn (the union of them).
  const std::vector<Span>& Covered() const { return covered_; }
  // What changed since the last TakeDirty or TakeDamage (both take it all).
  struct Damage {
    Box box;                              // around everything drawn
    std::vector<uint8_t> rows;            // per canvas row: drawn on
    std::vector<uint8_t> image_rows;      // per row of the stretched image: drawn anew
  };
  void TakeDamage(Damage& out);

  void SetColour(int r, int g, int b);   // each 0-255, clamped
  void SetColour(uint32_t rgb);          // 0x00RRGGBB
  uint32_t Colour() const { return colour_; }
  void SetAlpha(float a);                // 0.0-1.0, clamped
  float Alpha() const { return alpha_; }
  void SetBlend(Blend b) { blend_ = b; }
  Blend GetBlend() const { return blend_; }
  void SetScale(float sx, float sy);     // applies to image drawing
  float ScaleX() const { return scale_x_; }
  float ScaleY() const { return scale_y_; }

  void Plot(int x, int y);
  void Line(int x1, int y1, int x2, int y2);
  void FillRect(int x, int y, int w, int h);
  // Natural size times scale, top left at (x, y).
  void DrawImage(const Image& img, int x, int y);
  // Stretched to w x h, times scale, top left at (x, y).
  void DrawImageStretched(const Image& img, int x, int y, int w, int h);
  // One frame of a strip; frames outside the strip draw nothing.
  void DrawFrame(const Image& strip, int frame, int x, int y);
  void DrawFrameStretched(const Image& strip, int frame, int x, int y, int w, int h);

 private:
  void Blit(const Image& img, int sx, int sy, int sw, int sh, double dx, double dy, double dw,
            double dh);
  void Put(int x, int y, uint32_t rgb, int a256);
  // [x0, x1) x [y0, y1), clipped; `image` when the stretched image drew it.
  void Touch(int x0, int y0, int x1, int y1, bool image = false);
  int width_ = 0, height_ = 0;
  int dirty_x0_ = 0, dirty_y0_ = 0, dirty_x1_ = 0, dirty_y1_ = 0;
  std::vector<uint8_t> dirty_rows_;        // per canvas row, since taken
  std::vector<uint8_t> dirty_image_rows_;  // per stretched image row, since taken
  // The last opaque image drawn unblended and untinted: where it went and
  // the source pixels it showed, so drawing the same again redraws only the
  // rows whose source changed or that something else was drawn over.
  struct Stretch {
    bool valid = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    double dx = 0, dy = 0, dw = 0, dh = 0;
    Filter filter = Filter::Nearest;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // the canvas pixels it covers
    std::vector<uint32_t> pixels;          // sw x sh as drawn
    std::vector<uint8_t> changed;          // per source row, this time
  } stretch_;
  Stretched stretched_;
  RowScaler smooth_;                       // a smooth stretch to whole pixels
  std::vector<Span> covered_;              // per canvas row, drawn over since
  std::vector<uint32_t> pixels_;
  uint64_t revision_ = 0;
  uint32_t colour_ = 0xFFFFFF;
  float alpha_ = 1.0f;
  Blend blend_ = Blend::Solid;
  float scale_x_ = 1.0f, scale_y_ = 1.0f;
};

// The window. Drawing calls go to the canvas; backends open, show and pace.
class Display {
 public:
  virtual ~Display() = default;

  // Opens the window (or reopens it with new settings). The canvas takes the
  // requested size; its content is kept when the size did not change.
  virtual bool Open(const WindowSpec& spec) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  const WindowSpec& Spec() const { return spec_; }
  virtual std::string LastError() const { return error_; }

  virtual Size DesktopSize() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void ShowPointer(bool shown) = 0;
  // Horizontally centred, vertically at desktop height / 2.1 - window height / 2.
  virtual void CentreWindow() = 0;
  // Shows the canvas and waits for the next 1/refresh_hz deadline.
  virtual void Flip() = 0;

  Canvas& canvas() { return canvas_; }
  const Canvas& canvas() const { return canvas_; }

  // Drawing shortcuts on the canvas.
  void SetColour(int r, int g, int b) { canvas_.SetColour(r, g, b); }
  void SetColour(uint32_t rgb) { canvas_.SetColour(rgb); }
  void SetAlpha(float a) { canvas_.SetAlpha(a); }
  void SetBlend(Blend b) { canvas_.SetBlend(b); }
  void SetScale(float sx, float sy) { canvas_.SetScale(sx, sy); }
  void Plot(int x, int y) { canvas_.Plot(x, y); }
  void Line(int x1, int y1, int x2, int y2) { canvas_.Line(x1, y1, x2, y2); }
  void FillRect(int x, int y, int w, int h) { canvas_.FillRect(x, y, w, h); }
  void DrawImage(const Image& img, int x, int y) { canvas_.DrawImage(img, x, y); }
  void DrawImageStretched(const Image& img, int x, int y, int w, int h) {
    canvas_.DrawImageStretched(img, x, y, w, h);
  }
  void DrawFrame(const Image& strip, int frame, int x, int y) {
    canvas_.DrawFrame(strip, frame, x, y);
  }
  void DrawFrameStretched(const Image& strip, int frame, int x, int y, int w, int h) {
    canvas_.DrawFrameStretched(strip, frame, x, y, w, h);
  }
  Size CanvasSize() const { return {canvas_.Width(), canvas_.Height()}; }
  uint32_t CanvasPixel(int x, int y) const { return canvas_.Pixel(x, y); }

 protected:
  WindowSpec spec_;
  Canvas canvas_;
  std::string error_;
};

// The display of the backends in use (see backends.h).
Display& display();

}  // namespace platform
