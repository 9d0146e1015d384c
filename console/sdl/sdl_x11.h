// A window taken from the program under X11: destroyed by another client
// (xdotool windowclose, a window manager's kill of the window) or gone with
// the connection to the X server. Either ends the program as the close button
// does, without the Xlib error report and exit status 1 of Xlib's defaults.
#pragma once

#include <SDL.h>

#include <string>

namespace foucault::sdl {

// Starts watching the window when SDL shows it through X11; does nothing
// under any other video driver.
void watch_x11_window(SDL_Window* window);

// Whether the event is the X11 notice that the watched window was destroyed.
bool is_x11_window_destroyed(const SDL_Event& event);

// Sets the window's _NET_WM_NAME, the title window managers show, to the
// UTF-8 text; false (and nothing done) under any other video driver.
bool set_x11_utf8_title(SDL_Window* window, const std::string& title);

// Whether an X error has shown the watched window gone (a request on it
// failed because it no longer exists).
bool x11_window_gone();

}  // namespace foucault::sdl
