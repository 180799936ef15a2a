// Counts the frames a program sends to its window, loaded with LD_PRELOAD:
// every SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects and
// SDL_RenderPresent call adds one to a 64-bit counter that lives in the file
// named by PRESENT_COUNT_FILE, so a script can read it while the program runs
// (`od -An -t u8 -N8 FILE`). A frame in which nothing changed is not sent and
// not counted. bench/idle_cost.sh uses it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;

namespace {

std::atomic<uint64_t>* counter = nullptr;

__attribute__((constructor)) void MapCounter() {
  const char* path = std::getenv("PRESENT_COUNT_FILE");
  if (!path || !*path) return;
  const int fd = open(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0) return;
  if (ftruncate(fd, sizeof(uint64_t)) == 0) {
    void* p = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) counter = static_cast<std::atomic<uint64_t>*>(p);
  }
  close(fd);
}

void Count() {
  if (counter) counter->fetch_add(1, std::memory_order_relaxed);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  Count();
  return next ? next(window) : -1;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
  static const auto next =
      Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  Count();
  return next ? next(window, rects, n) : -1;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  Count();
  if (next) next(renderer);
}
