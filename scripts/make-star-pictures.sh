#!/usr/bin/env bash
# Makes the README's pictures of the star test: the example notebook's first
# session (under-corrected) and its latest, each inside and outside focus by
# 8 waves, side by side, through foucault-report star (docs/star-test.png);
# and the HTML report's section on it, photographed by headless Chromium
# (docs/star-charts.png).
# Usage: scripts/make-star-pictures.sh [REPORT_BINARY [OUTPUT_FOLDER]]
# (defaults: build/release/foucault-report, or build/debug's; docs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_common.bash"
report=$(built_program "$root" foucault-report "${1:-}")
folder=$(realpath -m "${2:-$root/docs}")
need_tools chromium convert python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
example=$root/examples/200f6_paraboloid.toml
# Both sessions at one scale, the one that holds the first session's wider
# star, so that the pairs compare by eye (each carries its scale bar).
scale=$("$report" star "$example" --session 2026-11-14 --json |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["images"]["defocused_per_px"])')
"$report" star "$example" --session 2026-11-14 --scale "$scale" --png-inside "$work/1.png" \
  --png-outside "$work/2.png" >/dev/null
"$report" star "$example" --scale "$scale" --png-inside "$work/3.png" --png-outside "$work/4.png" \
  >/dev/null
# A black gap between the two of a session, a wider grey one between sessions.
convert \( "$work/1.png" "$work/2.png" -bordercolor black -border 4 +append \) \
  \( "$work/3.png" "$work/4.png" -bordercolor black -border 4 +append \) \
  -background '#888' -splice 0x0 -bordercolor '#888' -border 0 +smush 12 -strip \
  -define png:compression-level=9 "$folder/star-test.png"
echo "wrote $folder/star-test.png"

# The report's page cut down to its head and its star section.
"$report" "$example" --lang en --html "$work/report.html"
python3 - "$work/report.html" "$work/star.html" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
head = page[: page.index("<body>") + len("<body>")]
section = re.search(r'<section id="star">.*?</section>', page, re.S).group(0)
open(sys.argv[2], "w", encoding="utf-8").write(head + section + "</body></html>")
PY
page_picture "$work/star.html" 1300,1500 "$folder/star-charts.png" "$work"
echo "wrote $folder/star-charts.png"
