#!/usr/bin/env bash
# The zone mask prints true: its PDF's sheets are A4 or Letter, the disc and
# the scale bars measured from the PDF's own drawing operators are what they
# should be within 0.1 mm, a 300 mm mask goes over several sheets whose
# overlap marks line up, a notebook in inches gets a 4 in bar, and the SVG
# that Chromium prints on Letter keeps its 200 mm. Measured with an
# independent reader of PDF drawings, tools/pdf_strokes.py.
set -euo pipefail

BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:-.}
REPORT=$BUILD_DIR/foucault-report
STROKES=$SOURCE_DIR/tools/pdf_strokes.py

# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
require_tools python3
[[ -x $REPORT ]] || skip "$REPORT is not built"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# check PDF PAPER_W PAPER_H DIAMETER BAR MIN_PAGES: every sheet of that size,
# the disc's outline (its pen 0.4 mm, its outer edge on the diameter) and a
# horizontal scale bar (pen 0.5 mm) of BAR mm on each, and, where sheets
# overlap, the dashed lines at the same place on the disc on both.
check() {
  python3 "$STROKES" "$1" >"$WORK/strokes.json" || fail "$1: cannot be read"
  python3 - "$WORK/strokes.json" "$@" <<'PY'
import json, sys
strokes_file, name, paper_w, paper_h, diameter, bar, min_pages = sys.argv[1:]
paper_w, paper_h, diameter, bar = map(float, (paper_w, paper_h, diameter, bar))
pages = json.load(open(strokes_file))["pages"]
def fail(message):
    sys.exit(f"FAIL: {name}: {message}")
if len(pages) < int(min_pages):
    fail(f"{len(pages)} pages, expected {min_pages} at least")
lines = {}
for number, page in enumerate(pages, 1):
    if abs(page["width_mm"] - paper_w) > 0.1 or abs(page["height_mm"] - paper_h) > 0.1:
        fail(f"page {number} is {page['width_mm']:.2f} x {page['height_mm']:.2f} mm")
    discs = [s for s in page["strokes"] if abs(s["width_mm"] - 0.4) < 1e-3
             and s["box_mm"][2] - s["box_mm"][0] > diameter / 2]
    if len(discs) != 1:
        fail(f"page {number}: {len(discs)} disc outlines")
    x0, y0, x1, y1 = discs[0]["box_mm"]
    for size in (x1 - x0 + 0.4, y1 - y0 + 0.4):
        if abs(size - diameter) > 0.1:
            fail(f"page {number}: the disc measures {size:.3f} mm, not {diameter}")
    bars = [s["box_mm"][2] - s["box_mm"][0] for s in page["strokes"]
            if abs(s["width_mm"] - 0.5) < 1e-3 and abs(s["box_mm"][3] - s["box_mm"][1]) < 1e-6]
    if not any(abs(b - bar) <= 0.1 for b in bars):
        fail(f"page {number}: no scale bar of {bar} mm (bars {bars})")
    # The overlap lines, dashed and 0.3 mm, placed from the disc's corner.
    for s in page["strokes"]:
        bx0, by0, bx1, by1 = s["box_mm"]
        if abs(s["width_mm"] - 0.3) < 1e-3 and (bx1 - bx0 > diameter - 1 or by1 - by0 > diameter - 1):
            key = ("x", round(bx0 - x0, 2)) if bx1 - bx0 < 1e-6 else ("y", round(y1 - by0, 2))
            lines.setdefault(key, []).append(number)
if len(pages) > 1:
    if not lines:
        fail("no overlap lines on sheets that share the mask")
    for key, on in lines.items():
        if len(on) < 2:
            fail(f"the overlap line {key} is on page {on} alone: the sheets do not line up")
PY
}

# One sheet on each paper, the mask in the middle.
"$REPORT" mask --diameter 150 --focal-length 900 --pdf "$WORK/a4.pdf" || fail "mask exited $?"
check "$WORK/a4.pdf" 210 297 150 100 1
"$REPORT" mask --diameter 150 --focal-length 900 --pdf "$WORK/letter.pdf" --paper letter ||
  fail "mask exited $?"
check "$WORK/letter.pdf" 215.9 279.4 150 100 1

# Larger than a sheet: split over four A4 sheets, and the staggered screen after them.
"$REPORT" mask --diameter 300 --layout equal-area --zones 6 --pdf "$WORK/big.pdf" ||
  fail "mask exited $?"
check "$WORK/big.pdf" 210 297 300 100 4
"$REPORT" mask --diameter 300 --layout equal-area --zones 6 --staggered --pdf "$WORK/two.pdf" ||
  fail "mask exited $?"
check "$WORK/two.pdf" 210 297 300 100 8

# A notebook in inches: its zones, and a scale bar of 4 in.
cat >"$WORK/inches.toml" <<'TOML'
[mirror]
units = "in"
diameter = 8
focal_length = 48
conic = -1
zones = [1.7, 2.6, 3.3, 4]

[[set]]
date = 2026-12-20
readings = [0, 0.02, 0.04, 0.066]
TOML
"$REPORT" mask "$WORK/inches.toml" --pdf "$WORK/inches.pdf" --svg "$WORK/inches.svg" ||
  fail "mask of a notebook exited $?"
check "$WORK/inches.pdf" 210 297 203.2 101.6 2
for radius in 1.70 2.60 3.30 4.00; do
  grep -q ">$radius<" "$WORK/inches.svg" || fail "the notebook's mask lacks the radius $radius in"
done

# The SVG as Chromium prints it on its default Letter sheet: at 1:1.
if command -v chromium >/dev/null 2>&1; then
  "$REPORT" mask --diameter 200 --focal-length 1200 --svg "$WORK/mask.svg" || fail "mask exited $?"
  flags=(--headless --disable-gpu --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$WORK/profile"
    --no-pdf-header-footer --print-to-pdf="$WORK/svg.pdf")
  [[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
  timeout 120 chromium "${flags[@]}" "file://$WORK/mask.svg" 2>/dev/null ||
    fail "Chromium could not print the SVG"
  check "$WORK/svg.pdf" 215.9 279.4 200 100 1
else
  echo "chromium is not installed: the SVG's print is not checked" >&2
fi
echo "mask prints true"
