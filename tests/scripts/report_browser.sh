#!/usr/bin/env bash
# The HTML report, the data sheet and the zone mask as a browser shows them:
# headless Chromium renders each to PNG and dumps its DOM. The pages must
# paint (not blank), hold the figures of --json, print on A4, and load
# nothing from outside: the files hold no outside reference, and Chromium's
# net log, with every name unresolvable and the proxy on a closed port, shows
# no request made by the page. Skipped without Chromium or ImageMagick.
set -euo pipefail

BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:-.}
REPORT=$BUILD_DIR/foucault-report
NOTEBOOK=$SOURCE_DIR/tests/data/three_sessions.toml

# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
require_tools chromium identify python3
[[ -x $REPORT ]] || skip "$REPORT is not built"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# One headless Chromium run with a fresh profile, no outside network: names
# do not resolve and the proxy is a closed local port.
browse() {
  local profile
  profile=$(mktemp -d "$WORK/profile.XXXXXX")
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    --user-data-dir="$profile" --proxy-server=127.0.0.1:9
    --host-resolver-rules="MAP * ~NOTFOUND")
  # The sandbox cannot start as root; nowhere else is it turned off.
  [[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
  timeout 120 chromium "${flags[@]}" "$@" 2>>"$WORK/chromium.log"
}

# The requests a page made, from a net log: Chromium's own (updates,
# accounts) have no initiator; a file page's have the opaque origin "null".
page_requests() {
  python3 - "$1" <<'PY'
import json, sys
log = json.load(open(sys.argv[1]))
names = {v: k for k, v in log["constants"]["logEventTypes"].items()}
for event in log["events"]:
    params = event.get("params", {})
    url = params.get("url", "")
    if names.get(event["type"]) != "URL_REQUEST_START_JOB" or not url:
        continue
    if params.get("initiator") == "not an origin" or url.startswith(("file:", "data:", "about:")):
        continue
    print(url)
PY
}

# Renders a page: a PNG that is not blank, the DOM, and no request out.
render() {
  local page=$1 name=$2 size=$3
  browse --window-size="$size" --screenshot="$WORK/$name.png" "file://$page" >/dev/null
  [[ -s $WORK/$name.png ]] || fail "$name: no screenshot"
  local colours spread
  colours=$(identify -format '%k' "$WORK/$name.png")
  spread=$(identify -format '%[fx:standard_deviation]' "$WORK/$name.png")
  echo "$name: $colours colours, standard deviation $spread"
  ((colours >= 8)) || fail "$name: the screenshot is blank ($colours colours)"
  python3 -c "import sys; sys.exit(0 if float('$spread') > 0.02 else 1)" ||
    fail "$name: the screenshot is nearly blank (deviation $spread)"
  browse --log-net-log="$WORK/$name.netlog.json" --dump-dom "file://$page" >"$WORK/$name.dom.html"
  [[ -s $WORK/$name.dom.html ]] || fail "$name: empty DOM"
  local requests
  requests=$(page_requests "$WORK/$name.netlog.json")
  [[ -z $requests ]] || fail "$name: the page asked for $requests"
}

# No reference to anything outside the file: a url() only to the page's own
# clip paths (#id), the SVG namespace is a name, never fetched, and pictures
# are PNG data within the page.
self_contained() {
  local file=$1 pattern
  for pattern in 'https?:' 'src=' 'href=' 'url\( *[^#]' '<script' '<link' '@import' '<iframe' \
    '<object' '<embed'; do
    if sed -E -e 's#xmlns="http://www.w3.org/2000/svg"##g' \
      -e 's#src="data:image/png;base64,[A-Za-z0-9+/=]*"##g' "$file" | grep -qiE -- "$pattern"; then
      fail "$file refers outside: $pattern"
    fi
  done
}

# The net log check must see a page's outside request, or it proves nothing.
printf '<!DOCTYPE html><img src="http://example.invalid/x.png">' >"$WORK/control.html"
browse --log-net-log="$WORK/control.netlog.json" --dump-dom "file://$WORK/control.html" >/dev/null
[[ -n $(page_requests "$WORK/control.netlog.json") ]] ||
  fail "the net log shows no request even for a page with an outside image"

# The report of three sessions.
"$REPORT" "$NOTEBOOK" --lang en --html "$WORK/report.html" || fail "--html exited $?"
"$REPORT" "$NOTEBOOK" --json >"$WORK/report.json" || fail "--json exited $?"
self_contained "$WORK/report.html"
render "$WORK/report.html" report 900,4200
dom=$WORK/report.dom.html
for chart in chart-profile chart-transverse chart-readings chart-history chart-psf \
  chart-encircled-energy chart-mtf; do
  grep -q "id=\"$chart\"" "$dom" || fail "the report lacks $chart"
done
# The tester's pictures, measured beside target: Foucault and Ronchi inside
# and outside, each an embedded PNG.
grep -q 'id="tester"' "$dom" || fail "the report lacks the tester's pictures"
pictures=$(grep -o '<img src="data:image/png;base64,' "$dom" | wc -l)
((pictures == 8)) || fail "the report shows $pictures pictures, not 8 (six of the tester, two of the star)"
for image in star-inside star-outside; do
  grep -qE "class=\"$image\"[^>]*><img src=\"data:image/png;base64," "$dom" ||
    fail "the report lacks the star's image $image"
done
python3 - "$WORK/report.json" "$dom" <<'PY' || fail "the report lacks figures of --json"
import json, sys
report = json.load(open(sys.argv[1]))
dom = open(sys.argv[2]).read()
assert len(report["history"]) == 3, report["history"]
figures = {
    "Strehl": report["wavefront"]["strehl"],
    "wavefront RMS": report["wavefront"]["rms_waves"],
    "wavefront PV": report["wavefront"]["pv_waves"],
    "best-fit conic": report["best_fit_conic"],
    "Strehl 5 %": report["confidence"]["strehl"]["p05"],
}
for name, value in figures.items():
    text = f"{value:.3f}"
    assert text in dom, f"{name} {text} not in the page"
for zone in report["zones"]:
    assert f"{zone['ta_over_airy']:.2f}" in dom, zone
print("figures of --json found in the page:", ", ".join(f"{k} {v:.3f}" for k, v in figures.items()))
PY

# The same in French, and one set without confidence.
"$REPORT" "$NOTEBOOK" --lang fr --session 2026-12-01 --html "$WORK/first.html" ||
  fail "--html of the first session exited $?"
grep -q '<html lang="fr">' "$WORK/first.html" || fail "the French page is not marked fr"
self_contained "$WORK/first.html"

# The sheet prints on one A4 page: upright for 5 sets, across for 12.
a4_pages() {
  python3 - "$1" "$2" <<'PY'
import re, sys
pdf = open(sys.argv[1], "rb").read()
boxes = re.findall(rb"/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\]", pdf)
assert len(boxes) == 1, f"{len(boxes)} pages"
width, height = (float(v) for v in boxes[0])
if sys.argv[2] == "across":
    width, height = height, width
assert abs(width - 595.3) < 2 and abs(height - 841.9) < 2, (width, height)
print(f"{sys.argv[1]}: one A4 page, {sys.argv[2]}")
PY
}
for sets in 5 12; do
  "$REPORT" sheet "$NOTEBOOK" --sets "$sets" --html "$WORK/sheet$sets.html" || fail "sheet exited $?"
  self_contained "$WORK/sheet$sets.html"
  browse --no-pdf-header-footer --print-to-pdf="$WORK/sheet$sets.pdf" "file://$WORK/sheet$sets.html" \
    >/dev/null
  [[ -s $WORK/sheet$sets.pdf ]] || fail "the sheet for $sets sets did not print"
done
a4_pages "$WORK/sheet5.pdf" upright || fail "the sheet for 5 sets is not one upright A4 page"
a4_pages "$WORK/sheet12.pdf" across || fail "the sheet for 12 sets is not one A4 page across"
# The sheet as foucault-report draws it in PDF: the same page, and the same
# theory, rows of time and angle and columns of sets as its HTML.
for sets in 5 12; do
  "$REPORT" sheet "$NOTEBOOK" --sets "$sets" --pdf "$WORK/drawn$sets.pdf" --lang en ||
    fail "sheet --pdf exited $?"
done
a4_pages "$WORK/drawn5.pdf" upright || fail "sheet --pdf for 5 sets is not one upright A4 page"
a4_pages "$WORK/drawn12.pdf" across || fail "sheet --pdf for 12 sets is not one A4 page across"
if command -v pdftotext >/dev/null; then
  drawn=$(pdftotext -layout "$WORK/drawn5.pdf" -)
  for part in "Foucault test data sheet" "time" "mirror's angle" "set 5" "Notes"; do
    grep -qF "$part" <<<"$drawn" || fail "sheet --pdf lacks \"$part\": $drawn"
  done
  # Every theoretical reading of the HTML sheet is on the PDF's.
  for theory in $(grep -oE '<td>[0-9]+\.[0-9]{3}</td>' "$WORK/sheet5.html" | grep -oE '[0-9.]+'); do
    grep -qF "$theory" <<<"$drawn" || fail "sheet --pdf lacks the theory $theory"
  done
fi
render "$WORK/sheet5.html" sheet 900,1200
# Four zones, and each set's time and angle, for 5 sets.
[[ $(grep -o '<td class="blank"></td>' "$WORK/sheet.dom.html" | wc -l) -eq 30 ]] ||
  fail "the sheet lacks its (4 + 2) x 5 empty cells"

# The mask: as wide as the mirror, in millimetres, at 1:1.
"$REPORT" mask --diameter 200 --focal-length 1200 --zones 4 --svg "$WORK/mask.svg" ||
  fail "mask exited $?"
grep -q 'width="200mm" height="200mm" viewBox="0 0 200 200"' "$WORK/mask.svg" ||
  fail "the mask is not 200 mm wide at 1:1"
self_contained "$WORK/mask.svg"
# 200 mm at 96 px to the inch: 756 px.
render "$WORK/mask.svg" mask 756,756
for radius in 44 66 84 100; do
  grep -q ">$radius<" "$WORK/mask.dom.html" || fail "the mask lacks the radius $radius"
done
set +e
"$REPORT" mask --diameter 200 --zones 4 --svg "$WORK/none.svg" 2>"$WORK/err.txt"
status=$?
set -e
((status == 2)) || fail "mask without a focal length exited $status, not 2"
grep -q -- '--focal-length' "$WORK/err.txt" || fail "the message does not name --focal-length"
[[ ! -e $WORK/none.svg ]] || fail "a refused mask left a file"

echo "report, sheet and mask render in Chromium and load nothing from outside"
