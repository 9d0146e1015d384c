#!/usr/bin/env bash
# The README's worked example of readings from photographs: a run of
# knife-edge frames of the example notebook's mirror through its zone screen,
# as an ordinary camera would take them (JPEG, gamma 2.2, a little noise and
# vignetting, the disc off centre), made by the frame maker from the tester's
# images, into a folder (default build/example-frames).
#   scripts/make-example-frames.sh [FOLDER] [BUILD_DIR]
# (BUILD_DIR: the release build, as ./run.sh makes it, else the debug one.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/script_common.bash"
FOLDER=${1:-build/example-frames}
if [[ -n ${2:-} ]]; then
  maker=$2/make-test-frames
  [[ -x $maker ]] || cmake --build "$2" --target make-test-frames
else
  maker=$(built_program "$root" make-test-frames "")
fi
"$maker" examples/200f6_paraboloid.toml "$FOLDER" --size 800 \
  --step 0.05 --noise 0.02 --vignetting 0.2 --gamma 2.2 --jpeg 85 --off-centre 0.05
