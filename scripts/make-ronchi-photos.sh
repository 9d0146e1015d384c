#!/usr/bin/env bash
# The README's worked example of readings from Ronchi photographs: two
# photographs of the example notebook's mirror at 100 lines per inch, one
# inside and one outside the centre of curvature, as an ordinary camera
# would take them (JPEG, gamma 2.2, a little noise and vignetting, the disc
# off centre), made from the tester's Ronchi images, into a folder (default
# build/example-ronchi).
#   scripts/make-ronchi-photos.sh [FOLDER] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
FOLDER=${1:-build/example-ronchi}
BUILD_DIR=${2:-build/debug}
[[ -x $BUILD_DIR/make-ronchi-photos ]] || cmake --build "$BUILD_DIR" --target make-ronchi-photos
"$BUILD_DIR/make-ronchi-photos" examples/200f6_paraboloid.toml "$FOLDER" --at -5.5 --at 7
