#!/usr/bin/env bash
# At the tester: after the reduction of a set the window's title gives the
# journal session's figures, and Ctrl+R writes the journal's HTML report and
# hands it to the browser (a stand-in xdg-open that notes what it is given),
# while the program goes on to its end.
set -u
source "$(dirname "$0")/window_common.bash"
require_tools Xvfb xdotool xprop
require_binaries
REPORT_BIN=$BUILD_DIR/foucault-report
[[ -x $REPORT_BIN ]] || skip "$REPORT_BIN is not built"
start_xvfb

mkdir -p "$WORK/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$WORK/opened" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export XDG_CACHE_HOME=$WORK/cache

PATH=$WORK/bin:$PATH SDL_AUDIODRIVER=dummy "$WINDOW_BIN" >"$WORK/stdout" 2>"$WORK/stderr" &
PID=$!
STARTED_PIDS+=("$PID")
find_window

# The title a window manager shows, in UTF-8.
title() { xprop -id "$WINDOW_ID" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
send_keys $'x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n'
deadline=$(($(now_ms) + 20000))
until [[ $(title) == "Foucault — wavefront RMS "*" λ, Strehl "*", 1 set" ]]; do
  (($(now_ms) < deadline)) || fail "after the reduction the title is '$(title)'; journal: $(cat "$XDG_DATA_HOME/foucault/journal.jsonl" 2>&1); stderr: $(cat "$WORK/stderr")"
  sleep 0.05
done
echo "ok: after the reduction the title is '$(title)'"

xdotool key --window "$WINDOW_ID" ctrl+r
page=$XDG_CACHE_HOME/foucault/report.html
deadline=$(($(now_ms) + 20000))
until [[ -s $WORK/opened ]]; do
  (($(now_ms) < deadline)) || fail "Ctrl+R opened nothing; stderr: $(cat "$WORK/stderr")"
  sleep 0.05
done
[[ $(cat "$WORK/opened") == "$page" ]] || fail "xdg-open was given '$(cat "$WORK/opened")', expected $page"
grep -q '<svg' "$page" || fail "$page is not the report"
echo "ok: Ctrl+R shows the journal's report, $page"

send_keys 5
expect_clean_end "$PID" "$WORK/stderr" "choice 5 after Ctrl+R"
