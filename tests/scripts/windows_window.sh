#!/usr/bin/env bash
# foucault.exe under Wine on a private X server: the typical run typed into
# its window, which must show at each stop what the Linux headless runner
# shows for the same keys, pixel for pixel; menu choice 5 ends it with status
# 0. The journal it wrote is read by foucault-report.exe as the Linux
# report reads it. Runs when FOUCAULT_WINDOWS_BUILD names the Windows build's folder;
# skipped otherwise.
set -u
[[ -n ${FOUCAULT_WINDOWS_BUILD:-} ]] || exit 77
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool xwd xwininfo convert compare identify wine
[[ -x $HEADLESS_BIN ]] || skip "$HEADLESS_BIN is not built"
[[ -f $FOUCAULT_WINDOWS_BUILD/foucault.exe ]] || skip "no foucault.exe in $FOUCAULT_WINDOWS_BUILD"
export WINEPREFIX=${WINEPREFIX:-${FOUCAULT_SOURCE_DIR:?}/build/windows/wine} WINEDEBUG=-all
WINDOW_BIN=$WORK/foucault-under-wine
JOURNAL=$WORK/window.jsonl
printf '#!/bin/sh\nexec wine "%s/foucault.exe" --journal "%s" "$@"\n' "$FOUCAULT_WINDOWS_BUILD" "$JOURNAL" >"$WINDOW_BIN"
chmod +x "$WINDOW_BIN"
# A Wine session started without a display shows no window: the one of the
# runs before ends first (wineserver ends a few seconds after its last
# program).
wineserver -w
start_xvfb
# Wine's first window on a display may take long to come (its desktop
# process starts): a minute, where the Linux program gets twenty seconds.
find_window() {
  local deadline=$(($(now_ms) + 60000))
  while (($(now_ms) < deadline)); do
    WINDOW_ID=$(xdotool search --onlyvisible --name '^Foucault$' 2>/dev/null | head -n 1)
    if [[ -n $WINDOW_ID ]]; then
      xdotool windowfocus --sync "$WINDOW_ID"
      return 0
    fi
    sleep 0.05
  done
  fail "the window did not appear"
}
start_window

check_screen() {
  local name=$1 height diff
  height=$(headless_picture "$TYPED" "$WORK/$name.ref.png")
  local deadline=$(($(now_ms) + 10000))
  while :; do
    window_picture "$WORK/$name.win.png" "$height"
    diff=$(differing_pixels "$WORK/$name.win.png" "$WORK/$name.ref.png")
    if [[ $diff == 0 ]]; then
      echo "ok: $name"
      return 0
    fi
    (($(now_ms) < deadline)) || fail "$name: $diff pixels differ from the headless runner's screen (KEEP_WORK=1 keeps the pictures)"
    sleep 0.1
  done
}

check_screen introduction
type_keys $'x200\n1200\n\n-1\n\n\n\n\n0\n0.40\n0.85\n1.40\n100\n'
check_screen menu
type_keys 1
check_screen table
type_keys x
check_screen menu_again
send_keys 5
deadline=$(($(now_ms) + 10000))
while kill -0 "$PID" 2>/dev/null && (($(now_ms) < deadline)); do sleep 0.05; done
kill -0 "$PID" 2>/dev/null && fail "foucault.exe did not end on menu choice 5"
wait "$PID"
status=$?
((status == 0)) || fail "foucault.exe ended with status $status"
echo "ok: the end"

[[ -s $JOURNAL ]] || fail "foucault.exe wrote no journal"
wine "$FOUCAULT_WINDOWS_BUILD/foucault-report.exe" --journal "$JOURNAL" --lang en >"$WORK/windows.txt" ||
  fail "foucault-report.exe could not read foucault.exe's journal"
"$BUILD_DIR/foucault-report" --journal "$JOURNAL" --lang en >"$WORK/linux.txt"
cmp -s "$WORK/linux.txt" "$WORK/windows.txt" || fail "the reports of foucault.exe's journal differ"
echo "ok: foucault.exe's journal read by foucault-report.exe"
