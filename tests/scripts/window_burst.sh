#!/usr/bin/env bash
# Keys typed faster than the program reads them are all kept, in order: a
# whole session of 2000 keys sent to the window in one burst, while the
# program is held still, ends on the screen the headless runner shows for the
# same keys, every one of them already waiting when the program asks.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool xwd xwininfo convert compare identify
require_binaries
start_xvfb

SDL_AUDIODRIVER=dummy "$WINDOW_BIN" --no-journal >"$WORK/stdout" 2>"$WORK/stderr" &
PID=$!
STARTED_PIDS+=("$PID")
find_window

# To the menu, refused keys there, the table, back to the menu, the graph.
TO_MENU=$'x200\n1200\n\n-1\n\n\n\n\n0.5\n1.2\n1.9\n2.5\n\n'
REFUSED=$(printf 'a%.0s' $(seq $((2000 - ${#TO_MENU} - 3))))
BURST="${TO_MENU}${REFUSED}1x2"
((${#BURST} == 2000)) || fail "the burst holds ${#BURST} keys"

# One xdotool call without delays, a key name for each character.
NAMES=()
for ((i = 0; i < ${#BURST}; i++)); do
  case ${BURST:i:1} in
    $'\n') NAMES+=(Return) ;;
    .) NAMES+=(period) ;;
    -) NAMES+=(minus) ;;
    *) NAMES+=("${BURST:i:1}") ;;
  esac
done
# The program is held still while the keys come, as a busy program is: they
# all wait for it at once when it goes on.
kill -STOP "$PID"
xdotool key --delay 0 "${NAMES[@]}"
kill -CONT "$PID"

AHEAD=
for ((i = 0; i < ${#BURST}; i++)); do AHEAD+="{Ahead}${BURST:i:1}"; done
height=$(headless_picture "$AHEAD" "$WORK/burst.ref.png")
grep -q 'wawefront' "$WORK/burst.ref.png.txt" || fail "the headless runner did not reach the graph"

START=$(now_ms)
deadline=$(($(now_ms) + 10000))
while :; do
  window_picture "$WORK/burst.win.png" "$height"
  diff=$(differing_pixels "$WORK/burst.win.png" "$WORK/burst.ref.png")
  [[ $diff == 0 ]] && break
  (($(now_ms) < deadline)) || fail "after the burst $diff pixels differ from the headless runner's screen (KEEP_WORK=1 keeps the pictures)"
  sleep 0.2
done
echo "ok: 2000 keys in one burst end on the headless runner's screen ($(($(now_ms) - START)) ms)"
kill -0 "$PID" 2>/dev/null || fail "the program ended during the burst"
