#!/usr/bin/env bash
# The report of the example notebook shown in the READMEs, English and French,
# is what foucault-report prints now: a change of the report shows here until
# they are brought up to date.
set -u
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:?}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
# check README ARGUMENTS...: the indented block after the line
# "$ build/release/foucault-report examples/200f6_paraboloid.toml ARGUMENTS",
# without its indent, against what the program prints now.
check() {
  local readme=$1
  shift
  local command="    \$ build/release/foucault-report examples/200f6_paraboloid.toml${*:+ $*}"
  awk -v command="$command" '
    $0 == command { inside = 1; next }
    inside && /^    / { print substr($0, 5); next }
    inside && /^$/ { print ""; next }
    inside { exit }
  ' "$SOURCE_DIR/$readme" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$WORK/shown"
  if [[ ! -s $WORK/shown ]]; then
    echo "FAIL: $readme shows no report of the example"
    status=1
    return
  fi
  (cd "$SOURCE_DIR" && LC_ALL=C "$BUILD_DIR/foucault-report" examples/200f6_paraboloid.toml "$@") \
    >"$WORK/now" || { echo "FAIL: foucault-report failed on the example"; status=1; return; }
  if ! diff -u "$WORK/shown" "$WORK/now"; then
    echo "FAIL: $readme's report of the example differs from what foucault-report prints now"
    status=1
  else
    echo "ok: $readme's report of the example"
  fi
}
check README.md
check README.fr.md --lang fr
exit "$status"
