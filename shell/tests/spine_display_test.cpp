// Window sizes, full screen, display modes, the picture and its blit.
#include "spine_fixture.h"

namespace spine {
namespace {

using SpineDisplayTest = SpineTest;

TEST_F(SpineDisplayTest, WindowModesOpenTheirSizes) {
  const int sizes[11][2] = {{0, 0},     {144, 261}, {288, 259}, {352, 315},  {432, 371},   {496, 427},
                            {576, 491}, {720, 603}, {720, 651}, {1152, 955}, {2304, 1883}};
  for (int mode = 1; mode <= 10; ++mode) {
    SCOPED_TRACE("window mode " + std::to_string(mode));
    ASSERT_TRUE(SetWindowMode(mode));
    const platform::WindowSpec& window = fakes_.display.Spec();
    EXPECT_EQ(window.width, sizes[mode][0]);
    EXPECT_EQ(window.height, sizes[mode][1]);
    EXPECT_FALSE(window.full_screen);
    EXPECT_EQ(window.refresh_hz, 60);
    EXPECT_EQ(Shell.WindowWidth, sizes[mode][0]);
    EXPECT_EQ(Shell.WindowHeight, sizes[mode][1]);
    EXPECT_EQ(Shell.WindowMode, mode);
    EXPECT_EQ(Shell.FullScreen, 0);
    EXPECT_TRUE(fakes_.display.pointer_shown);
    // The picture keeps its size and layout.
    EXPECT_EQ(Shell.DisplayMode, 0);
    ASSERT_TRUE(Screen.PictureImage);
    EXPECT_EQ(Screen.PictureImage->Width(), 144);
    EXPECT_EQ(Screen.PictureImage->Height(), 232);
  }
  Shell.Driver = 1;
  SetWindowMode(3);
  EXPECT_EQ(fakes_.display.Spec().driver, platform::Driver::Direct3D);
  SetWindowMode(42);  // out of range: the default size
  EXPECT_EQ(Shell.WindowMode, 7);
}

TEST_F(SpineDisplayTest, FullScreenModeAndBack) {
  Shell.WindowMode = 5;
  SetWindowMode(5);
  Shell.DisplayMode = 2;
  Shell.PictureWidth = 306;
  Shell.PictureHeight = 271;
  ToggleFullScreen();
  const platform::WindowSpec& window = fakes_.display.Spec();
  EXPECT_TRUE(window.full_screen);
  EXPECT_EQ(window.width, 1024);  // the whole layout fits the canvas
  EXPECT_EQ(window.height, 768);
  EXPECT_EQ(window.driver, platform::Driver::Direct3D);
  EXPECT_EQ(Shell.FullScreen, 1);
  EXPECT_EQ(Shell.WindowWidth, 1024);
  EXPECT_EQ(Shell.WindowHeight, 768);
  EXPECT_EQ(Shell.DisplayMode, 1);
  EXPECT_EQ(Shell.PictureWidth, 160);
  EXPECT_EQ(Shell.PictureHeight, 248);
  EXPECT_FALSE(fakes_.display.pointer_shown);
  EXPECT_EQ(Shell.WindowMode, 5);

  // A window size chosen while in full screen keeps display mode 1.
  SetWindowMode(6);
  EXPECT_EQ(Shell.DisplayMode, 1);
  EXPECT_EQ(Shell.PictureWidth, 160);
  SetWindowMode(0);

  ToggleFullScreen();
  EXPECT_FALSE(fakes_.display.Spec().full_screen);
  EXPECT_EQ(Shell.FullScreen, 0);
  EXPECT_EQ(Shell.WindowMode, 6);
  EXPECT_EQ(Shell.DisplayMode, 2);
  EXPECT_EQ(Shell.PictureWidth, 306);
  EXPECT_EQ(Shell.PictureHeight, 273);
  EXPECT_EQ(Screen.PictureImage->Height(), 273);
  EXPECT_TRUE(fakes_.display.pointer_shown);
}

// F9 out of full screen gives the window start-up would give the desktop:
// after a start in full screen, and after a size too large for a low one.
TEST_F(SpineDisplayTest, LeavingFullScreenGivesAWindowThatFitsTheDesktop) {
  const struct {
    int mode, width, height, want;
  } cases[] = {{0, 1920, 1080, 8}, {0, 1024, 768, 8}, {0, 1023, 768, 7}, {0, 800, 600, 6},
               {0, 1280, 720, 6},  {9, 800, 600, 6},  {9, 1280, 1024, 9}, {5, 800, 600, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " on " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    fakes_.display.desktop = {c.width, c.height};
    Shell.WindowMode = c.mode;
    SetWindowMode(0);
    ToggleFullScreen();  // in full screen already: FullScreen 1 -> 0
    EXPECT_EQ(Shell.FullScreen, 0);
    EXPECT_FALSE(fakes_.display.Spec().full_screen);
    EXPECT_EQ(Shell.WindowMode, c.want);
    EXPECT_EQ(fakes_.display.Spec().height, WindowSizeOf(c.want).height);
  }
}

TEST_F(SpineDisplayTest, DisplayModeSwitchCyclesTheLayouts) {
  SetWindowMode(7);
  const int want[3][3] = {{1, 160, 248}, {2, 306, 271}, {0, 144, 232}};
  for (const auto& w : want) {
    SwitchDisplayMode();
    EXPECT_EQ(Shell.DisplayMode, w[0]);
    EXPECT_EQ(Screen.PictureImage->Width(), w[1]);
    EXPECT_EQ(Screen.PictureImage->Height(), w[2]);
  }
  Shell.Smooth = 1;
  CreateImages();
  EXPECT_EQ(Screen.PictureImage->GetFilter(), platform::Filter::Smooth);
}

TEST_F(SpineDisplayTest, LockFillsThePictureAndPlotStaysInside) {
  SetWindowMode(7);
  LockPicture(5);  // red
  ASSERT_NE(Picture.Pixels, nullptr);
  PlotPixel(143, 231, 2);
  PlotPixel(144, 0, 2);
  PlotPixel(0, -1, 2);
  UnlockPicture();
  EXPECT_EQ(Picture.Pixels, nullptr);
  EXPECT_EQ(Screen.PictureImage->At(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Screen.PictureImage->At(143, 231) & 0xFFFFFF, 0x00FFFFu);
  EXPECT_EQ(Screen.PictureImage->At(143, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SpineDisplayTest, BlitZoomsInOverTwentyPasses) {
  SetWindowMode(7);  // 720 x 603, menu mode 2: the picture starts at y 51
  LockPicture(3);    // green
  UnlockPicture();
  for (int pass = 1; pass <= 19; ++pass) BlitPicture();
  EXPECT_LT(Screen.ZoomX, 1.0f);
  BlitPicture();
  EXPECT_EQ(Screen.ZoomX, 1.0f);
  EXPECT_EQ(Screen.ZoomY, 1.0f);
  EXPECT_EQ(fakes_.display.CanvasPixel(0, 51), 0x00FF00u);
  EXPECT_EQ(fakes_.display.CanvasPixel(719, 602), 0x00FF00u);
  EXPECT_NE(fakes_.display.CanvasPixel(0, 50), 0x00FF00u);

  // The sprite editor holding the screen: black instead of the picture.
  Shell.SpriteView = 2;
  BlitPicture();
  EXPECT_EQ(fakes_.display.CanvasPixel(360, 300), 0u);
}

}  // namespace
}  // namespace spine
