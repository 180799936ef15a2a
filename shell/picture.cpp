#include "shell/picture.h"

#include "shell/state.h"

LockedPicture Picture;

void PlotPixel(int x, int y, int index) {
  if (Picture.Pixels == nullptr || x < 0 || y < 0 || x >= Shell.PictureWidth ||
      y >= Shell.PictureHeight || index < 0 || index >= static_cast<int>(Palette.size()))
    return;
  Picture.Pixels[y * Picture.Pitch + x] = Palette[index];
}
