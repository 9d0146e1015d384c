# Helpers of the window benchmarks: the tools and builds they need (status 2
# when one is missing), a scratch folder removed at exit with the processes
# started (PIDS), and a private Xvfb. Sourced, never run.

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
  done
}

require_built() {
  local file
  for file in "$@"; do
    [[ -e $file ]] || { echo "$file is not built (configure with -DFOUCAULT_BUILD_BENCH=ON)" >&2; exit 2; }
  done
}

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts Xvfb on a free display (Xvfb picks it) and exports DISPLAY, with
# the user's data folder in the scratch folder (a journal would go there).
start_xvfb() {
  local number
  mkfifo "$WORK/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/displayfd" >/dev/null 2>&1 &
  PIDS+=("$!")
  read -r number <"$WORK/displayfd"
  export DISPLAY=:$number XDG_DATA_HOME=$WORK/data
}
