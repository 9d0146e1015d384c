#!/usr/bin/env bash
# Time from each key the window program is handed to the frame that shows
# it, under a private Xvfb, over the typical run typed with xdotool up to
# the graph: a preloaded library notes when SDL gives the program a key and
# when the next frame (whole or the cursor's cell) has gone to the display.
# Prints the median and the longest against one frame at 60 Hz (16.7 ms),
# the goal. Fails (status 1) when the longest is over it.
#   bench/key_to_frame.sh [BUILD_DIR]      (default build/release)
set -u
BUILD_DIR=${1:-build/release}
BIN=$BUILD_DIR/foucault
SHIM=$BUILD_DIR/bench/libkey_to_frame_shim.so
# shellcheck source=window_bench_common.bash
source "$(dirname "$0")/window_bench_common.bash"
require_tools Xvfb xdotool
require_built "$BIN" "$SHIM"
start_xvfb
export SDL_AUDIODRIVER=dummy

# shellcheck source=../tests/scripts/send_keys.bash
source "$(dirname "$0")/../tests/scripts/send_keys.bash"

LD_PRELOAD=$SHIM FOUCAULT_KEY_LOG=$WORK/keys.log "$BIN" >/dev/null 2>&1 &
PIDS+=("$!")
wid=$(xdotool search --sync --onlyvisible --name '^Foucault$' | head -n 1)
xdotool windowfocus --sync "$wid"
send_keys $'x200\n1200\n\n-1\n\n\n\n\n0.5\n1.2\n1.9\n2.5\n\n1'
sleep 0.5
send_keys x2
sleep 1
[[ -s $WORK/keys.log ]] || { echo "no key reached a frame" >&2; exit 1; }
sort -n "$WORK/keys.log" | awk '{a[NR] = $1} END {
  median = a[int((NR + 1) / 2)]; longest = a[NR]; frame = 1e6 / 60
  printf "key to frame over %d frames: median %.2f ms, longest %.2f ms = %.2f of a 60 Hz frame (goal: at most 1)\n",
         NR, median / 1000, longest / 1000, longest / frame
  exit !(longest <= frame)
}'
