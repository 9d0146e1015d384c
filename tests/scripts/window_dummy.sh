#!/usr/bin/env bash
# The window program without any X server: its arguments, the one-line
# message and status 1 when no display can be found, and a run with SDL's
# dummy video and audio drivers that shows the introduction, waits, and
# ends with status 0 on SIGTERM or SIGINT.
set -u
source "$(dirname "$0")/window_common.bash"
require_binaries

# --- Arguments -----------------------------------------------------------
for arg in --help -h; do
  "$WINDOW_BIN" "$arg" >"$WORK/out" 2>"$WORK/err" || fail "$arg: status $?"
  grep -q 'foucault-headless' "$WORK/out" || fail "$arg does not point to foucault-headless"
  grep -q -- '--no-journal' "$WORK/out" || fail "$arg does not tell how to turn the journal off"
  [[ -s $WORK/err ]] && fail "$arg wrote on stderr"
done
"$WINDOW_BIN" --version >"$WORK/out" 2>&1 || fail "--version: status $?"
grep -Eq '^foucault [0-9]+\.[0-9]+\.[0-9]+$' "$WORK/out" || fail "--version printed: $(cat "$WORK/out")"
for args in "-x" "--helpme" "file.txt" "--help --version" "--version extra" "--journal" \
  "--journal j.jsonl --no-journal" "--no-journal --journal j.jsonl"; do
  # shellcheck disable=SC2086  # the cases are word lists
  SDL_VIDEODRIVER=dummy "$WINDOW_BIN" $args >"$WORK/out" 2>"$WORK/err"
  status=$?
  ((status == 2)) || fail "'$args': status $status, expected 2"
  grep -q 'Usage' "$WORK/err" || fail "'$args': no usage text on stderr"
done
echo "ok: --help, -h, --version and usage errors"

# --- No display ----------------------------------------------------------
# Neither X nor Wayland: SDL would quietly fall back to an invisible
# offscreen window. An empty runtime folder keeps a Wayland session of the
# machine running the test out of reach.
mkdir -p "$WORK/runtime"
chmod 700 "$WORK/runtime"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$WORK/runtime" \
  timeout 10 "$WINDOW_BIN" >"$WORK/out" 2>"$WORK/err"
status=$?
((status == 1)) || fail "without a display: status $status, expected 1"
lines=$(wc -l <"$WORK/err")
((lines == 1)) || fail "without a display: $lines lines on stderr, expected 1: $(cat "$WORK/err")"
grep -q 'foucault-headless' "$WORK/err" || fail "the message does not name foucault-headless: $(cat "$WORK/err")"
[[ -s $WORK/out ]] && fail "without a display: something was written on stdout"
echo "ok: no display: $(cat "$WORK/err")"

# --- Dummy drivers: start, show the introduction, end on a signal -------
for signal in TERM INT; do
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$WINDOW_BIN" >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  STARTED_PIDS+=("$pid")
  sleep 1
  kill -0 "$pid" 2>/dev/null || {
    wait "$pid"
    fail "with the dummy drivers the program ended by itself (status $?): $(cat "$WORK/err")"
  }
  kill -"$signal" "$pid"
  expect_clean_end "$pid" "$WORK/err" "SIG$signal"
  echo "ok: dummy drivers, SIG$signal ends the program with status 0"
done
