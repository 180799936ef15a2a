// Shows a canvas scaled into a box of 32-bit pixels: what full screen shows
// without a graphics processor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/scaler.h"

namespace platform {

// Shows a canvas scaled into a w x h box of 32-bit pixels (a window surface
// in full screen). The canvas goes by nearest pixel when enlarged and smoothly
// when made smaller. The opaque image last stretched onto it (the emulated
// picture) is scaled straight from its own pixels with its own filter into
// the box rectangle that its canvas rectangle covers, edges rounded to whole
// pixels, except where something else has been drawn over it since.
class CanvasView {
 public:
  // Makes the box rows that may show something else than when last made,
  // all of them when `whole` or the geometry changed; out is the box's top
  // left pixel, rows pitch pixels apart. made[y] is 1 for each row made.
  void Show(Canvas& canvas, int w, int h, uint32_t* out, int pitch, PixelLayout layout,
            bool whole, std::vector<uint8_t>& made);

 private:
  struct Place {
    uint64_t serial = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // box pixels, not clipped
    bool smooth = false;
    bool operator==(const Place&) const = default;
  };
  RowScaler canvas_scaler_, image_scaler_;
  bool has_image_ = false;
  Place place_;
  Canvas::Damage damage_;
};

}  // namespace platform
