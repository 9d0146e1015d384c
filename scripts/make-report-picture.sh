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
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$work/profile"
  --hide-scrollbars "--window-size=1300,3000" --screenshot="$work/page.png")
# The sandbox cannot start as root; nowhere else is it turned off.
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
chromium "${flags[@]}" "file://$work/report.html" 2>/dev/null
# The page without the white around it, a margin put back, at 60 %.
convert "$work/page.png" -trim +repage -bordercolor white -border 24 -resize 60% -strip \
  -define png:compression-level=9 "$out"
echo "wrote $out"
