#!/usr/bin/env bash
# The README's worked example of readings from photographs: a run of
# knife-edge frames of the example notebook's mirror through its zone screen,
# as an ordinary camera would take them (JPEG, gamma 2.2, a little noise and
# vignetting, the disc off centre), made by the frame maker from the tester's
# images, into a folder (default build/example-frames).
#   scripts/make-example-frames.sh [FOLDER] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
FOLDER=${1:-build/example-frames}
BUILD_DIR=${2:-build/debug}
[[ -x $BUILD_DIR/make-test-frames ]] || cmake --build "$BUILD_DIR" --target make-test-frames
"$BUILD_DIR/make-test-frames" examples/200f6_paraboloid.toml "$FOLDER" --size 800 \
  --step 0.05 --noise 0.02 --vignetting 0.2 --gamma 2.2 --jpeg 85 --off-centre 0.05
