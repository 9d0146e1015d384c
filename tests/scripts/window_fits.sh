#!/usr/bin/env bash
# On a 1280 x 960 screen under a window manager, 2 x would put the window's
# bottom rows under the screen's edge (the title bar takes the room): the
# window opens at 1 x, its frame wholly on the screen, and it carries the
# desktop entry's id as its class so that the desktop matches it to its
# launcher.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb openbox xdotool xwininfo xprop
require_binaries
start_xvfb 1280x960

start_window_manager
start_window

# The size settles once the frame is known.
deadline=$(($(now_ms) + 5000))
while :; do
  read -r w h < <(xwininfo -id "$WINDOW_ID" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
  [[ $w == 640 && $h == 480 ]] && break
  (($(now_ms) < deadline)) || fail "the window is ${w}x$h on a 1280x960 screen, expected 640x480"
  sleep 0.05
done
echo "ok: the window opens at 640x480 on a 1280x960 screen with a title bar"

# The frame, title bar included, lies on the screen.
read -r left right top bottom < <(xprop -id "$WINDOW_ID" _NET_FRAME_EXTENTS |
  sed -n 's/.* = //p' | tr -d ',')
[[ -n $top ]] || fail "the window manager gave the window no frame extents"
read -r x y < <(xwininfo -id "$WINDOW_ID" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}')
((x - left >= 0 && y - top >= 0 && x + 640 + right <= 1280 && y + 480 + bottom <= 960)) ||
  fail "the frame ($left $right $top $bottom) of the window at +$x+$y leaves the 1280x960 screen"
echo "ok: the frame lies on the screen: the window at +$x+$y, frame extents $left $right $top $bottom"

class=$(xprop -id "$WINDOW_ID" WM_CLASS)
[[ $class == *'"io.github.foucault_project.Foucault"'* ]] ||
  fail "the window's class is $class, expected the desktop entry's id"
echo "ok: $class"
