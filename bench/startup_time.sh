#!/usr/bin/env bash
# Time from starting `foucault` to its first frame on the display, beside a
# bare SDL2 program that opens the same window with the same renderer and
# presents one frame, both under one private Xvfb and taken in turn. A
# preloaded library ends each process right after its first SDL_RenderPresent
# has reached the X server, so each figure is the start, the first frame and
# the process's end, with no polling. Prints the medians, the median of the
# pairs' ratios (each program run against the bare run just before it) and
# the goal (at most 1.1).
#   bench/startup_time.sh [BUILD_DIR] [RUNS]      (default build/release, 20)
set -u
BUILD_DIR=${1:-build/release}
RUNS=${2:-20}
BIN=$BUILD_DIR/foucault
BARE=$BUILD_DIR/bench/bare_sdl_window
SHIM=$BUILD_DIR/bench/libfirst_present_shim.so
# shellcheck source=window_bench_common.bash
source "$(dirname "$0")/window_bench_common.bash"
require_tools Xvfb
require_built "$BIN" "$BARE" "$SHIM"
start_xvfb
export SDL_AUDIODRIVER=dummy

# Microseconds from the start of a program to its end at the first frame.
first_frame_us() {
  local start=$EPOCHREALTIME end
  LD_PRELOAD=$SHIM "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# One run of each first, not counted: it brings the libraries into the cache.
first_frame_us "$BARE" >/dev/null
first_frame_us "$BIN" >/dev/null
: >"$WORK/bare"
: >"$WORK/program"
for ((run = 1; run <= RUNS; run++)); do
  first_frame_us "$BARE" >>"$WORK/bare"
  first_frame_us "$BIN" >>"$WORK/program"
done
bare=$(median <"$WORK/bare")
program=$(median <"$WORK/program")
ratio=$(paste "$WORK/program" "$WORK/bare" | awk '{printf "%.6f\n", $1 / $2}' | median)
awk -v p="$program" -v b="$bare" -v r="$ratio" -v n="$RUNS" 'BEGIN {
  printf "first frame: foucault %.1f ms, bare SDL2 window %.1f ms (medians of %d pairs in alternation): ratio %.2f (goal: at most 1.1)\n",
         p / 1000, b / 1000, n, r
}'
