#!/usr/bin/env bash
# The report of the example notebook shown in the README is what
# foucault-report prints now: a change of the report shows here until the
# README is brought up to date.
set -u
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:?}
command=' $ build/release/foucault-report examples/200f6_paraboloid.toml'
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The indented block after the command line, up to the first line that is not
# indented and not empty, without its indent.
awk -v command="   $command" '
  $0 == command { inside = 1; next }
  inside && /^    / { print substr($0, 5); next }
  inside && /^$/ { print ""; next }
  inside { exit }
' "$SOURCE_DIR/README.md" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$WORK/shown"
[[ -s $WORK/shown ]] || { echo "FAIL: the README shows no report of the example"; exit 1; }
(cd "$SOURCE_DIR" && LC_ALL=C "$BUILD_DIR/foucault-report" examples/200f6_paraboloid.toml) >"$WORK/now" ||
  { echo "FAIL: foucault-report failed on the example"; exit 1; }
if ! diff -u "$WORK/shown" "$WORK/now"; then
  echo "FAIL: the README's report of the example differs from what foucault-report prints now"
  exit 1
fi
echo "ok: the README's report of the example"
