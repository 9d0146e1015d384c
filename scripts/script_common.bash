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
