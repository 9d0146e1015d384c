// The X11 side of the window's end: Xlib's error handlers and the window's
// DestroyNotify, seen through SDL's window-manager events.
#include "console/sdl/sdl_x11.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <cstring>

namespace foucault::sdl {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(FOUCAULT_X11)
namespace {

// Xlib's error handlers are process-wide C callbacks without a pointer of
// their own: what they need is kept here, set once when the window is
// watched.
struct X11Watch {
  Window window = 0;
  bool gone = false;
  XErrorHandler previous = nullptr;
};

X11Watch& x11_watch() {
  static X11Watch watch;
  return watch;
}

// Requests on the window after another client destroyed it fail with
// BadWindow or BadDrawable (SDL's own requests on it and, when the program
// ends, its destruction): they are expected then, and every other error
// goes to the handler that was in place.
int on_x11_error(Display* display, XErrorEvent* error) {
  X11Watch& watch = x11_watch();
  const bool about_window = error->resourceid == watch.window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (watch.gone || about_window) {
    watch.gone = true;
    return 0;
  }
  return watch.previous != nullptr ? watch.previous(display, error) : 0;
}

// The connection to the X server is lost (the window manager killed the
// client, the server ended): Xlib ends the process when this returns, and no
// X call can be made any more. Nothing is left to save (the journal is
// written whole as each set is typed): end as the close button does.
int on_x11_io_error(Display*) { _exit(0); }

}  // namespace

void watch_x11_window(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  X11Watch& watch = x11_watch();
  watch.window = info.info.x11.window;
  watch.previous = XSetErrorHandler(on_x11_error);
  XSetIOErrorHandler(on_x11_io_error);
  // SDL passes the raw X events on, the window's DestroyNotify among them.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool is_x11_window_destroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  X11Watch& watch = x11_watch();
  if (x_event.type != DestroyNotify || x_event.xdestroywindow.window != watch.window) return false;
  watch.gone = true;
  return true;
}

bool x11_window_gone() { return x11_watch().gone; }

bool set_x11_utf8_title(SDL_Window* window, const std::string& title) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, info.info.x11.window, name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XFlush(display);
  return true;
}

#else

void watch_x11_window(SDL_Window*) {}
bool is_x11_window_destroyed(const SDL_Event&) { return false; }
bool x11_window_gone() { return false; }
bool set_x11_utf8_title(SDL_Window*, const std::string&) { return false; }

#endif

}  // namespace foucault::sdl
