// Preloaded into the window program: notes when SDL hands it a key (a key
// press or typed text, from any of SDL's event calls) and, at the next
// SDL_RenderPresent or partial window update after it, writes the time from
// that key to the frame on the display, in microseconds, one line a frame,
// to the file named by FOUCAULT_KEY_LOG.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// When the oldest key not yet on the display was handed over, or 0.
long long key_at_us = 0;

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void note_event(int got, const SDL_Event* event) {
  if (got == 0 || event == nullptr || key_at_us != 0) return;
  if (event->type == SDL_KEYDOWN || event->type == SDL_TEXTINPUT) key_at_us = now_us();
}

void note_frame() {
  if (key_at_us == 0) return;
  const long long elapsed = now_us() - key_at_us;
  key_at_us = 0;
  if (const char* path = std::getenv("FOUCAULT_KEY_LOG")) {
    if (std::FILE* log = std::fopen(path, "a")) {
      std::fprintf(log, "%lld\n", elapsed);
      std::fclose(log);
    }
  }
}

}  // namespace

extern "C" {

int SDL_PollEvent(SDL_Event* event) {
  static const auto call = real<int (*)(SDL_Event*)>("SDL_PollEvent");
  const int got = call(event);
  note_event(got, event);
  return got;
}

int SDL_WaitEvent(SDL_Event* event) {
  static const auto call = real<int (*)(SDL_Event*)>("SDL_WaitEvent");
  const int got = call(event);
  note_event(got, event);
  return got;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static const auto call = real<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  const int got = call(event, timeout);
  note_event(got, event);
  return got;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto call = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  call(renderer);
  note_frame();
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto call =
      real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = call(window, rects, count);
  note_frame();
  return result;
}

}  // extern "C"
