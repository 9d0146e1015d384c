// Preloaded into a window program: its first SDL_RenderPresent is carried
// out, then the process ends at once, so that the time from starting the
// program to its end is the time to its first frame on the display (SDL's
// X11 backend waits for the server to take the frame before it returns).
#include <dlfcn.h>
#include <unistd.h>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (real != nullptr) real(renderer);
  _exit(0);
}
