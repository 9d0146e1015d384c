#!/usr/bin/env bash
# The window program under a private X server. The typical run is typed into
# the window with xdotool; at each stop the window, cut out of its 4:3 area
# and scaled back, must equal the headless runner's screen for the same keys
# pixel for pixel (at a line entry, all but the blinking cursor, which must
# blink in the cell where the next character goes). SDL's disk audio driver
# records the speaker: every tone the headless runner lists must be heard,
# in order, at its frequency and for its full duration. Menu choice 5 ends
# the program with status 0.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool xwd xwininfo convert compare identify od awk
require_binaries
start_xvfb

# The program opens its audio device for each run of tones and closes it once
# they have played; the disk driver writes every opening's samples into one
# pipe, collected in order. The script keeps a writing end open so that the
# collector reads on between openings.
AUDIO=$WORK/audio.raw
mkfifo "$WORK/audio.fifo"
cat <"$WORK/audio.fifo" >"$AUDIO" &
COLLECTOR=$!
exec 4>"$WORK/audio.fifo"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/audio.fifo "$WINDOW_BIN" >"$WORK/stdout" 2>"$WORK/stderr" &
PID=$!
STARTED_PIDS+=("$PID")
find_window

# The window shows what the headless runner shows after the keys typed so
# far. The window may still be catching up with the keys: try for a while.
check_screen() {
  local name=$1 height diff
  height=$(headless_picture "$TYPED" "$WORK/$name.ref.png")
  local deadline=$(($(now_ms) + 5000))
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

# At a line entry: the same, except for the cursor, an underscore of 8 x 2
# pixels on scan lines 13 and 14 of one cell, which must show and hide.
check_entry_screen() {
  local name=$1 height diff box seen_on=0 seen_off=0
  height=$(headless_picture "$TYPED" "$WORK/$name.ref.png")
  local deadline=$(($(now_ms) + 5000))
  while ((seen_on == 0 || seen_off == 0)); do
    window_picture "$WORK/$name.win.png" "$height"
    diff=$(differing_pixels "$WORK/$name.win.png" "$WORK/$name.ref.png")
    if [[ $diff == 0 ]]; then
      seen_off=1
    elif [[ $diff == 16 ]]; then
      box=$(difference_box "$WORK/$name.win.png" "$WORK/$name.ref.png")
      if [[ $box =~ ^8x2\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] % 8 == 0 && BASH_REMATCH[2] % 16 == 13)); then
        seen_on=1
      fi
    fi
    (($(now_ms) < deadline)) ||
      fail "$name: the window differs from the headless screen by more than a blinking cursor ($diff pixels; cursor seen: $seen_on, hidden: $seen_off)"
    sleep 0.07
  done
  echo "ok: $name (cursor blinks)"
}

check_screen introduction
type_keys x
check_entry_screen diameter
type_keys $'200\n1200\n\n-1\n\n\n\n\n'
check_entry_screen first_reading
type_keys $'0.5\n1.2\n1.9\n2.5\n'
check_entry_screen y_scale
type_keys $'\n'
check_screen menu
type_keys 9
check_screen refused_choice
type_keys 1
check_screen results_table
type_keys x
check_screen menu_after_table
type_keys 2
check_screen profile_graph
type_keys x
check_entry_screen y_scale_after_graph
type_keys $'\n'
check_screen menu_after_graph

# Let every tone sound to its end before leaving.
"$HEADLESS_BIN" --keys "$TYPED" --tones "$WORK/tones.txt" >/dev/null 2>&1
total_ms=$(awk '{ms += $2 / 18.2 * 1000} END {printf "%d", ms}' "$WORK/tones.txt")
sleep $(((total_ms + 999) / 1000 + 1))

type_keys 5
expect_clean_end "$PID" "$WORK/stderr" "menu choice 5"
echo "ok: choice 5 ends the program with status 0"

# The set typed is in the journal of the data folder, which was made for it.
JOURNAL=$XDG_DATA_HOME/foucault/journal.jsonl
[[ -f $JOURNAL ]] || fail "no journal in $JOURNAL"
(($(wc -l <"$JOURNAL") == 1)) || fail "the journal holds $(wc -l <"$JOURNAL") lines, expected 1"
grep -Eq '^\{"version": 1, "time": "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z", "diameter_mm": 200, "focal_length_mm": 1200, "conic": -1, "zones_mm": \[44, 66, 84, 100\], "readings_mm": \[0.5, 1.2, 1.9, 2.5\]\}$' "$JOURNAL" ||
  fail "the journal line: $(cat "$JOURNAL")"
echo "ok: the set is in the journal"

exec 4>&-
wait "$COLLECTOR"

# The speaker: the audio file holds silence with the tones in it. A tone is
# a run of non-zero samples (its faded ends start and stop at zero) whose
# length and sign changes give its duration and frequency.
[[ -s $AUDIO ]] || fail "the disk audio driver wrote nothing"
od -An -v -t d2 -w2 "$AUDIO" |
  awk '$1 != 0 {if (!run) {run = 1; n = 0; changes = 0; prev = $1} n++; if (($1 < 0) != (prev < 0)) changes++; prev = $1; next}
       run {print n, changes; run = 0}
       END {if (run) print n, changes}' >"$WORK/heard.txt"
awk -v rate=48000 '
  NR == FNR {freq[NR] = $1; ticks[NR] = $2; expected = NR; next}
  {heard++; n[heard] = $1; changes[heard] = $2}
  END {
    if (heard != expected) {printf "FAIL: %d tones heard, %d played by the headless runner\n", heard, expected; exit 1}
    for (i = 1; i <= expected; i++) {
      want = sprintf("%.0f", ticks[i] / 18.2 * rate) - 2
      want_changes = 2 * freq[i] * n[i] / rate
      if (n[i] != want || changes[i] < want_changes - 2 || changes[i] > want_changes + 2) {
        printf "FAIL: tone %d (%s Hz, %s ticks): %d samples with %d sign changes, expected %d samples with %.0f\n",
               i, freq[i], ticks[i], n[i], changes[i], want, want_changes
        exit 1
      }
    }
    printf "ok: %d tones heard at their frequencies for their full durations\n", expected
  }' "$WORK/tones.txt" "$WORK/heard.txt" || exit 1
