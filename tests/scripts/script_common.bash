# Helpers of every script test: failing, skipping (status 77, which ctest
# reports as skipped) and the tools a test cannot run without. Sourced,
# never run.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*" >&2
  exit 77
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}
