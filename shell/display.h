// Window sizes, full screen, the three picture layouts, the picture image the
// renderer draws into, the two icon strips, the picture blit with its zoom-in
// and the paced flip. Everything goes through the platform display; the
// picture is always `PictureWidth` x `PictureHeight` and is locked only
// between LockPicture and UnlockPicture.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/display.h"

struct DisplayState {
  std::unique_ptr<platform::Image> PictureImage;
  std::unique_ptr<platform::Image> ButtonStrip;   // "buttons.png", 50 frames of 25 x 20
  std::unique_ptr<platform::Image> ThumbStrip;    // "thumbs.png", 55 frames of 70 x 93
  float ZoomX = 0.0f;                             // picture zoom, grows to 1.0
  float ZoomY = 0.0f;
  int RememberedDisplayMode = 0;                  // display mode kept across full screen
};

extern DisplayState Screen;

struct PictureSize {
  int width;
  int height;
};

// Drawing-area size of window mode 1-10 (height includes `ToolbarHeight`).
PictureSize WindowSizeOf(int mode);
// Picture size of display mode 0-2; mode 2 is 306 x 273 when leaving full screen.
PictureSize PictureSizeOf(int display_mode, bool leaving_full_screen = false);

// The window mode for a desktop of that size when nothing else gives one:
// 8 on a desktop of at least 1024 x 768, else 7.
int FirstWindowMode(platform::Size desktop);
// `mode`, cut to 6 on a desktop lower than 768 pixels, where a larger window
// with its title bar would not fit.
int CappedWindowMode(int mode, platform::Size desktop);

// Opens the display for window mode n (0 full screen, 1-10 windows); false
// when the platform cannot open it. Modes outside 0-10 open window mode 7.
bool SetWindowMode(int n);

// (Re)creates the picture image at the current picture size and loads the strips.
void CreateImages();

// Centres the program's window on the desktop.
void CentreActiveWindow();

// Toolbar's display-mode button: next layout, new picture.
void SwitchDisplayMode();

// F9: into full screen or back to the window, whose size is cut to fit a low
// desktop as at start-up.
void ToggleFullScreen();

// Locks the picture and fills it with Palette[background]; `Picture` points at it.
void LockPicture(int background);
void UnlockPicture();

// The same for any picture image: locks `image` as `Picture` and fills it
// with `colour`; unlocks it (when there is one and it is locked) and clears `Picture`.
void LockPictureImage(platform::Image& image, uint32_t colour);
void UnlockPictureImage(platform::Image* image);

// The picture into the window below the menu bar, zooming in (windowed).
void BlitPicture();
// The picture over the whole display (full screen).
void BlitPictureFullScreen();

// Shows the frame, paced at 60 Hz.
void FlipDisplay();

void ShowMousePointer();
void HideMousePointer();
