#!/usr/bin/env bash
# The window carries the program's icon: under a private X server its
# _NET_WM_ICON property holds the 64 x 64 picture of data/icons, pixel for
# pixel.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool xprop convert od
require_binaries
start_xvfb

SDL_AUDIODRIVER=dummy "$WINDOW_BIN" >"$WORK/out" 2>"$WORK/err" &
PID=$!
STARTED_PIDS+=("$PID")
find_window

# The property as cardinals: width, height, then one 0xAARRGGBB word a pixel.
xprop -id "$WINDOW_ID" -notype 32c _NET_WM_ICON >"$WORK/prop" || fail "xprop failed"
tr -d ' ' <"$WORK/prop" | sed 's/^_NET_WM_ICON=//' | tr ',' '\n' >"$WORK/icon.words"
[[ $(head -n 2 "$WORK/icon.words" | paste -sd x) == 64x64 ]] ||
  fail "the window's icon is not 64 x 64: $(head -c 200 "$WORK/prop")"

png=${FOUCAULT_SOURCE_DIR:?}/data/icons/hicolor/64x64/apps/io.github.foucault_project.Foucault.png
convert "$png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
  awk '{printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}' >"$WORK/png.words"
tail -n +3 "$WORK/icon.words" | cmp -s - "$WORK/png.words" ||
  fail "the window's icon differs from $png"
echo "ok: the window shows the program's icon"

kill -TERM "$PID"
expect_clean_end "$PID" "$WORK/err" "SIGTERM"
