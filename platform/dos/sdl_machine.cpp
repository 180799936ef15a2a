// SdlMachine: window, key events, tick count and OPL2 audio on SDL2. The
// picture is scaled into the window's own surface, only the rows that changed;
// a caller waiting for the next BIOS tick sleeps until it is due.
#include "platform/dos/sdl_machine.h"

#include <SDL.h>
#include <adplug/emuopl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/scaler.h"

namespace dos {

struct SdlMachine::Impl {
  bool ok = false;
  std::string error;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;   // only where the window has no surface
  SDL_Texture* texture = nullptr;
  int tex_w = 0, tex_h = 0;
  uint32_t last_present = 0;
  uint32_t last_tick_read = 0xFFFFFFFF;
  SDL_AudioDeviceID audio = 0;
  std::mutex opl_lock;
  std::unique_ptr<CEmuopl> opl;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> shown;        // the picture last put in the window
  int shown_w = 0, shown_h = 0;
  bool stale = true;                  // the window needs the picture again
  std::deque<SDL_Event> events;       // taken from SDL, not yet handled
  platform::RowScaler scaler;         // the picture over the whole window
  std::vector<uint8_t> made;
  std::vector<SDL_Rect> rects;

  // The picture scaled over the whole of the window's surface by nearest
  // pixel: only the window rows that show picture rows that changed are
  // made again, in the surface's own pixel layout, and shown.
  bool PresentSurface(int w, int h) {
    SDL_Surface* out = SDL_GetWindowSurface(window);
    if (!out || w <= 0 || h <= 0 || out->w <= 0 || out->h <= 0) return false;
    const SDL_PixelFormat* f = out->format;
    if (f->BytesPerPixel != 4 || out->pitch % 4 != 0 || f->Rloss || f->Gloss || f->Bloss) {
      SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                           SDL_PIXELFORMAT_RGB888);
      if (!in) return false;
      SDL_BlitScaled(in, nullptr, out, nullptr);
      SDL_FreeSurface(in);
      SDL_UpdateWindowSurface(window);
      return true;
    }
    const platform::PixelLayout layout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    bool whole = stale || w != shown_w || h != shown_h;
    if (!scaler.Is(w, h, out->w, out->h, false, layout)) {
      scaler.Configure(w, h, out->w, out->h, false, layout);
      whole = true;
    }
    made.assign(static_cast<size_t>(out->h), whole ? 1 : 0);
    for (int v = 0; v < h && !whole; ++v) {
      const size_t at = static_cast<size_t>(v) * static_cast<size_t>(w);
      if (std::memcmp(&pixels[at], &shown[at], static_cast<size_t>(w) * 4) == 0) continue;
      auto [first, last] = scaler.RowsReading(v, v + 1);
      std::fill(made.begin() + first, made.begin() + last, uint8_t{1});
    }
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    scaler.NewFrame();
    rects.clear();
    for (int y = 0; y < out->h; ++y) {
      if (!made[static_cast<size_t>(y)]) continue;
      scaler.Row(y, 0, out->w,
                 reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                             static_cast<size_t>(y) * out->pitch),
                 pixels.data(), w);
      if (!rects.empty() && rects.back().y + rects.back().h == y) ++rects.back().h;
      else rects.push_back({0, y, out->w, 1});
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    return true;
  }

  static void Mix(void* user, Uint8* stream, int len) {
    auto* self = static_cast<Impl*>(user);
    std::lock_guard<std::mutex> lock(self->opl_lock);
    self->opl->update(reinterpret_cast<short*>(stream), len / 2);
  }
};

SdlMachine::SdlMachine(uint16_t adlib_port, const std::string& title)
    : PcMachine(adlib_port), impl_(std::make_unique<Impl>()) {
  RecordWrites(false);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
    impl_->error = SDL_GetError();
    return;
  }
  // A picture of at most 640 x 400 a few times a second: the window's own
  // surface does, without an OpenGL texture behind it.
  const char* video = SDL_GetCurrentVideoDriver();
  if (video && (std::strcmp(video, "x11") == 0 || std::strcmp(video, "offscreen") == 0 ||
                std::strcmp(video, "dummy") == 0))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   640, 480, SDL_WINDOW_RESIZABLE);
  if (!impl_->window) {
    impl_->error = SDL_GetError();
    return;
  }
  if (!SDL_GetWindowSurface(impl_->window)) {
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
    if (!impl_->renderer)
      impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) {
      impl_->error = SDL_GetError();
      return;
    }
  }
  impl_->opl = std::make_unique<CEmuopl>(44100, true, false);
  impl_->opl->init();
  if (SDL_WasInit(SDL_INIT_AUDIO)) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Impl::Mix;
    want.userdata = impl_.get();
    impl_->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (impl_->audio) SDL_PauseAudioDevice(impl_->audio, 0);
  }
  impl_->ok = true;
}

SdlMachine::~SdlMachine() {
  if (impl_->audio) SDL_CloseAudioDevice(impl_->audio);
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_Quit();
}

bool SdlMachine::Ok() const { return impl_->ok; }
std::string SdlMachine::Error() const { return impl_->error; }

namespace {
// 18.2065 ticks per second (1193182 / 65536).
uint64_t TickAt(uint64_t ms) { return ms * 1193182ull / 65536000ull; }
uint64_t TickStart(uint64_t tick) { return (tick * 65536000ull + 1193181ull) / 1193182ull; }
}  // namespace

uint32_t SdlMachine::ReadTicks() {
  Pump(false);
  uint64_t now = SDL_GetTicks64();
  uint64_t t = TickAt(now);
  if (static_cast<uint32_t>(t) == impl_->last_tick_read) {
    // The caller waits for the next tick: sleep until it is due.
    uint64_t due = TickStart(t + 1);
    SDL_Delay(static_cast<Uint32>(std::clamp<uint64_t>(due - std::min(due, now), 1, 60)));
    Pump(false);
    t = TickAt(SDL_GetTicks64());
  }
  impl_->last_tick_read = static_cast<uint32_t>(t);
  return static_cast<uint32_t>(t);
}

void SdlMachine::Idle() {
  Pump(false);
  SDL_Delay(10);  // waiting for a key: a hundred looks a second are plenty
}

void SdlMachine::Poll() {
  // Often enough for a quit to be seen at once, seldom enough to cost nothing.
  uint32_t now = SDL_GetTicks();
  if (now - last_poll_ < 5) return;
  last_poll_ = now;
  Pump(false);
}

void SdlMachine::SetVideoMode(uint8_t mode) {
  PcMachine::SetVideoMode(mode);
  Pump(true);
}

void SdlMachine::Terminate(int status) {
  PcMachine::Terminate(status);
  Pump(true);
}

void SdlMachine::OnOplWrite(uint8_t reg, uint8_t value) {
  if (!impl_->opl) return;
  std::lock_guard<std::mutex> lock(impl_->opl_lock);
  impl_->opl->write(reg, value);
}

void SdlMachine::OnPrint(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void SdlMachine::Pump(bool force_present) {
  if (!impl_->ok) return;
  // A key pressed and released between two looks is released only at the
  // next look, so the program sees every press however short.
  SDL_Event polled;
  while (SDL_PollEvent(&polled)) impl_->events.push_back(polled);
  std::vector<SDL_Scancode> pressed;
  while (!impl_->events.empty()) {
    const SDL_Event e = impl_->events.front();
    if (e.type == SDL_KEYUP &&
        std::find(pressed.begin(), pressed.end(), e.key.keysym.scancode) != pressed.end())
      break;
    impl_->events.pop_front();
    if (e.type == SDL_KEYDOWN && !e.key.repeat) pressed.push_back(e.key.keysym.scancode);
    if (e.type == SDL_QUIT) RequestQuit();  // the program leaves as on Esc
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                      e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      impl_->stale = true;
    if ((e.type == SDL_KEYDOWN && !e.key.repeat) || e.type == SDL_KEYUP)
      for (uint8_t b : Set1Bytes(e.key.keysym.scancode, e.type == SDL_KEYDOWN)) KeyboardByte(b);
  }
  uint32_t now = SDL_GetTicks();
  if (!force_present && now - impl_->last_present < 16) return;
  impl_->last_present = now;
  int w = 0, h = 0;
  Screen(impl_->pixels, w, h);
  if (!impl_->stale && w == impl_->shown_w && h == impl_->shown_h &&
      impl_->pixels == impl_->shown)
    return;  // the window shows this picture already
  if (impl_->renderer) {
    if (!impl_->texture || w != impl_->tex_w || h != impl_->tex_h) {
      if (impl_->texture) SDL_DestroyTexture(impl_->texture);
      impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, w, h);
      impl_->tex_w = w;
      impl_->tex_h = h;
    }
    if (!impl_->texture) return;
    SDL_UpdateTexture(impl_->texture, nullptr, impl_->pixels.data(), w * 4);
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
  } else if (!impl_->PresentSurface(w, h)) {
    return;
  }
  impl_->shown = impl_->pixels;
  impl_->shown_w = w;
  impl_->shown_h = h;
  impl_->stale = false;
}

}  // namespace dos
