#!/usr/bin/env bash
# Makes the README's picture of the tester's images: the Foucaultgrams of the
# example notebook's latest session, measured and target, with the knife at
# the null of zone 4 (the zone nearest 0.7 of the radius), side by side.
# Usage: scripts/make-tester-picture.sh [REPORT_BINARY [OUTPUT_PNG]]
# (defaults: build/release/foucault-report, or build/debug's; docs/tester.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_common.bash"
report=$(built_program "$root" foucault-report "${1:-}")
report=$(realpath "$report")
out=$(realpath -m "${2:-$root/docs/tester.png}")
command -v montage >/dev/null || { echo "ImageMagick's montage is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
notebook=$root/examples/200f6_paraboloid.toml
# Zone 4's averaged reading in the latest session, and its theory.
zone=$("$report" "$notebook" --json --monte-carlo 0 | python3 -c '
import json, sys
zone = json.load(sys.stdin)["zones"][3]
print("%.3f %.3f" % (zone["reading_mm"], zone["theoretical_mm"]))')
read -r measured target <<<"$zone"
"$report" image foucault "$notebook" --at "$measured" --size 320 --png "$work/measured.png"
"$report" image foucault "$notebook" --target --at "$target" --size 320 --png "$work/target.png"
montage -label "measured, knife at $measured mm" "$work/measured.png" \
  -label "target, knife at $target mm" "$work/target.png" \
  -tile 2x1 -geometry +12+8 -pointsize 18 -background white -strip \
  -define png:compression-level=9 "$out"
echo "wrote $out"
