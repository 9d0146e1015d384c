#!/usr/bin/env bash
# CPU used by `foucault` while it waits, under a private Xvfb: the typical
# run is typed up to the menu, then the process's CPU time is read from
# /proc over a quiet period. Also measured, for comparison, in a line entry,
# where the cursor's blink wakes the process every 266 ms. Fails (status 1)
# when the menu costs 1 % of one core or more.
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]      (default build/release, 10)
# SDL_AUDIODRIVER is passed on (default: dummy, whose thread feeds the
# device as a real one does).
set -u
BUILD_DIR=${1:-build/release}
SECONDS_IDLE=${2:-10}
BIN=$BUILD_DIR/foucault
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
[[ -x $BIN ]] || { echo "$BIN is not built" >&2; exit 2; }

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/displayfd" >/dev/null 2>&1 &
PIDS+=("$!")
read -r number <"$WORK/displayfd"
export DISPLAY=:$number

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Percentage of one core used by the process over the idle period.
measure() {
  local pid=$1 before after
  before=$(cpu_ticks "$pid")
  sleep "$SECONDS_IDLE"
  after=$(cpu_ticks "$pid")
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_IDLE" \
    'BEGIN {printf "%.2f", t / hz / s * 100}'
}

# shellcheck source=../tests/scripts/send_keys.bash
source "$(dirname "$0")/../tests/scripts/send_keys.bash"

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$BIN" --no-journal >/dev/null 2>&1 &
pid=$!
PIDS+=("$pid")
wid=$(xdotool search --sync --onlyvisible --name '^Foucault$' | head -n 1)
xdotool windowfocus --sync "$wid"

send_keys x
sleep 1
entry=$(measure "$pid")
echo "line entry (blinking cursor): $entry % of one core over $SECONDS_IDLE s"

send_keys $'200\n1200\n\n-1\n\n\n\n\n0.5\n1.2\n1.9\n2.5\n\n'
sleep 1
menu=$(measure "$pid")
echo "menu: $menu % of one core over $SECONDS_IDLE s (target: under 1 %)"
awk -v m="$menu" 'BEGIN {exit !(m < 1)}'
