// Images in memory and PNG strips.
#include <algorithm>

#include "platform/display.h"
#include "platform/png.h"

namespace platform {

// Both sides are raised to at least 1, so the pixel buffer is never empty. The frame starts as the
// whole picture, which counts as one frame.
Image::Image(int width, int height, Filter filter, bool has_alpha)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      frame_width_(width_),
      frame_height_(height_),
      filter_(filter),
      has_alpha_(has_alpha),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u) {}

// Zero or a negative size selects the full side and a larger one is cut to it. Frame sides so stay
// between 1 and the picture's own, which keeps FrameCount from dividing by zero.
void Image::SetFrameSize(int frame_width, int frame_height) {
  frame_width_ = frame_width > 0 ? std::min(frame_width, width_) : width_;
  frame_height_ = frame_height > 0 ? std::min(frame_height, height_) : height_;
}

// Only whole frames count: a strip 100 wide with frames 32 wide has 3 columns, and the last 4
// pixels belong to none.
int Image::FrameCount() const { return (width_ / frame_width_) * (height_ / frame_height_); }

uint32_t* Image::Lock(int* pitch) {
  locked_ = true;
  // Counted in pixels, not bytes; rows follow each other without padding.
  if (pitch) *pitch = width_;
  return pixels_.data();
}

void Image::Unlock() {
  locked_ = false;
  ++revision_;
}

uint32_t Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

std::unique_ptr<Image> MakeImage(int width, int height, Filter filter) {
  return std::make_unique<Image>(width, height, filter, false);
}

std::unique_ptr<Image> LoadImage(std::span<const uint8_t> png, int frame_width, int frame_height,
                                 std::string* error) {
  PngPicture pic;
  if (!DecodePng(png, pic, error)) return nullptr;
  auto img = std::make_unique<Image>(pic.width, pic.height, Filter::Nearest, true);
  std::copy(pic.pixels.begin(), pic.pixels.end(), img->MutablePixels());
  img->SetFrameSize(frame_width, frame_height);
  return img;
}

}  // namespace platform
