// The locked picture image the renderer, the sprites and the panels draw into.
// Pixels are packed 0x00RRGGBB (`Palette` values); `Pitch` counts pixels.
// Valid between the main loop's lock and unlock; tests point it at a buffer.
#pragma once

#include <cstdint>

struct LockedPicture {
  uint32_t* Pixels = nullptr;
  int Pitch = 0;
};

extern LockedPicture Picture;

// Writes Palette[index] at (x, y) when inside PictureWidth x PictureHeight.
void PlotPixel(int x, int y, int index);

// Fills a width x height block of pixels (rows `pitch` pixels apart) with `rgb`.
void FillPixels(uint32_t* pixels, int pitch, int width, int height, uint32_t rgb);
