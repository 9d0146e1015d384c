#!/usr/bin/env bash
# The star test's figures against an independent computation in Python: the
# example notebooks, and a sphere read against a paraboloid's theory, whose
# wavefront of several waves is far beyond the small-aberration formulas.
set -euo pipefail
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
cd "${FOUCAULT_SOURCE_DIR:?}"
REPORT=$BUILD_DIR/foucault-report
[[ -x $REPORT ]] || { echo "FAIL: $REPORT is not built" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat >"$WORK/sphere.toml" <<'TOML'
[mirror]
name = "sphere read as a paraboloid"
diameter = 200
radius_of_curvature = 2000
conic = -1
obstruction = 50
zones = [30, 50, 65, 78, 90, 100]

[[set]]
date = 2026-12-01
readings = [0, 0, 0, 0, 0, 0]
TOML
python3 tools/star_check.py --report "$REPORT" examples/*.toml tests/data/three_sessions.toml \
  "$WORK/sphere.toml"
python3 tools/star_check.py --report "$REPORT" examples/*.toml "$WORK/sphere.toml" -- \
  --reference edge --average median
