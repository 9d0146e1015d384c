#!/usr/bin/env bash
# Whole-factor pixels under a window manager: the window resized to
# 1000 x 700 and then in full screen (Alt+Enter) on a 1920 x 1080 screen
# must show the headless runner's screen enlarged by the largest whole
# factor that fits (1 and 2), centred on black: the whole window, compared
# pixel for pixel with that picture. Back from full screen and at 1280 x 960
# the factor is 2 again.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb openbox xdotool xwd xwininfo xprop convert compare
require_binaries
start_xvfb 1920x1080

start_window_manager
start_window

# The profile graph: thin lines and small letters, no blinking cursor.
TO_MENU=$'x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n'
KEYS=${TO_MENU}2
send_keys "$TO_MENU"

window_size() {
  xwininfo -id "$WINDOW_ID" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

# Waits until the window is W x H, then until the whole window equals the
# reference enlarged by the factor, centred on black.
check_window() {
  local name=$1 want_w=$2 want_h=$3 factor=$4 w h x y diff
  local deadline=$(($(now_ms) + 20000))
  while :; do
    read -r w h < <(window_size)
    [[ $w == "$want_w" && $h == "$want_h" ]] && break
    (($(now_ms) < deadline)) || fail "$name: the window is ${w}x$h, expected ${want_w}x$want_h"
    sleep 0.05
  done
  x=$(((w - 640 * factor) / 2)) y=$(((h - 480 * factor) / 2))
  convert -size "${w}x$h" xc:black \( "$WORK/reference.png" -sample "$((100 * factor))%" \) \
    -geometry "+$x+$y" -composite -alpha off -type TrueColor "PNG24:$WORK/$name.expected.png"
  while :; do
    xwd -id "$WINDOW_ID" -silent | convert xwd:- -alpha off -type TrueColor "PNG24:$WORK/$name.png"
    diff=$(differing_pixels "$WORK/$name.png" "$WORK/$name.expected.png")
    [[ $diff == 0 ]] && break
    (($(now_ms) < deadline)) ||
      fail "$name: $diff pixels differ from the headless screen at ${factor} x centred in ${w}x$h (KEEP_WORK=1 keeps the pictures)"
    sleep 0.1
  done
  echo "ok: $name: ${w}x$h shows ${factor} x pixels at +$x+$y on black"
}

# A key typed while the reduction runs is dropped before the menu (slow
# builds, the sanitizers, make that likely): the graph is chosen once the menu
# is shown.
headless_picture "$TO_MENU" "$WORK/reference.png" >/dev/null
check_window menu 1280 960 2
send_keys 2
height=$(headless_picture "$KEYS" "$WORK/reference.png")
((height == 480)) || fail "the graph is $height rows high, expected 480"
check_window initial 1280 960 2

xdotool windowsize --sync "$WINDOW_ID" 1000 700
check_window resized 1000 700 1

xdotool key --window "$WINDOW_ID" alt+Return
check_window full_screen 1920 1080 2

xdotool key --window "$WINDOW_ID" alt+Return
check_window back_from_full_screen 1000 700 1

xdotool windowsize --sync "$WINDOW_ID" 1300 1000
check_window resized_again 1300 1000 2

# After the graph a key and Enter at the scale question; choice 5 once the
# menu is back, for the same reason as above.
send_keys $'x\n'
headless_picture "$KEYS"$'x\n' "$WORK/reference.png" >/dev/null
check_window menu_after_graph 1300 1000 2
send_keys 5
expect_clean_end "$PID" "$WORK/stderr" "menu choice 5"
echo "ok: choice 5 ends the program with status 0"
