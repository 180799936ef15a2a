/*
 * Plots single palette colours into the locked picture, dropping whatever falls outside it, and
 * fills pixel blocks with one colour.
 */
#include "shell/picture.h"

#include <cstddef>

#include "shell/state.h"

LockedPicture Picture;

void PlotPixel(int x, int y, int index) {
  if (Picture.Pixels == nullptr || x < 0 || y < 0 || x >= Shell.PictureWidth ||
      y >= Shell.PictureHeight || index < 0 || index >= static_cast<int>(Palette.size()))
    return;
  Picture.Pixels[y * Picture.Pitch + x] = Palette[index];
}

void FillPixels(uint32_t* pixels, int pitch, int width, int height, uint32_t rgb) {
  for (int y = 0; y < height; ++y) {
    // The pitch counts pixels, not bytes; widening y first keeps the product out of int overflow.
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    int x = 0;
    // Eight at a time, which the compiler turns into wide stores.
    for (; x + 8 <= width; x += 8)
      for (int k = 0; k < 8; ++k) row[x + k] = rgb;
    // Takes the remainder: width 13 leaves five pixels here.
    for (; x < width; ++x) row[x] = rgb;
  }
}
