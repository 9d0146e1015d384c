#!/usr/bin/env bash
# Peak memory (maximum resident set, from /usr/bin/time -v) of the headless
# typical run to the results table, with and without its PNG and text dumps,
# beside a bare C++ process. Prints each with its ratio to the bare process
# and the goal: at most 5 MiB. Fails (status 1) when the goal is missed.
#   bench/peak_memory.sh [BUILD_DIR]      (default build/release)
set -u
BUILD_DIR=${1:-build/release}
BIN=$BUILD_DIR/foucault-headless
BARE=$BUILD_DIR/bench/bare_process
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is not installed (Debian package time)" >&2; exit 2; }
for file in "$BIN" "$BARE"; do
  [[ -x $file ]] || { echo "$file is not built (configure with -DFOUCAULT_BUILD_BENCH=ON)" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
KEYS=$'x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n1'

# Maximum resident set size of a command, in kB.
peak_kb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {print $2 + 0}'
}

bare=$(peak_kb "$BARE")
status=0
for dumps in no yes; do
  if [[ $dumps == yes ]]; then
    kb=$(peak_kb "$BIN" --keys "$KEYS" --screen-png "$WORK/t.png" --screen-text "$WORK/t.txt")
    what="typical run with the dumps"
  else
    kb=$(peak_kb "$BIN" --keys "$KEYS")
    what="typical run"
  fi
  awk -v what="$what" -v kb="$kb" -v b="$bare" 'BEGIN {
    printf "%s: %.2f MiB, bare process %.2f MiB: ratio %.2f (goal: at most 5 MiB)%s\n",
           what, kb / 1024, b / 1024, kb / b, (kb <= 5 * 1024 ? "" : "  MISSED")
    exit !(kb <= 5 * 1024)
  }' || status=1
done
exit "$status"
