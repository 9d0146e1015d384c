#!/usr/bin/env bash
# The README's photographs example runs after ./run.sh alone: the frame maker
# is found in the release build, else the debug one, and without either the
# script says which command builds it. Run on a copy of the scripts with a
# frame maker that records what it was asked.
set -euo pipefail
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:-.}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/scripts"
cp "$SOURCE_DIR/scripts/make-example-frames.sh" "$SOURCE_DIR/scripts/script_common.bash" "$WORK/scripts/"
fake_maker() {
  mkdir -p "$WORK/build/$1"
  printf '#!/bin/sh\necho "%s $*" >"%s/called"\n' "$1" "$WORK" >"$WORK/build/$1/make-test-frames"
  chmod +x "$WORK/build/$1/make-test-frames"
}
status=0
if bash "$WORK/scripts/make-example-frames.sh" 2>"$WORK/err"; then
  echo "FAIL: ran without any build"; status=1
elif ! grep -q "run ./run.sh or ./test.sh first" "$WORK/err"; then
  echo "FAIL: without a build it says: $(cat "$WORK/err")"; status=1
fi
for build in debug release; do
  fake_maker "$build"
  bash "$WORK/scripts/make-example-frames.sh" out
  # The release build is taken once it is there, the debug one before.
  if ! grep -q "^$build examples/200f6_paraboloid.toml out " "$WORK/called"; then
    echo "FAIL: with build/$build the frames were made by: $(cat "$WORK/called")"; status=1
  fi
done
[[ $status -eq 0 ]] && echo "ok: the example's frames are made from the release or the debug build"
exit "$status"
