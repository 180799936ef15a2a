// Display, input and audio on SDL2. Without a graphics processor the display
// copies what changed on the canvas straight into the window's own surface
// (scaling it only in full screen); with one it draws the canvas through an
// accelerated renderer's streaming texture. The input turns SDL events into
// the shared key state through one scancode table; the audio mixes in SDL's
// callback.
#include "platform/sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/canvas_view.h"
#include "platform/mixer.h"

namespace platform::sdl {

namespace {

// SDL scancode -> Windows virtual-key code. The keypad rows map by position.
struct KeyRow {
  SDL_Scancode scancode;
  int vk;
};
constexpr KeyRow kKeyTable[] = {
    {SDL_SCANCODE_BACKSPACE, vk::Back},     {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_RETURN, vk::Return},      {SDL_SCANCODE_RETURN2, vk::Return},
    {SDL_SCANCODE_KP_ENTER, vk::Return},    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_CAPSLOCK, vk::Capital},   {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_SPACE, vk::Space},        {SDL_SCANCODE_PAGEUP, vk::Prior},
    {SDL_SCANCODE_PAGEDOWN, vk::Next},      {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_HOME, vk::Home},          {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_UP, vk::Up},              {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_DOWN, vk::Down},          {SDL_SCANCODE_PRINTSCREEN, vk::Snapshot},
    {SDL_SCANCODE_INSERT, vk::Insert},      {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_0, vk::Key0 + 0},         {SDL_SCANCODE_1, vk::Key0 + 1},
    {SDL_SCANCODE_2, vk::Key0 + 2},         {SDL_SCANCODE_3, vk::Key0 + 3},
    {SDL_SCANCODE_4, vk::Key0 + 4},         {SDL_SCANCODE_5, vk::Key0 + 5},
    {SDL_SCANCODE_6, vk::Key0 + 6},         {SDL_SCANCODE_7, vk::Key0 + 7},
    {SDL_SCANCODE_8, vk::Key0 + 8},         {SDL_SCANCODE_9, vk::Key0 + 9},
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_LGUI, vk::LWin},          {SDL_SCANCODE_RGUI, vk::RWin},
    {SDL_SCANCODE_APPLICATION, vk::Apps},
    {SDL_SCANCODE_KP_0, vk::Numpad0 + 0},   {SDL_SCANCODE_KP_1, vk::Numpad0 + 1},
    {SDL_SCANCODE_KP_2, vk::Numpad0 + 2},   {SDL_SCANCODE_KP_3, vk::Numpad0 + 3},
    {SDL_SCANCODE_KP_4, vk::Numpad0 + 4},   {SDL_SCANCODE_KP_5, vk::Numpad0 + 5},
    {SDL_SCANCODE_KP_6, vk::Numpad0 + 6},   {SDL_SCANCODE_KP_7, vk::Numpad0 + 7},
    {SDL_SCANCODE_KP_8, vk::Numpad0 + 8},   {SDL_SCANCODE_KP_9, vk::Numpad0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply}, {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract},  {SDL_SCANCODE_KP_PERIOD, vk::Decimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},   {SDL_SCANCODE_KP_COMMA, vk::Separator},
    {SDL_SCANCODE_F1, vk::F1 + 0},   {SDL_SCANCODE_F2, vk::F1 + 1},   {SDL_SCANCODE_F3, vk::F1 + 2},
    {SDL_SCANCODE_F4, vk::F1 + 3},   {SDL_SCANCODE_F5, vk::F1 + 4},   {SDL_SCANCODE_F6, vk::F1 + 5},
    {SDL_SCANCODE_F7, vk::F1 + 6},   {SDL_SCANCODE_F8, vk::F1 + 7},   {SDL_SCANCODE_F9, vk::F1 + 8},
    {SDL_SCANCODE_F10, vk::F1 + 9},  {SDL_SCANCODE_F11, vk::F1 + 10}, {SDL_SCANCODE_F12, vk::F1 + 11},
    {SDL_SCANCODE_F13, vk::F1 + 12}, {SDL_SCANCODE_F14, vk::F1 + 13}, {SDL_SCANCODE_F15, vk::F1 + 14},
    {SDL_SCANCODE_F16, vk::F1 + 15}, {SDL_SCANCODE_F17, vk::F1 + 16}, {SDL_SCANCODE_F18, vk::F1 + 17},
    {SDL_SCANCODE_F19, vk::F1 + 18}, {SDL_SCANCODE_F20, vk::F1 + 19}, {SDL_SCANCODE_F21, vk::F1 + 20},
    {SDL_SCANCODE_F22, vk::F1 + 21}, {SDL_SCANCODE_F23, vk::F1 + 22}, {SDL_SCANCODE_F24, vk::F1 + 23},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock}, {SDL_SCANCODE_SCROLLLOCK, vk::Scroll},
    {SDL_SCANCODE_LSHIFT, vk::LShift},      {SDL_SCANCODE_RSHIFT, vk::RShift},
    {SDL_SCANCODE_LCTRL, vk::LControl},     {SDL_SCANCODE_RCTRL, vk::RControl},
    {SDL_SCANCODE_LALT, vk::LMenu},         {SDL_SCANCODE_RALT, vk::RMenu},
    {SDL_SCANCODE_SEMICOLON, vk::Oem1},     {SDL_SCANCODE_EQUALS, vk::OemPlus},
    {SDL_SCANCODE_COMMA, vk::OemComma},     {SDL_SCANCODE_MINUS, vk::OemMinus},
    {SDL_SCANCODE_PERIOD, vk::OemPeriod},   {SDL_SCANCODE_SLASH, vk::Oem2},
    {SDL_SCANCODE_GRAVE, vk::Oem3},         {SDL_SCANCODE_LEFTBRACKET, vk::Oem4},
    {SDL_SCANCODE_BACKSLASH, vk::Oem5},     {SDL_SCANCODE_RIGHTBRACKET, vk::Oem6},
    {SDL_SCANCODE_APOSTROPHE, vk::Oem7},    {SDL_SCANCODE_NONUSBACKSLASH, vk::Oem102},
    {SDL_SCANCODE_NONUSHASH, vk::Oem5},
};

const std::array<uint8_t, SDL_NUM_SCANCODES>& KeyLookup() {
  static const std::array<uint8_t, SDL_NUM_SCANCODES> table = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (const KeyRow& row : kKeyTable) t[row.scancode] = static_cast<uint8_t>(row.vk);
    return t;
  }();
  return table;
}

// Characters that Windows also reports as typed for these keys.
int ControlChar(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_RETURN2: case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return 0;
  }
}

// Decodes UTF-8 text into code points.
template <typename F>
void ForEachCodePoint(const char* text, F f) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    int cp = 0, extra = 0;
    if (*s < 0x80) cp = *s, extra = 0;
    else if ((*s & 0xE0) == 0xC0) cp = *s & 0x1F, extra = 1;
    else if ((*s & 0xF0) == 0xE0) cp = *s & 0x0F, extra = 2;
    else if ((*s & 0xF8) == 0xF0) cp = *s & 0x07, extra = 3;
    else { ++s; continue; }
    ++s;
    bool ok = true;
    for (int i = 0; i < extra; ++i, ++s) {
      if ((*s & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (*s & 0x3F);
    }
    if (ok) f(cp);
  }
}

class SdlInput;

class SdlDisplay : public Display {
 public:
  explicit SdlDisplay(SdlInput* input) : input_(input) {}
  ~SdlDisplay() override { Close(); }

  bool Open(const WindowSpec& spec) override;
  void Close() override;
  bool IsOpen() const override { return window_ != nullptr && (renderer_ != nullptr || surface_); }
  Size DesktopSize() override;
  void SetTitle(const std::string& title) override;
  void ShowPointer(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
  void CentreWindow() override;
  void Flip() override;

  // Window pixel to canvas pixel.
  void ToCanvas(int wx, int wy, int& cx, int& cy) const;
  bool ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height);
  std::string RendererName() const;
  SDL_Window* Window() const { return window_; }
  // Shows the canvas again after the window was uncovered.
  void Refresh() {
    whole_ = true;
    if (IsOpen()) Present(true);
  }

 private:
  bool MakeRenderer();
  void DropRenderer();
  void Present(bool show);
  void PresentSurface(bool show);
  void PresentRenderer();
  void CopyInto(SDL_Surface* out, const SDL_Rect& t, bool whole);
  void ScaleInto(SDL_Surface* out, const SDL_Rect& t, bool whole);
  void Pend(const SDL_Rect& r);
  bool OutputSize(int& w, int& h) const;
  SDL_Rect Target() const;

  SdlInput* input_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;   // with a graphics processor
  SDL_Texture* texture_ = nullptr;
  bool surface_ = false;               // drawing into the window's surface instead
  bool whole_ = true;                  // everything to be shown again
  SDL_Surface* shown_surface_ = nullptr;  // the window surface last drawn into
  std::vector<SDL_Rect> pending_;      // drawn into the surface, not yet shown
  CanvasView view_;                    // full screen: the canvas scaled
  std::vector<uint8_t> made_;          // the target's rows made this time
  SDL_Surface* shadow_ = nullptr;      // for a window surface not of 32-bit pixels
  Driver driver_ = Driver::OpenGL;
  // A window manager's frame around the window: top, left, bottom, right.
  struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool Empty() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    bool operator==(const Frame&) const = default;
  };
  static Frame FrameOf(SDL_Window* window);
  // Takes in the window's events until its frame is `frame` again (two
  // seconds at most).
  void AwaitFrame(const Frame& frame);
  // Where the window was before full screen; CENTERED when it started there.
  int windowed_x_ = SDL_WINDOWPOS_CENTERED, windowed_y_ = SDL_WINDOWPOS_CENTERED;
  Frame windowed_frame_;
  bool windowed_known_ = false;
  std::string title_;
  std::chrono::steady_clock::time_point deadline_{};
};

class SdlInput : public Input {
 public:
  void Poll() override;
  void Attach(SdlDisplay* display) { display_ = display; }
  void OpenJoysticks();
  void CloseJoysticks();
  int JoystickCount() const override { return static_cast<int>(joysticks_.size()); }
  float JoystickAxis(int j, int axis) const override;
  bool JoystickButton(int j, int button) const override;
  int JoystickButtonCount(int j) const override;

 private:
  SdlDisplay* display_ = nullptr;
  std::vector<SDL_Joystick*> joysticks_;
};

class SdlAudio : public Audio {
 public:
  ~SdlAudio() override { Close(); }
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return device_ != 0; }
  void PlayLooping(int channel, const Sample& sample, float volume) override;
  void SetVolume(int channel, float volume) override;
  void SetRate(int channel, float factor) override;
  float Volume(int channel) const override;
  float Rate(int channel) const override;
  std::string LastError() const override { return error_; }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  static bool Valid(int c) { return c >= 0 && c < kChannels; }
  SDL_AudioDeviceID device_ = 0;
  int output_rate_ = 44100;
  std::array<MixChannel, kChannels> mix_;
  std::array<Sample, kChannels> samples_;
  std::string error_;
};

// ---- display ---------------------------------------------------------------

// True where an accelerated renderer may be had: SDL's offscreen and dummy
// drivers show nothing, and a machine without a render node has only a
// software OpenGL, dearer than copying into the window surface ourselves.
bool GpuLikely() {
  const char* video = SDL_GetCurrentVideoDriver();
  if (!video || std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0)
    return false;
  for (int n = 128; n < 192; ++n) {
    std::string node = "/dev/dri/renderD" + std::to_string(n);
    if (access(node.c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

// An OpenGL renderer that draws in software after all (Mesa's llvmpipe or
// softpipe, an X server without direct rendering).
bool SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* text = get_string(0x1F01);  // GL_RENDERER
  if (!text) return false;
  std::string name(reinterpret_cast<const char*>(text));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swr"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

bool SdlDisplay::MakeRenderer() {
  // "OpenGL" takes an accelerated OpenGL renderer where there is a graphics
  // processor; everything else (and a renderer named in SDL_RENDER_DRIVER
  // that cannot be had) draws into the window surface.
  surface_ = false;
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) {
    if (SDL_strcasecmp(named, "software") != 0) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  } else if (driver_ == Driver::OpenGL && GpuLikely()) {
    for (const char* name : {"opengl", "opengles2"}) {
      for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n && !renderer_; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(name, info.name) == 0)
          renderer_ = SDL_CreateRenderer(window_, i, SDL_RENDERER_ACCELERATED);
      }
      if (renderer_) break;
    }
    if (renderer_ && SoftwareGl(renderer_)) SDL_DestroyRenderer(renderer_), renderer_ = nullptr;
  }
  if (renderer_) return true;
  if (SDL_GetWindowSurface(window_)) {
    surface_ = true;
    whole_ = true;
    return true;
  }
  // No surface of its own on this video driver: any renderer SDL has.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  return true;
}

void SdlDisplay::DropRenderer() {
  if (texture_) SDL_DestroyTexture(texture_), texture_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_), renderer_ = nullptr;
  surface_ = false;
  shown_surface_ = nullptr;
  pending_.clear();
  if (shadow_) SDL_FreeSurface(shadow_), shadow_ = nullptr;
}

bool SdlDisplay::Open(const WindowSpec& requested) {
  WindowSpec spec = requested;
  spec.width = std::clamp(spec.width, 1, 16384);
  spec.height = std::clamp(spec.height, 1, 16384);
  spec.refresh_hz = std::clamp(spec.refresh_hz, 1, 1000);

  if (window_ && spec.driver != driver_) DropRenderer();  // a new driver, a new renderer
  driver_ = spec.driver;
  Uint32 fs = spec.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  if (!window_) {
    // A full-screen window starts out covering the display (see below).
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, spec.width, spec.height};
    SDL_Rect screen;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (spec.full_screen && SDL_GetDisplayBounds(0, &screen) == 0) place = screen, flags |= fs;
    window_ = SDL_CreateWindow(title_.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!window_) {
      error_ = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
  }
  // The renderer first: creating one may remake the window, losing its place.
  if (!renderer_ && !surface_ && !MakeRenderer()) {
    Close();
    return false;
  }
  bool was_full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (spec.full_screen && !was_full) {
    // The place to come back to: where the window is, and its frame.
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    windowed_frame_ = FrameOf(window_);
    windowed_known_ = true;
    SDL_Rect bounds;
    if (windowed_frame_.Empty() &&
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
      // Cover the display first: without a window manager the X server never
      // sees the full-screen request and the window would keep its size.
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
  }
  SDL_SetWindowFullscreen(window_, fs);
  if (!spec.full_screen) {
    // A window manager puts its frame back only after the window has left
    // full screen; a window placed before that would come back lower and
    // further right by the frame's size, once more on every round trip.
    if (was_full && windowed_known_) AwaitFrame(windowed_frame_);
    SDL_SetWindowSize(window_, spec.width, spec.height);
    if (was_full) SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
  }
  bool same_size = canvas_.Width() == spec.width && canvas_.Height() == spec.height;
  if (texture_ && !same_size) SDL_DestroyTexture(texture_), texture_ = nullptr;
  if (renderer_ && !texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 spec.width, spec.height);
    if (!texture_) {
      error_ = std::string("cannot create the canvas texture: ") + SDL_GetError();
      Close();
      return false;
    }
  }
  if (!same_size) canvas_.Resize(spec.width, spec.height);
  whole_ = true;
  spec_ = spec;
  SDL_StartTextInput();
  deadline_ = std::chrono::steady_clock::now();
  return true;
}

SdlDisplay::Frame SdlDisplay::FrameOf(SDL_Window* window) {
  Frame f;
  if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
  return f;
}

void SdlDisplay::AwaitFrame(const Frame& frame) {
  const Uint64 until = SDL_GetTicks64() + 2000;
  for (;;) {
    SDL_PumpEvents();  // the frame's size comes as a property change; the events stay queued
    if (FrameOf(window_) == frame || SDL_GetTicks64() >= until) return;
    SDL_Delay(2);
  }
}

void SdlDisplay::Close() {
  DropRenderer();
  if (window_) SDL_DestroyWindow(window_), window_ = nullptr;
  windowed_x_ = windowed_y_ = SDL_WINDOWPOS_CENTERED;
  windowed_known_ = false;
}

Size SdlDisplay::DesktopSize() {
  SDL_DisplayMode mode;
  int index = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDesktopDisplayMode(index, &mode) != 0) return {1024, 768};
  return {mode.w, mode.h};
}

void SdlDisplay::SetTitle(const std::string& title) {
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlDisplay::CentreWindow() {
  if (!window_ || spec_.full_screen) return;
  Size desk = DesktopSize();
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  int outer_w = w + left + right, outer_h = h + top + bottom;
  int x = desk.width / 2 - outer_w / 2;
  int y = static_cast<int>(desk.height / 2.1 - outer_h / 2);
  SDL_SetWindowPosition(window_, x + left, y + top);
}

bool SdlDisplay::OutputSize(int& w, int& h) const {
  w = h = 0;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  } else if (surface_ && window_) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (s) w = s->w, h = s->h;
  }
  return w > 0 && h > 0;
}

// Where the canvas goes in the window: all of it in a window, the largest
// aspect-keeping rectangle in full screen.
SDL_Rect SdlDisplay::Target() const {
  int ow = 0, oh = 0;
  OutputSize(ow, oh);
  int cw = canvas_.Width(), ch = canvas_.Height();
  if (ow <= 0 || oh <= 0 || cw <= 0 || ch <= 0) return {0, 0, cw, ch};
  if (!spec_.full_screen && ow == cw && oh == ch) return {0, 0, cw, ch};
  double s = std::min(static_cast<double>(ow) / cw, static_cast<double>(oh) / ch);
  int w = std::max(1, static_cast<int>(cw * s)), h = std::max(1, static_cast<int>(ch * s));
  return {(ow - w) / 2, (oh - h) / 2, w, h};
}

void SdlDisplay::ToCanvas(int wx, int wy, int& cx, int& cy) const {
  if (!IsOpen()) { cx = wx, cy = wy; return; }
  SDL_Rect t = Target();
  cx = static_cast<int>(std::floor((wx - t.x) * static_cast<double>(canvas_.Width()) / t.w));
  cy = static_cast<int>(std::floor((wy - t.y) * static_cast<double>(canvas_.Height()) / t.h));
}

void SdlDisplay::Present(bool show) {
  if (surface_) {
    PresentSurface(show);
    return;
  }
  PresentRenderer();
  if (show) SDL_RenderPresent(renderer_);
}

// Only what changed goes into the streaming texture; the renderer then draws
// the whole of it, as a back buffer holds nothing from the last frame.
void SdlDisplay::PresentRenderer() {
  Canvas::Box box = canvas_.TakeDirty();
  if (whole_) box = {0, 0, canvas_.Width(), canvas_.Height()};
  whole_ = false;
  if (!box.Empty()) {
    SDL_Rect r{box.x, box.y, box.w, box.h};
    SDL_UpdateTexture(texture_, &r, canvas_.Pixels() + static_cast<size_t>(box.y) * canvas_.Width() + box.x,
                      canvas_.Width() * 4);
  }
  SDL_Rect t = Target();
  bool whole = t.w % canvas_.Width() == 0 && t.h % canvas_.Height() == 0;
  SDL_SetTextureScaleMode(texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &t);
}

void SdlDisplay::Pend(const SDL_Rect& r) {
  if (SDL_RectEmpty(&r)) return;
  if (pending_.size() >= 64) {
    // Many pieces: one box around them all.
    SDL_Rect all = pending_.front();
    for (const SDL_Rect& p : pending_) SDL_UnionRect(&all, &p, &all);
    pending_.assign(1, all);
  }
  pending_.push_back(r);
}

// Where the window's surface takes the 8-bit channels of 32-bit pixels as
// they are; false for any other kind of pixel.
static bool LayoutOf(const SDL_Surface* s, PixelLayout& layout) {
  const SDL_PixelFormat* f = s->format;
  if (f->BytesPerPixel != 4 || s->pitch % 4 != 0 || f->Rloss || f->Gloss || f->Bloss) return false;
  layout = {f->Rshift, f->Gshift, f->Bshift, f->Amask};
  return true;
}

// One to one: the changed box of the canvas is copied in.
void SdlDisplay::CopyInto(SDL_Surface* out, const SDL_Rect& t, bool whole) {
  const int cw = canvas_.Width(), ch = canvas_.Height();
  Canvas::Box box = canvas_.TakeDirty();
  if (whole) box = {0, 0, cw, ch};
  if (box.Empty()) return;
  // The canvas seen as a surface (no copy), 0x00RRGGBB.
  SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(canvas_.Pixels()), cw,
                                                       ch, 32, cw * 4, SDL_PIXELFORMAT_RGB888);
  if (!in) return;
  SDL_Rect from{box.x, box.y, box.w, box.h};
  SDL_Rect to{t.x + box.x, t.y + box.y, box.w, box.h};
  SDL_Rect shown = to;
  SDL_BlitSurface(in, &from, out, &to);
  SDL_FreeSurface(in);
  Pend(shown);
}

// Scaled (full screen): the rows of the target that changed are made again
// straight in the surface's own pixel layout, and only they are shown.
void SdlDisplay::ScaleInto(SDL_Surface* out, const SDL_Rect& t, bool whole) {
  PixelLayout layout;
  const bool direct = LayoutOf(out, layout);
  uint32_t* base = nullptr;
  int pitch = 0;
  if (direct) {
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return;
    base = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                       static_cast<size_t>(t.y) * out->pitch) + t.x;
    pitch = out->pitch / 4;
  } else {
    if (!shadow_ || shadow_->w != t.w || shadow_->h != t.h) {
      if (shadow_) SDL_FreeSurface(shadow_);
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_RGB888);
      if (!shadow_) return;
      whole = true;
    }
    layout = {};
    base = static_cast<uint32_t*>(shadow_->pixels);
    pitch = shadow_->pitch / 4;
  }
  view_.Show(canvas_, t.w, t.h, base, pitch, layout, whole, made_);
  if (direct && SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  for (int y = 0; y < t.h;) {
    if (!made_[static_cast<size_t>(y)]) { ++y; continue; }
    int end = y + 1;
    while (end < t.h && made_[static_cast<size_t>(end)]) ++end;
    SDL_Rect to{t.x, t.y + y, t.w, end - y};
    if (!direct) {
      SDL_Rect from{0, y, t.w, end - y};
      SDL_Rect into = to;
      SDL_BlitSurface(shadow_, &from, out, &into);
    }
    Pend(to);
    y = end;
  }
}

// The canvas goes into the middle of the window's surface: one to one in a
// window, scaled in full screen; only what changed is made and shown again.
void SdlDisplay::PresentSurface(bool show) {
  SDL_Surface* out = SDL_GetWindowSurface(window_);
  if (!out) return;
  if (out != shown_surface_) whole_ = true, shown_surface_ = out;
  const SDL_Rect t = Target();
  const bool whole = whole_;
  whole_ = false;
  if (whole) {
    if (t.x != 0 || t.y != 0 || t.w != out->w || t.h != out->h) SDL_FillRect(out, nullptr, 0);
    Pend({0, 0, out->w, out->h});
  }
  if (t.w == canvas_.Width() && t.h == canvas_.Height()) CopyInto(out, t, whole);
  else ScaleInto(out, t, whole);
  if (show && !pending_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, pending_.data(), static_cast<int>(pending_.size()));
    pending_.clear();
  }
}

void SdlDisplay::Flip() {
  if (input_) input_->Poll();
  if (IsOpen()) Present(true);
  // Pace to the refresh rate whether or not the display waits for it.
  using namespace std::chrono;
  auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / spec_.refresh_hz));
  auto now = steady_clock::now();
  deadline_ += period;
  if (deadline_ < now - period) deadline_ = now;  // fell far behind: start again
  if (deadline_ > now) std::this_thread::sleep_until(deadline_);
}

bool SdlDisplay::ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (!IsOpen()) return false;
  Present(false);
  if (surface_) {
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (!out) return false;
    width = out->w, height = out->h;
    pixels.assign(static_cast<size_t>(width) * height, 0u);
    if (SDL_ConvertPixels(width, height, out->format->format, out->pixels, out->pitch,
                          SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) != 0)
      return false;
  } else {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    pixels.assign(static_cast<size_t>(width) * height, 0u);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                             width * 4) != 0)
      return false;
  }
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return true;
}

std::string SdlDisplay::RendererName() const {
  if (surface_ && window_) return "software";
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
  return info.name;
}

// ---- input -----------------------------------------------------------------

void SdlInput::Poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        FeedQuit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) FeedQuit();
        if ((e.window.event == SDL_WINDOWEVENT_EXPOSED ||
             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) && display_)
          display_->Refresh();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        SDL_Scancode sc = e.key.keysym.scancode;
        bool down = e.type == SDL_KEYDOWN;
        if (down) {
          int c = ControlChar(sc);
          if (c) FeedChar(c);  // typed again on auto-repeat, like the key's character
        }
        if (e.key.repeat) break;
        int code = VirtualKeyFromScancode(sc);
        if (code) FeedKey(code, down);
        break;
      }
      case SDL_TEXTINPUT:
        ForEachCodePoint(e.text.text, [this](int cp) { FeedChar(cp); });
        break;
      case SDL_MOUSEMOTION: {
        int x = e.motion.x, y = e.motion.y;
        if (display_) display_->ToCanvas(e.motion.x, e.motion.y, x, y);
        FeedMouseMove(x, y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int x = e.button.x, y = e.button.y;
        if (display_) display_->ToCanvas(e.button.x, e.button.y, x, y);
        FeedMouseMove(x, y);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        switch (e.button.button) {
          case SDL_BUTTON_LEFT: FeedMouseButton(vk::LButton, down); break;
          case SDL_BUTTON_RIGHT: FeedMouseButton(vk::RButton, down); break;
          case SDL_BUTTON_MIDDLE: FeedMouseButton(vk::MButton, down); break;
          case SDL_BUTTON_X1: FeedKey(0x05, down); break;
          case SDL_BUTTON_X2: FeedKey(0x06, down); break;
          default: break;
        }
        break;
      }
      default:
        break;
    }
  }
}

void SdlInput::OpenJoysticks() {
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    if (SDL_Joystick* j = SDL_JoystickOpen(i)) joysticks_.push_back(j);
}

void SdlInput::CloseJoysticks() {
  for (SDL_Joystick* j : joysticks_) SDL_JoystickClose(j);
  joysticks_.clear();
}

float SdlInput::JoystickAxis(int j, int axis) const {
  if (j < 0 || j >= JoystickCount() || axis < 0 || axis >= SDL_JoystickNumAxes(joysticks_[j]))
    return 0.0f;
  float v = SDL_JoystickGetAxis(joysticks_[j], axis) / 32767.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

bool SdlInput::JoystickButton(int j, int button) const {
  if (j < 0 || j >= JoystickCount() || button < 0 ||
      button >= SDL_JoystickNumButtons(joysticks_[j]))
    return false;
  return SDL_JoystickGetButton(joysticks_[j], button) != 0;
}

int SdlInput::JoystickButtonCount(int j) const {
  if (j < 0 || j >= JoystickCount()) return 0;
  return std::max(0, SDL_JoystickNumButtons(joysticks_[j]));
}

// ---- audio -----------------------------------------------------------------

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  auto* a = static_cast<SdlAudio*>(self);
  MixChannels(a->mix_.data(), kChannels, reinterpret_cast<int16_t*>(stream),
              static_cast<size_t>(len) / 2, a->output_rate_);
}

bool SdlAudio::Open() {
  if (device_) return true;
  error_.clear();
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = this;
  auto open_device = [&] {
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device
    return device_ != 0;
  };
  bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!started || !open_device()) {
    // No usable sound device: run silent on the dummy driver rather than not at all.
    error_ = std::string("no audio device, running silent: ") + SDL_GetError();
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started || !open_device()) {
      error_ = std::string("cannot start audio: ") + SDL_GetError();
      if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  output_rate_ = have.freq > 0 ? have.freq : 44100;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::PlayLooping(int channel, const Sample& sample, float volume) {
  if (!Valid(channel)) return;
  if (device_) SDL_LockAudioDevice(device_);  // only here: the sample itself changes
  samples_[channel] = sample;
  MixChannel& m = mix_[channel];
  m.data = samples_[channel].data.data();
  m.length = samples_[channel].data.size();
  m.rate = samples_[channel].rate;
  m.position = 0.0;
  m.factor.store(1.0f);
  if (device_) SDL_UnlockAudioDevice(device_);
  SetVolume(channel, volume);
}

void SdlAudio::SetVolume(int channel, float volume) {
  if (!Valid(channel)) return;
  if (std::isnan(volume)) volume = 0.0f;
  mix_[channel].volume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

void SdlAudio::SetRate(int channel, float factor) {
  if (!Valid(channel)) return;
  if (std::isnan(factor)) factor = 1.0f;
  mix_[channel].factor.store(std::clamp(factor, 1.0f / 64, 64.0f), std::memory_order_relaxed);
}

float SdlAudio::Volume(int channel) const {
  return Valid(channel) ? mix_[channel].volume.load(std::memory_order_relaxed) : 0.0f;
}

float SdlAudio::Rate(int channel) const {
  return Valid(channel) ? mix_[channel].factor.load(std::memory_order_relaxed) : 1.0f;
}

}  // namespace

int VirtualKeyFromScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return KeyLookup()[scancode];
}

// ---- system ----------------------------------------------------------------

struct System::Impl {
  SdlInput input;
  SdlDisplay display{&input};
  SdlAudio audio;
  bool ok = false;
  bool joysticks = false;
  std::string error;
};

System::System() : impl_(std::make_unique<Impl>()) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours only set a flag
  InstallQuitSignals();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    impl_->error = std::string("cannot start SDL video: ") + SDL_GetError();
    return;
  }
  impl_->ok = true;
  // Where the video driver has window surfaces of its own, use them as they
  // are: SDL would otherwise put an OpenGL texture behind them.
  const char* video = SDL_GetCurrentVideoDriver();
  if (video && (std::strcmp(video, "x11") == 0 || std::strcmp(video, "offscreen") == 0 ||
                std::strcmp(video, "dummy") == 0))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  impl_->input.Attach(&impl_->display);
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {  // the count holds for the run
    impl_->joysticks = true;
    impl_->input.OpenJoysticks();
  }
}

System::~System() {
  impl_->audio.Close();
  impl_->display.Close();
  impl_->input.CloseJoysticks();
  if (impl_->joysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (impl_->ok) SDL_Quit();
}

bool System::Ok() const { return impl_->ok; }
std::string System::Error() const { return impl_->error; }
Display& System::display() { return impl_->display; }
Input& System::input() { return impl_->input; }
Audio& System::audio() { return impl_->audio; }

Backends System::MakeBackends(Dialogs* dialogs) {
  return {&impl_->display, &impl_->input, &impl_->audio, dialogs, &SystemClock()};
}

bool System::ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height) {
  return impl_->display.ReadWindow(pixels, width, height);
}

std::string System::RendererName() const { return impl_->display.RendererName(); }

uint64_t System::X11Window() const {
  SDL_Window* window = impl_->display.Window();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
  return 0;
}

void System::Repaint(bool whole) {
  if (!impl_->ok) return;
  SDL_PumpEvents();
  // Exposures are taken out of the queue here; everything else stays for the program.
  bool exposed = false;
  SDL_FilterEvents(
      [](void* flag, SDL_Event* e) -> int {
        if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_EXPOSED) return 1;
        *static_cast<bool*>(flag) = true;
        return 0;
      },
      &exposed);
  if (whole || exposed) impl_->display.Refresh();
}

void System::AwaitButtonsUp() {
  if (!impl_->ok) return;
  const uint64_t until = SDL_GetTicks64() + 2000;
  while (SDL_GetGlobalMouseState(nullptr, nullptr) != 0 && SDL_GetTicks64() < until) SDL_Delay(5);
  SDL_PumpEvents();  // the releases wait in the queue for the program's next look
}

}  // namespace platform::sdl
