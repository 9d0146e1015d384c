#!/usr/bin/env bash
# The README's pictures under docs/ are what scripts/make-screenshots.sh makes
# now, pixel for pixel: a change of a screen shows here until they are made
# again.
set -u
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:?}
command -v compare >/dev/null || { echo "SKIP: ImageMagick's compare is not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
bash "$SOURCE_DIR/scripts/make-screenshots.sh" "$BUILD_DIR/foucault-headless" "$WORK" >/dev/null || exit 1
status=0
for name in menu table graph; do
  committed=$SOURCE_DIR/docs/$name.png
  if [[ ! -f $committed ]]; then
    echo "FAIL: docs/$name.png is missing"
    status=1
    continue
  fi
  differing=$(compare -metric AE "$committed" "$WORK/$name.png" null: 2>&1) || true
  if [[ $differing != 0 ]]; then
    echo "FAIL: docs/$name.png differs from what the program shows now ($differing pixels):" \
      "run scripts/make-screenshots.sh"
    status=1
  else
    echo "ok: docs/$name.png"
  fi
done
exit "$status"
