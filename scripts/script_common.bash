# The set-up the scripts that make the README's pictures share; sourced, not
# run.

# The program NAME to run: GIVEN when it is not empty, else the release
# build's or the debug build's under ROOT. Prints its path; when there is
# none, says so on standard error and fails.
built_program() {
  local root=$1 name=$2 given=$3 candidate
  if [[ -z $given ]]; then
    for candidate in "$root/build/release/$name" "$root/build/debug/$name"; do
      [[ -x $candidate ]] && given=$candidate && break
    done
  fi
  [[ -n $given && -x $given ]] || {
    echo "no $name built: run ./run.sh or ./test.sh first, or name it" >&2
    return 1
  }
  printf '%s\n' "$given"
}

# Fails, naming the first of the TOOLS that is not on the PATH.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; return 1; }
  done
}

# Photographs the page with headless Chromium in a window of SIZE (W,H) and
# writes it trimmed, a white margin put back, at 60 %, as the README shows
# it. WORK is a scratch folder for the browser's profile and the shot.
# Usage: page_picture PAGE.html SIZE OUT.png WORK
page_picture() {
  local page=$1 size=$2 out=$3 work=$4
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$work/profile"
    --hide-scrollbars "--window-size=$size" --screenshot="$work/page.png")
  # The sandbox cannot start as root; nowhere else is it turned off.
  [[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
  chromium "${flags[@]}" "file://$page" 2>/dev/null
  convert "$work/page.png" -trim +repage -bordercolor white -border 24 -resize 60% -strip \
    -define png:compression-level=9 "$out"
}
