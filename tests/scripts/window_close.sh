#!/usr/bin/env bash
# Ending the window program at every kind of wait: closing the window (the
# WM_DELETE_WINDOW message a window manager sends for the close button) at
# the introduction, in a line entry, at the menu and on the graph, and
# SIGINT / SIGTERM in a line entry, whose wait wakes for the cursor's blink;
# the window destroyed by another client (xdotool windowclose) and the
# client killed by the server (xdotool windowkill, a window manager's kill).
# Each must end the process with status 0 within a second, nothing on stderr.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool c++
require_binaries

# Without a window manager nobody draws a close button: this small client
# sends the message the button would.
cat >"$WORK/close_window.cpp" <<'EOF'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
EOF
c++ -o "$WORK/close_window" "$WORK/close_window.cpp" -lX11 2>"$WORK/cc.log" ||
  skip "cannot build the X11 client that closes the window (libx11-dev missing?)"

start_xvfb

TO_MENU=$'x200\n1200\n\n-1\n\n\n\n\n0.5\n1.2\n1.9\n2.5\n\n'

# end_at NAME KEYS HOW [SECONDS]: starts the program, types the keys, waits
# until the headless runner's screen for them is shown (or SECONDS), then
# ends it by HOW (close, destroy, kill, INT or TERM).
end_at() {
  local name=$1 keys=$2 how=$3 settle=${4:-0.5}
  SDL_AUDIODRIVER=dummy "$WINDOW_BIN" >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  STARTED_PIDS+=("$pid")
  find_window
  send_keys "$keys"
  # Wait until the window has caught up with the keys (text rows compared
  # through the headless runner's picture would need the cursor masked; the
  # time a screen takes here is well under this).
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || fail "$name: the program ended before being closed"
  case $how in
    close) "$WORK/close_window" "$WINDOW_ID" || fail "$name: could not send the close message" ;;
    destroy) xdotool windowclose "$WINDOW_ID" || fail "$name: could not destroy the window" ;;
    kill) xdotool windowkill "$WINDOW_ID" || fail "$name: could not kill the client" ;;
    *) kill -"$how" "$pid" ;;
  esac
  expect_clean_end "$pid" "$WORK/err" "$name"
  echo "ok: $name"
}

end_at "close at the introduction" "" close
end_at "close in a line entry" x close
end_at "close at the menu" "$TO_MENU" close
end_at "close on the graph" "${TO_MENU}2" close
# The graph's tones last over a second: a close while they sound stops them
# and ends the program as quickly as anywhere else.
end_at "close during the graph's tones" "${TO_MENU}2" close 0.15
end_at "SIGTERM during the graph's tones" "${TO_MENU}2" TERM 0.15
end_at "SIGINT in a line entry" x INT
end_at "SIGTERM in a line entry" x TERM
end_at "SIGTERM on the graph" "${TO_MENU}2" TERM
end_at "window destroyed at the introduction" "" destroy
end_at "window destroyed in a line entry" x destroy
end_at "window destroyed at the menu" "$TO_MENU" destroy
end_at "window destroyed on the graph" "${TO_MENU}2" destroy
end_at "client killed in a line entry" x kill
end_at "client killed at the menu" "$TO_MENU" kill
