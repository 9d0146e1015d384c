#!/usr/bin/env bash
# Pasting in the window: Ctrl+V and Shift+Insert type the clipboard's first
# line into the line entry, the middle button the primary selection's, each
# character taken or refused as a typed one ("0,53" is asked again); in the
# menu a paste does nothing. At each step the window equals the headless
# runner's screen for the same keys typed (all but the entry cursor).
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool xclip xwd xwininfo convert compare identify
require_binaries
start_xvfb

start_window

# Puts the text in the selection (clipboard or primary), served by an xclip
# that stays in the foreground until another owner takes the selection.
CLIP_PID=
set_selection() {
  local selection=$1 text=$2 deadline
  [[ -n $CLIP_PID ]] && kill "$CLIP_PID" 2>/dev/null && wait "$CLIP_PID" 2>/dev/null
  printf '%s' "$text" | xclip -quiet -selection "$selection" -i >/dev/null 2>&1 &
  CLIP_PID=$!
  STARTED_PIDS+=("$CLIP_PID")
  deadline=$(($(now_ms) + 20000))
  until [[ $(xclip -selection "$selection" -o 2>/dev/null) == "$text" ]]; do
    (($(now_ms) < deadline)) || fail "xclip did not take the $selection selection"
    sleep 0.02
  done
}

# The window shows the headless screen for the keys typed so far,
# but for the blinking underscore of a line entry's cursor (16 pixels).
check() {
  local name=$1 height diff box
  height=$(headless_picture "$TYPED" "$WORK/$name.ref.png")
  local deadline=$(($(now_ms) + 20000))
  while :; do
    window_picture "$WORK/$name.win.png" "$height"
    diff=$(differing_pixels "$WORK/$name.win.png" "$WORK/$name.ref.png")
    [[ $diff == 0 ]] && break
    if [[ $diff == 16 ]]; then
      box=$(difference_box "$WORK/$name.win.png" "$WORK/$name.ref.png")
      [[ $box =~ ^8x2\+[0-9]+\+[0-9]+$ ]] && break
    fi
    (($(now_ms) < deadline)) || fail "$name: $diff pixels differ from the headless screen (KEEP_WORK=1 keeps the pictures)"
    sleep 0.1
  done
  echo "ok: $name"
}

type_keys $'x200\n1200\n\n-1\n\n\n\n\n0\n'
check first_reading

# What a paste should type joins the keys the headless runner types.
set_selection clipboard "0,53"
xdotool key ctrl+v
TYPED+="0,53"
check comma_pasted
type_keys $'\n'
check redo_from_start
grep -q "Redo from start" "$WORK/redo_from_start.ref.png.txt" || fail "the reference shows no Redo from start"

set_selection clipboard $'0.53\nsecond line'
xdotool key ctrl+v
TYPED+="0.53"
type_keys $'\n'
check ctrl_v

set_selection primary "1.05"
xdotool mousemove --window "$WINDOW_ID" 320 240 click 2
TYPED+="1.05"
type_keys $'\n'
check middle_button

set_selection clipboard "1.68"
xdotool key shift+Insert
TYPED+="1.68"
type_keys $'\n\n'
check menu

# In the menu a pasted 1 is not the choice 1: had it been taken, the typed 1
# would bring the menu back instead of the table.
set_selection clipboard "1"
xdotool key ctrl+v
xdotool mousemove --window "$WINDOW_ID" 300 200 click 2
check menu_after_paste
type_keys 1
check results_table

type_keys x5
expect_clean_end "$PID" "$WORK/stderr" "menu choice 5"
echo "ok: choice 5 ends the program with status 0"
