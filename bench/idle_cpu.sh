#!/usr/bin/env bash
# CPU used by `foucault` while it waits for the user, at every kind of wait,
# beside a bare SDL2 program sleeping in SDL_WaitEvent on the same private
# Xvfb: the introduction, a line entry (its cursor blinks), the menu, the
# results table and the graph. The time is read from
# /proc/PID/task/*/schedstat (nanoseconds on the CPU, every thread), over a
# quiet period after the screen has settled. Prints each wait as % of one
# core with its goal: at most 0.05 % without a cursor, 0.3 % with it.
# Fails (status 1) when a goal is missed.
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]      (default build/release, 10)
set -u
BUILD_DIR=${1:-build/release}
SECONDS_IDLE=${2:-10}
BIN=$BUILD_DIR/foucault
BARE=$BUILD_DIR/bench/bare_sdl_window
# shellcheck source=window_bench_common.bash
source "$(dirname "$0")/window_bench_common.bash"
require_tools Xvfb xdotool
require_built "$BIN" "$BARE"
start_xvfb
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Nanoseconds the process's threads have spent on a CPU.
cpu_ns() {
  local sum=0 file ns rest
  for file in /proc/"$1"/task/*/schedstat; do
    read -r ns rest <"$file" 2>/dev/null && sum=$((sum + ns))
  done
  echo "$sum"
}

# Percentage of one core used by the process over the idle period, after a
# second for the screen (and any tone) to settle.
measure() {
  local pid=$1 before after
  sleep 1.5
  before=$(cpu_ns "$pid")
  sleep "$SECONDS_IDLE"
  after=$(cpu_ns "$pid")
  awk -v ns="$((after - before))" -v s="$SECONDS_IDLE" 'BEGIN {printf "%.4f", ns / (s * 1e9) * 100}'
}

status=0
# report WHAT PERCENT GOAL
report() {
  awk -v what="$1" -v p="$2" -v g="$3" -v b="$bare" 'BEGIN {
    printf "%-30s %.4f %% of one core (bare SDL_WaitEvent loop %.4f %%, goal: at most %s %%)%s\n",
           what ":", p, b, g, (p <= g ? "" : "  MISSED")
    exit !(p <= g)
  }' || status=1
}

"$BARE" >/dev/null 2>&1 &
bare_pid=$!
PIDS+=("$bare_pid")
xdotool search --sync --onlyvisible --name '^Bare$' >/dev/null
bare=$(measure "$bare_pid")
kill "$bare_pid"
echo "bare SDL2 window in SDL_WaitEvent: $bare % of one core over $SECONDS_IDLE s"

# shellcheck source=../tests/scripts/send_keys.bash
source "$(dirname "$0")/../tests/scripts/send_keys.bash"

"$BIN" >/dev/null 2>&1 &
pid=$!
PIDS+=("$pid")
wid=$(xdotool search --sync --onlyvisible --name '^Foucault$' | head -n 1)
xdotool windowfocus --sync "$wid"

report "introduction" "$(measure "$pid")" 0.05
send_keys x
report "line entry (blinking cursor)" "$(measure "$pid")" 0.3
send_keys $'200\n1200\n\n-1\n\n\n\n\n0.5\n1.2\n1.9\n2.5\n\n'
report "menu" "$(measure "$pid")" 0.05
send_keys 1
report "results table" "$(measure "$pid")" 0.05
send_keys x
send_keys 2
report "graph (after its tones)" "$(measure "$pid")" 0.05
exit "$status"
