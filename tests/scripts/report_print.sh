#!/usr/bin/env bash
# The HTML report printed on A4 by headless Chromium: the zone table starts a
# page of its own and keeps the history with it, so that no last page is
# left holding a few rows of a table. Skipped without Chromium or poppler.
set -euo pipefail

BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:-.}
REPORT=$BUILD_DIR/foucault-report

# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
require_tools chromium pdftotext pdfinfo
[[ -x $REPORT ]] || skip "$REPORT is not built"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$WORK/profile"
  --proxy-server=127.0.0.1:9 --host-resolver-rules="MAP * ~NOTFOUND" --no-pdf-header-footer)
# The sandbox cannot start as root; nowhere else is it turned off.
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)

for notebook in examples/200f6_paraboloid.toml tests/data/three_sessions.toml; do
  "$REPORT" "$SOURCE_DIR/$notebook" --lang en --html "$WORK/report.html"
  timeout 120 chromium "${flags[@]}" --print-to-pdf="$WORK/report.pdf" "file://$WORK/report.html" \
    2>>"$WORK/chromium.log"
  pages=$(pdfinfo "$WORK/report.pdf" | awk '/^Pages:/ {print $2}')
  [[ $pages -ge 2 ]] || fail "$notebook: the printed report has $pages pages"
  last=$(pdftotext -f "$pages" -l "$pages" -layout "$WORK/report.pdf" -)
  grep -q '^ *Zones$' <<<"$last" || fail "$notebook: the zone table does not start the last page: $last"
  grep -q '^ *History, every session' <<<"$last" ||
    fail "$notebook: the history is not on the last page with the zones: $last"
  before=$(pdftotext -f $((pages - 1)) -l $((pages - 1)) -layout "$WORK/report.pdf" -)
  grep -q '^ *Zones$' <<<"$before" && fail "$notebook: the zones begin on the page before the last"
  echo "ok: $notebook prints on $pages pages, the zone table and the history together on the last"
done

# No page ends with a heading (or the lines that open its section) whose
# chart is on the next: the example with --compare, whose figuring section
# holds two charts and a heading between them.
"$REPORT" "$SOURCE_DIR/examples/200f6_paraboloid.toml" --compare previous --lang en \
  --html "$WORK/compare.html"
timeout 120 chromium "${flags[@]}" --print-to-pdf="$WORK/compare.pdf" "file://$WORK/compare.html" \
  2>>"$WORK/chromium.log"
pages=$(pdfinfo "$WORK/compare.pdf" | awk '/^Pages:/ {print $2}')
mapfile -t headings < <(grep -oP '<h[23][^>]*>\K[^<]*' "$WORK/compare.html" | sed 's/&amp;/\&/g')
for ((page = 1; page < pages; page++)); do
  tail_lines=$(pdftotext -f "$page" -l "$page" -layout "$WORK/compare.pdf" - | grep -v '^[[:space:]]*$' |
    tail -n 3 | sed 's/^[[:space:]]*//')
  for heading in "${headings[@]}"; do
    grep -qxF "$heading" <<<"$tail_lines" &&
      fail "page $page of the report with --compare ends with the heading \"$heading\""
  done
done
echo "ok: no printed page of the report with --compare ends with a heading"
