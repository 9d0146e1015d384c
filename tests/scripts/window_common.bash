# Helpers of the window program's script tests: a private X server, typing
# into the window, screenshots scaled back to the emulated screen, and the
# headless runner's pictures for the same keys. Sourced, never run.

BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
WINDOW_BIN=$BUILD_DIR/foucault
HEADLESS_BIN=$BUILD_DIR/foucault-headless

# shellcheck source=script_common.bash
source "$(dirname "${BASH_SOURCE[0]}")/script_common.bash"

require_binaries() {
  [[ -x $WINDOW_BIN ]] || skip "$WINDOW_BIN is not built"
  [[ -x $HEADLESS_BIN ]] || skip "$HEADLESS_BIN is not built"
}

# A scratch folder removed at exit, with the processes we started.
WORK=$(mktemp -d)
STARTED_PIDS=()
cleanup() {
  local pid
  for pid in "${STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${STARTED_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if [[ -n ${KEEP_WORK:-} ]]; then echo "scratch files kept in $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

# The window program keeps a journal of the sets typed in the user's data
# folder: the tests give it one of their own.
export XDG_DATA_HOME=$WORK/data

# Under the address sanitizer: libdbus, which SDL starts, keeps one
# allocation for the life of the process and never frees it.
printf 'leak:libdbus-1.so\n' >"$WORK/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$WORK/lsan.supp:print_suppressions=0"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Fails unless the process ends within a second, with status 0 and nothing
# written in its stderr file. Usage: expect_clean_end PID STDERR_FILE WHAT
expect_clean_end() {
  local pid=$1 err=$2 what=$3 deadline status
  deadline=$(($(now_ms) + 1000))
  while kill -0 "$pid" 2>/dev/null && (($(now_ms) < deadline)); do sleep 0.02; done
  kill -0 "$pid" 2>/dev/null && fail "$what: the program did not end within a second"
  wait "$pid"
  status=$?
  ((status == 0)) || fail "$what: status $status, expected 0; stderr: $(tr "\n" " " <"$err")"
  [[ -s $err ]] && fail "$what: the program wrote on stderr: $(cat "$err")"
  return 0
}

# Starts Xvfb on a free display (Xvfb picks it) and exports DISPLAY.
# Usage: start_xvfb [WIDTHxHEIGHT] (1280x1024 by default)
start_xvfb() {
  local fifo=$WORK/displayfd size=${1:-1280x1024}
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  STARTED_PIDS+=("$!")
  local number
  read -r -t 10 number <"$fifo" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=:$number
}

# The id of the program's window, once it is mapped.
WINDOW_ID=
find_window() {
  local deadline=$(($(now_ms) + 20000))
  while (($(now_ms) < deadline)); do
    WINDOW_ID=$(xdotool search --onlyvisible --name '^Foucault$' 2>/dev/null | head -n 1)
    if [[ -n $WINDOW_ID ]]; then
      xdotool windowfocus --sync "$WINDOW_ID"
      return 0
    fi
    sleep 0.02
  done
  fail "the window did not appear"
}

# Starts openbox on the display and waits until it manages windows.
start_window_manager() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  STARTED_PIDS+=("$!")
  local deadline=$(($(now_ms) + 20000))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    (($(now_ms) < deadline)) || fail "the window manager did not start: $(cat "$WORK/openbox.log")"
    sleep 0.05
  done
}

# Starts the window program, its output in $WORK/stdout and $WORK/stderr,
# sets PID and waits for its window.
start_window() {
  "$WINDOW_BIN" >"$WORK/stdout" 2>"$WORK/stderr" &
  PID=$!
  STARTED_PIDS+=("$PID")
  find_window
}

# shellcheck source=send_keys.bash
source "$(dirname "${BASH_SOURCE[0]}")/send_keys.bash"

# Types the keys into the window and adds them to TYPED, the keys the
# headless runner is given for the screen the window must show.
TYPED=
type_keys() {
  send_keys "$1"
  TYPED+=$1
}

# Where the window shows a frame of the given height (480 graphics, 400
# text) in an output of W x H: 640 x 480 at the largest whole factor that
# fits (the largest 4:3 area below 1 x), centred. Prints X Y WIDTH HEIGHT.
picture_place() {
  local w=$1 h=$2 frame_height=$3 k aw ah
  k=$((w / 640 < h / 480 ? w / 640 : h / 480))
  if ((k >= 1)); then
    aw=$((640 * k)) ah=$((480 * k))
  else
    aw=$w ah=$((w * 3 / 4))
    if ((ah > h)); then ah=$h aw=$((h * 4 / 3)); fi
  fi
  local ph=$((ah * frame_height / 480))
  echo $(((w - aw) / 2)) $(((h - ah) / 2 + (ah - ph) / 2)) "$aw" "$ph"
}

# Writes the window's picture of a frame of the given height (480 graphics,
# 400 text), cut out of the window and scaled back to 640 pixels wide.
window_picture() {
  local out=$1 frame_height=$2 w h x y pw ph
  read -r w h < <(xwininfo -id "$WINDOW_ID" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
  read -r x y pw ph < <(picture_place "$w" "$h" "$frame_height")
  xwd -id "$WINDOW_ID" -silent |
    convert xwd:- -crop "${pw}x${ph}+${x}+${y}" +repage -sample "640x${frame_height}!" \
      -alpha off -type TrueColor "PNG24:$out"
}

# Runs the headless runner on the keys and writes its screen at the stop as
# an RGB picture; prints the frame height.
headless_picture() {
  local keys=$1 out=$2 status=0
  "$HEADLESS_BIN" --keys "$keys" --screen-png "$WORK/indexed.png" --screen-text "$out.txt" || status=$?
  [[ $status == 0 || $status == 3 ]] || fail "foucault-headless ended with status $status"
  convert "$WORK/indexed.png" -alpha off -type TrueColor "PNG24:$out"
  identify -format '%h' "$out"
}

# Number of pixels that differ between two pictures of the same size.
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# The bounding box WxH+X+Y of the pixels that differ.
difference_box() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -format '%@' info:
}
