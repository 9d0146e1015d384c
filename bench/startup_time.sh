#!/usr/bin/env bash
# Time from starting `foucault` to its first frame on the screen, under a
# private Xvfb: the introduction drawn in the window. Each run polls the
# window's pixels, so the figure is an upper bound by about one poll (a few
# ms). Prints every run, then the median and the maximum.
#   bench/startup_time.sh [BUILD_DIR] [RUNS]      (default build/release, 10)
set -u
BUILD_DIR=${1:-build/release}
RUNS=${2:-10}
BIN=$BUILD_DIR/foucault
for tool in Xvfb xwininfo xwd; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
[[ -x $BIN ]] || { echo "$BIN is not built" >&2; exit 2; }

WORK=$(mktemp -d)
XVFB_PID=
trap '[[ -n $XVFB_PID ]] && kill $XVFB_PID; rm -rf "$WORK"' EXIT
mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/displayfd" >/dev/null 2>&1 &
XVFB_PID=$!
read -r number <"$WORK/displayfd"
export DISPLAY=:$number

now_us() { echo $(($(date +%s%N) / 1000)); }

# True when the window shows something other than black: the introduction.
# Only the last part of the dump is read, which holds pixel rows of the
# text and none of the (non-zero) header.
shows_picture() {
  local bytes
  bytes=$(xwd -id "$1" -silent 2>/dev/null | tail -c 2000000 | tr -d '\000' | head -c 1 | wc -c)
  ((bytes > 0))
}

times=()
for ((run = 1; run <= RUNS; run++)); do
  start=$(now_us)
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$BIN" --no-journal >/dev/null 2>&1 &
  pid=$!
  wid=
  while :; do
    if [[ -z $wid ]]; then
      wid=$(xwininfo -root -children 2>/dev/null | awk '/"Foucault"/ {print $1; exit}')
    fi
    if [[ -n $wid ]] && shows_picture "$wid"; then break; fi
    (($(now_us) - start > 5000000)) && { echo "no picture after 5 s" >&2; kill $pid; exit 1; }
  done
  elapsed_ms=$((($(now_us) - start) / 1000))
  times+=("$elapsed_ms")
  echo "run $run: first frame after $elapsed_ms ms"
  kill -TERM $pid
  wait $pid
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
max=$(echo "$sorted" | tail -n 1)
echo "median $median ms, maximum $max ms (target: under 150 ms)"
