#!/usr/bin/env bash
# Makes the README's picture of the HTML report: the example notebook through
# foucault-report --html, photographed whole by headless Chromium in a wide
# window (where the charts stand two by two), made smaller.
# Usage: scripts/make-report-picture.sh [REPORT_BINARY [OUTPUT_PNG]]
# (defaults: build/release/foucault-report, or build/debug's; docs/report.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_common.bash"
report=$(built_program "$root" foucault-report "${1:-}")
report=$(realpath "$report")
out=$(realpath -m "${2:-$root/docs/report.png}")
need_tools chromium convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# From the root, so that the page names the notebook as the README does.
(cd "$root" && "$report" examples/200f6_paraboloid.toml --lang en --html "$work/report.html")
page_picture "$work/report.html" 1300,3000 "$out" "$work"
echo "wrote $out"
