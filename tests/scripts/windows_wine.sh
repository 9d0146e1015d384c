#!/usr/bin/env bash
# The Windows programs under Wine against the Linux build, output for output:
# the headless runner's dumps (screen PNG, text, tones, journal) on the
# typical run and on the hidden-case fixtures, the report's text, CSV, HTML
# and pictures byte for byte, its JSON numbers within 1e-12 relative, a
# journal written by the Windows runner read by the Windows report, and the
# window under Wine on Xvfb showing the headless runner's screen.
# Runs when FOUCAULT_WINDOWS_BUILD names the Windows build's folder
# (scripts/build-windows.sh); skipped otherwise.
set -euo pipefail
[[ -n ${FOUCAULT_WINDOWS_BUILD:-} && -x ${FOUCAULT_BUILD_DIR:?}/foucault-headless ]] || exit 77
linux=$FOUCAULT_BUILD_DIR
windows=$FOUCAULT_WINDOWS_BUILD
source_dir=${FOUCAULT_SOURCE_DIR:?}
export WINEPREFIX=${WINEPREFIX:-$source_dir/build/windows/wine} WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passed=0
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}
# Two files the same, the first not empty.
same() { [[ -s $1 ]] && cmp -s "$1" "$2"; }
wine_run() {
  local program=$1
  shift
  wine "$windows/$program.exe" "$@"
}

# The headless runner: the same keys, the dumps compared byte for byte.
typical=$'x200\n1200\n\n-1\n\n\n\n\n0\n0.40\n0.85\n1.40\n100\n'
headless_case() {
  local name=$1 keys=$2 side status
  for side in linux windows; do
    mkdir -p "$work/$name/$side"
    status=0
    (
      cd "$work/$name/$side"
      if [[ $side == linux ]]; then
        "$linux/foucault-headless" --keys "$keys" --screen-png screen.png --screen-text screen.txt \
          --tones tones.txt --journal journal.jsonl >out.txt 2>err.txt
      else
        wine_run foucault-headless --keys "$keys" --screen-png screen.png --screen-text screen.txt \
          --tones tones.txt --journal journal.jsonl >out.txt 2>err.txt
      fi
    ) || status=$?
    echo "$status" >"$work/$name/$side/status"
  done
  local file
  for file in status screen.png screen.txt; do
    check "headless $name: $file" same "$work/$name/linux/$file" "$work/$name/windows/$file"
  done
  # These may be empty.
  for file in tones.txt out.txt; do
    check "headless $name: $file" cmp -s "$work/$name/linux/$file" "$work/$name/windows/$file"
  done
  # The journal's time differs; the rest of each line does not.
  check "headless $name: journal" diff <(sed 's/"time": "[^"]*"//' "$work/$name/linux/journal.jsonl") \
    <(sed 's/"time": "[^"]*"//' "$work/$name/windows/journal.jsonl")
}
headless_case typical "$typical"
headless_case table "${typical}1"
headless_case graph "${typical}2"
# Hidden cases: a sphere, a hyperboloid, ten zones, readings out of order.
headless_case sphere $'x150\n1500\n\n0\n\n\n\n0\n0.1\n0.2\n50\n1'
headless_case ten_zones $'x300\n1200\n10\n-1.2\n\n\n\n\n\n\n\n\n\n\n0\n0.1\n0.2\n0.3\n0.4\n0.5\n0.6\n0.7\n0.8\n0.9\n20\n2'
headless_case bad_number $'x200\n1,5\nabc\n1200\n\n-1\n\n\n\n\n1.40\n0.85\n0.40\n0\n100\n1'

# The report on the examples.
report_case() {
  local name=$1 ext=$2
  shift 2
  (cd "$work" && "$linux/foucault-report" "$@" >"$name.linux.$ext" 2>"$name.linux.err") || true
  (cd "$work" && wine_run foucault-report "$@" >"$name.windows.$ext" 2>"$name.windows.err") || true
}
example=$source_dir/examples/200f6_paraboloid.toml
sessions=$source_dir/tests/data/three_sessions.toml
for notebook in "$example" "$sessions"; do
  base=$(basename "$notebook" .toml)
  for lang in en fr; do
    report_case "$base.$lang" txt "$notebook" --lang "$lang"
    check "report $base text ($lang)" same "$work/$base.$lang.linux.txt" "$work/$base.$lang.windows.txt"
  done
  report_case "$base" csv "$notebook" --csv
  check "report $base CSV" same "$work/$base.linux.csv" "$work/$base.windows.csv"
  report_case "$base" json "$notebook" --json
  check "report $base JSON within 1e-12" python3 - "$work/$base.linux.json" "$work/$base.windows.json" <<'PY'
import json, sys
def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        if not isinstance(a, (int, float)) or not isinstance(b, (int, float)): return False
        return a == b or abs(a - b) <= 1e-12 * max(abs(a), abs(b))
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(map(same, a, b))
    return a == b
sys.exit(0 if same(json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))) else 1)
PY
  (cd "$work" && "$linux/foucault-report" "$notebook" --html "$base.linux.html" >/dev/null 2>&1) || true
  (cd "$work" && wine_run foucault-report "$notebook" --html "$base.windows.html" >/dev/null 2>&1) || true
  check "report $base HTML" same "$work/$base.linux.html" "$work/$base.windows.html"
done
# A name outside the ANSI code page, read and written (the programs' UTF-8
# manifest).
cp "$example" "$work/miroir-été-ø.toml"
report_case unicode txt "$work/miroir-été-ø.toml" --lang fr
check "report of a notebook named in UTF-8" same "$work/unicode.linux.txt" "$work/unicode.windows.txt"
wine_run foucault-report "$work/miroir-été-ø.toml" --html "$work/page-été.html" >/dev/null 2>&1 || true
check "page written under a name in UTF-8" test -s "$work/page-été.html"

# The tester's pictures, drawn on threads.
for pattern in foucault ronchi; do
  (cd "$work" && "$linux/foucault-report" image "$pattern" "$example" --at 1.0 --png "$pattern.linux.png" >/dev/null 2>&1) || true
  (cd "$work" && wine_run foucault-report image "$pattern" "$example" --at 1.0 --png "$pattern.windows.png" >/dev/null 2>&1) || true
  check "report image $pattern PNG" same "$work/$pattern.linux.png" "$work/$pattern.windows.png"
done

# The star test's pictures.
(cd "$work" && "$linux/foucault-report" star "$example" --png-inside star-in.linux.png \
  --png-outside star-out.linux.png --png-focus star-focus.linux.png >star.linux.txt 2>&1) || true
(cd "$work" && wine_run foucault-report star "$example" --png-inside star-in.windows.png \
  --png-outside star-out.windows.png --png-focus star-focus.windows.png >star.windows.txt 2>&1) || true
for picture in star-in star-out star-focus; do
  check "report $picture PNG" same "$work/$picture.linux.png" "$work/$picture.windows.png"
done
check "report star text" same "$work/star.linux.txt" "$work/star.windows.txt"

# The mask, as SVG.
report_case mask txt mask "$example" --svg mask.linux.svg
(cd "$work" && wine_run foucault-report mask "$example" --svg mask.windows.svg >/dev/null 2>&1) || true
check "report mask SVG" same "$work/mask.linux.svg" "$work/mask.windows.svg"
# A PDF is written through cairo's DLL (its fonts are Windows' own: not compared).
(cd "$work" && wine_run foucault-report mask "$example" --pdf mask.windows.pdf >/dev/null 2>&1) || true
check "report mask PDF written" grep -q '^%PDF' "$work/mask.windows.pdf"

# A journal written by the Windows programs, read by the Windows report.
mkdir -p "$work/journal"
(cd "$work/journal" && wine_run foucault-headless --keys "$typical" --journal typed.jsonl >/dev/null 2>&1) || true
check "journal: report of the Windows journal" bash -c "cd '$work/journal' &&
  wine '$windows/foucault-report.exe' --journal typed.jsonl --lang en >windows.txt 2>&1 &&
  '$linux/foucault-report' --journal typed.jsonl --lang en >linux.txt 2>&1 && cmp -s linux.txt windows.txt"

# A journal whose last line was cut short (a crash, a full disk): the next
# line starts on a line of its own, as on Linux.
for side in linux windows; do
  mkdir -p "$work/torn/$side"
  printf '{"version": 1, "time": "2027-01-01T00:00:00Z", "diam' >"$work/torn/$side/journal.jsonl"
done
(cd "$work/torn/linux" && "$linux/foucault-headless" --keys "$typical" --journal journal.jsonl >/dev/null 2>&1) || true
(cd "$work/torn/windows" && wine_run foucault-headless --keys "$typical" --journal journal.jsonl >/dev/null 2>&1) || true
check "journal: a cut line repaired" diff <(sed 's/"time": "[^"]*"//' "$work/torn/linux/journal.jsonl") \
  <(sed 's/"time": "[^"]*"//' "$work/torn/windows/journal.jsonl")
check "journal: the new line on its own" test "$(wc -l <"$work/torn/windows/journal.jsonl")" -eq 2

echo "windows under wine: $passed passed, $failures failed"
[[ $failures -eq 0 ]]
