#!/usr/bin/env bash
# Makes the README's picture of the workbench: foucault-report serve on the
# example notebook, its page in headless Chromium at 1400 x 1000 with the
# virtual tester's knife at the null of zone 4.
# Usage: scripts/make-workbench-picture.sh [REPORT_BINARY [OUTPUT_PNG]]
# (defaults: build/release/foucault-report, or build/debug's; docs/workbench.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_common.bash"
report=$(built_program "$root" foucault-report "${1:-}")
report=$(realpath "$report")
out=$(realpath -m "${2:-$root/docs/workbench.png}")
command -v chromium >/dev/null || { echo "chromium is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/200f6_paraboloid.toml" "$work/200f6_paraboloid.toml"
python3 - "$report" "$work" "$out" "$root/tests/scripts" <<'PY'
import subprocess, sys
report, work, out, scripts = sys.argv[1:5]
sys.path.insert(0, scripts)
from devtools import Browser, start_server
server, url, _, _ = start_server([report, "serve", f"{work}/200f6_paraboloid.toml", "--no-open",
                                  "--lang", "en"])
browser = Browser(work, 1400, 1000)
try:
    browser.open(url)
    browser.wait("document.getElementById('picture-measured').dataset.shown")
    browser.run("document.querySelectorAll('#null-marks button')[3].click(); true")
    at = browser.run("document.getElementById('knife').value")
    for which in ("measured", "target"):
        browser.wait(f"(document.getElementById('picture-{which}').dataset.shown || '').includes('at={at}&')")
    browser.run("document.querySelector('#readings [name=zone1]').value = '0,33'; true")
    browser.screenshot(out, 1400, 1000)
finally:
    browser.close()
    server.terminate()
    server.wait()
PY
if command -v convert >/dev/null; then
  convert "$out" -strip -define png:compression-level=9 "$out"
fi
echo "wrote $out"
