/*
 * Opens the window or the full-screen canvas, makes the images that belong with it and puts the
 * emulated picture on it. Sizes and modes live in Shell, while the images and the zoom live in
 * Screen. The sizes must be in Shell before CreateImages runs, since it builds the picture image
 * from them. For a frame, LockPicture exposes the image's pixels through the shared Picture,
 * UnlockPicture withdraws them, BlitPicture stretches the image onto the canvas and FlipDisplay
 * ends the frame.
 */
#include "shell/display.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/embed.h"
#include "shell/pending.h"
#include "shell/picture.h"
#include "shell/state.h"

DisplayState Screen;

namespace {

// Indexed by window mode, without the toolbar's height. WindowSizeOf never reads entry 0, because
// it turns mode 0 into 7.
constexpr PictureSize kWindowSizes[11] = {
    {1024, 768},  // full screen layout
    {144, 234}, {288, 232}, {352, 288}, {432, 344}, {496, 400},
    {576, 464}, {720, 576}, {720, 624}, {1152, 928}, {2304, 1856},
};

std::unique_ptr<platform::Image> LoadStrip(const char* name, int frame_width, int frame_height) {
  // A name that is not embedded gives a null image, so the strips in Screen can be null.
  const auto bytes = platform::FindEmbedded(name);
  if (bytes.empty()) return nullptr;
  return platform::LoadImage(bytes, frame_width, frame_height);
}

}  // namespace

PictureSize WindowSizeOf(int mode) {
  // Anything outside 1 to 10 counts as mode 7; with a ToolbarHeight of 29 that gives 720 x 605.
  if (mode < 1 || mode > 10) mode = 7;
  return {kWindowSizes[mode].width, kWindowSizes[mode].height + Shell.ToolbarHeight};
}

PictureSize PictureSizeOf(int display_mode, bool leaving_full_screen) {
  switch (display_mode) {
    case 1: return {160, 248};
    // This picture is two lines taller, 273 instead of 271, on the way back from full screen.
    case 2: return {306, leaving_full_screen ? 273 : 271};
    default: return {144, 232};
  }
}

int FirstWindowMode(platform::Size desktop) {
  // A desktop of exactly 1024 x 768 gets mode 8, and one line less in height gives 7.
  return desktop.width > 1023 && desktop.height > 767 ? 8 : 7;
}

int CappedWindowMode(int mode, platform::Size desktop) {
  // Only the height counts: on a desktop 700 high, mode 9 becomes 6 while mode 3 stays.
  return desktop.height < 768 && mode > 6 ? 6 : mode;
}

bool SetWindowMode(int n) {
  auto& display = platform::display();
  if (n < 0 || n > 10) n = 7;
  Shell.FullScreen = 0;
  if (n == 0) {
    // This branch leaves Shell.WindowMode alone, so ToggleFullScreen can still find the window
    // size to return to.
    Shell.FullScreen = 1;
    // The canvas holds the 1024 x 768 layout that the panels and the library
    // grid are placed for; the platform scales it to the screen.
    platform::WindowSpec window;
    window.width = 1024;
    window.height = 768;
    window.full_screen = true;
    window.refresh_hz = 60;
    // Shell.Driver is consulted only for windows; full screen asks for Direct3D whatever it holds.
    window.driver = platform::Driver::Direct3D;
    if (!display.Open(window)) return false;
    display.SetBlend(platform::Blend::Solid);
    Shell.WindowWidth = 1024;
    Shell.WindowHeight = 768;
    // The same size PictureSizeOf gives for display mode 1, set before CreateImages reads it.
    Shell.PictureWidth = 160;
    Shell.PictureHeight = 248;
    Shell.DisplayMode = 1;
    CreateImages();
    display.ShowPointer(false);
    return true;
  }
  Shell.WindowMode = n;
  const PictureSize size = WindowSizeOf(n);
  Shell.WindowWidth = size.width;
  Shell.WindowHeight = size.height;
  platform::WindowSpec window;
  window.width = size.width;
  window.height = size.height;
  window.refresh_hz = 60;
  window.driver = Shell.Driver == 1 ? platform::Driver::Direct3D : platform::Driver::OpenGL;
  if (!display.Open(window)) return false;
  CreateImages();
  display.ShowPointer(true);
  PlaceLogPanel(64);
  return true;
}

void CreateImages() {
  auto& display = platform::display();
  display.SetBlend(platform::Blend::Solid);
  display.SetScale(1.0f, 1.0f);
  display.SetColour(255, 255, 255);
  // Picture may point into the image that is replaced next, so it is cleared first to leave no
  // dangling pointer.
  Picture = LockedPicture{};
  Screen.PictureImage = platform::MakeImage(
      Shell.PictureWidth, Shell.PictureHeight,
      Shell.Smooth == 1 ? platform::Filter::Smooth : platform::Filter::Nearest);
  Screen.ButtonStrip = LoadStrip("buttons.png", 25, 20);
  Screen.ThumbStrip = LoadStrip("thumbs.png", 70, 93);
}

void CentreActiveWindow() { platform::display().CentreWindow(); }

void SwitchDisplayMode() {
  // Steps 0, 1, 2 and back to 0; a value above 2 also returns to 0.
  Shell.DisplayMode = Shell.DisplayMode >= 2 ? 0 : Shell.DisplayMode + 1;
  const PictureSize size = PictureSizeOf(Shell.DisplayMode);
  Shell.PictureWidth = size.width;
  Shell.PictureHeight = size.height;
  CreateImages();
}

void ToggleFullScreen() {
  for (int channel = 0; channel < platform::Audio::kChannels; ++channel)
    platform::audio().SetVolume(channel, 0.0f);
  Shell.FullScreen = 1 - Shell.FullScreen;
  if (Shell.FullScreen == 1) {
    // Saved first because SetWindowMode(0) forces display mode 1.
    Screen.RememberedDisplayMode = Shell.DisplayMode;
    SetWindowMode(0);
  } else {
    Shell.DisplayMode = Screen.RememberedDisplayMode;
    // The display mode and picture size go back before SetWindowMode, whose CreateImages call uses
    // them.
    const PictureSize size = PictureSizeOf(Shell.DisplayMode, true);
    Shell.PictureWidth = size.width;
    Shell.PictureHeight = size.height;
    // The size start-up would give this desktop: there is none to go back to
    // after a start in full screen ("-full"), and the window must fit.
    const platform::Size desktop = platform::display().DesktopSize();
    // On a 1366 x 700 desktop a WindowMode of 0 first becomes 7, and the cap below then makes it
    // 6.
    if (Shell.WindowMode < 1 || Shell.WindowMode > 10) Shell.WindowMode = FirstWindowMode(desktop);
    Shell.WindowMode = CappedWindowMode(Shell.WindowMode, desktop);
    SetWindowMode(Shell.WindowMode);
    ShowMousePointer();
  }
  DrawMenuStrip();
}

void LockPictureImage(platform::Image& image, uint32_t colour) {
  int pitch = 0;
  uint32_t* pixels = image.Lock(&pitch);
  Picture.Pixels = pixels;
  Picture.Pitch = pitch;
  // The whole image is filled on each lock, so nothing of the previous frame remains.
  FillPixels(pixels, pitch, image.Width(), image.Height(), colour);
}

void UnlockPictureImage(platform::Image* image) {
  if (image && image->Locked()) image->Unlock();
  // Cleared even when the image is null or was not locked, so no pointer to unlocked pixels is
  // left behind.
  Picture = LockedPicture{};
}

void LockPicture(int background) {
  if (!Screen.PictureImage) CreateImages();
  // A background outside 0 to 9 takes the nearest end: 12 reads entry 9 and -3 reads entry 0.
  LockPictureImage(*Screen.PictureImage, Palette[static_cast<size_t>(std::clamp(background, 0, 9))]);
}

void UnlockPicture() { UnlockPictureImage(Screen.PictureImage.get()); }

void BlitPicture() {
  auto& display = platform::display();
  // The zoom grows by 0.05 a call, so from 0.5 it needs about ten calls. The second test stops a
  // rounded step from passing 1.
  for (float* zoom : {&Screen.ZoomX, &Screen.ZoomY}) {
    if (*zoom < 1.0f) *zoom += 0.05f;
    if (*zoom > 1.0f) *zoom = 1.0f;
  }
  display.SetScale(Screen.ZoomX, Screen.ZoomY);
  display.SetColour(255, 255, 255);
  const float w = static_cast<float>(Shell.WindowWidth);
  const float h = static_cast<float>(Shell.WindowHeight);
  // Centres the shrunken picture: at width 720 and zoom 0.5, x is 360 - 180 = 180. At zoom 1 it is
  // 0.
  const int x = static_cast<int>(std::trunc(w / 2 - w * Screen.ZoomX / 2));
  int y = static_cast<int>(std::trunc(h / 2 - h * Screen.ZoomY / 2));
  if (Shell.MenuMode > 0) y += 29;
  // Comes on top of the 29 above, so mode 2 moves the picture down 51. In a window 627 high at
  // full zoom, 576 lines remain for it.
  if (Shell.MenuMode == 2) y += 22;
  display.SetBlend(platform::Blend::Solid);
  display.SetAlpha(1.0f);
  display.SetColour(255, 255, 255);
  if (Shell.SpriteView < 2) {
    if (Screen.PictureImage)
      display.DrawImageStretched(*Screen.PictureImage, x, y, Shell.WindowWidth,
                                 Shell.WindowHeight - y);
  } else {
    // A SpriteView of 2 or more ends the zoom at once and gets a black area instead of the
    // picture.
    Screen.ZoomX = Screen.ZoomY = 1.0f;
    display.SetScale(1.0f, 1.0f);
    display.SetColour(0, 0, 0);
    display.FillRect(x, y, Shell.WindowWidth, Shell.WindowHeight - y);
    display.SetColour(255, 255, 255);
  }
  // The scale stays set on the display, so it is put back for whatever is drawn next.
  display.SetScale(1.0f, 1.0f);
}

void BlitPictureFullScreen() {
  auto& display = platform::display();
  if (!Screen.PictureImage) return;
  // Measures the canvas itself rather than Shell's window size, and applies neither zoom nor menu
  // offset.
  const platform::Size size = display.CanvasSize();
  display.DrawImageStretched(*Screen.PictureImage, 0, 0, size.width - 1, size.height - 1);
}

void FlipDisplay() { platform::display().Flip(); }

void ShowMousePointer() { platform::display().ShowPointer(true); }
void HideMousePointer() { platform::display().ShowPointer(false); }
