#!/usr/bin/env bash
# The installer under Wine: installed silently, the installed foucault.exe
# opens its window (on a private X server), the start-menu entry and the
# notebook association are there; then uninstalled silently, which leaves
# nothing of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(foucault VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=$root/build/windows/foucault-setup-$version.exe
[[ -f $setup ]] || { echo "no $setup: run scripts/package-windows.sh" >&2; exit 1; }
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine} WINEDEBUG=-all
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits up to 30 s for the shell test to hold.
wait_for() {
  local deadline=$(($(now_ms) + 30000))
  until eval "$1"; do
    (($(now_ms) < deadline)) || { echo "FAIL: $2" >&2; exit 1; }
    sleep 0.2
  done
}
installed=$WINEPREFIX/drive_c/Foucault-check
rm -rf "$installed"

wine "$setup" /S "/D=C:\\Foucault-check"
wait_for '[[ -f $installed/uninstall.exe && -f $installed/foucault.exe ]]' "the installer did not install"
for file in foucault.exe foucault-headless.exe foucault-report.exe foucault-report-serve.exe \
  SDL2.dll libcairo-2.dll \
  examples/200f6_paraboloid.toml README.md README.fr.md LICENSE.txt licenses/cairo; do
  [[ -e $installed/$file ]] || { echo "FAIL: $file is not installed" >&2; exit 1; }
done
echo "ok: installed"
association() { wine reg query 'HKLM\Software\Classes\Foucault.Notebook\shell\open\command' 2>/dev/null; }
association | grep -qi 'foucault-report.exe' || { echo "FAIL: no .toml association" >&2; exit 1; }
find "$WINEPREFIX/drive_c" -name 'Foucault.lnk' | grep -q . || { echo "FAIL: no start-menu entry" >&2; exit 1; }
echo "ok: start-menu entry and .toml association"

# The installed program, in a window, and its report on the example.
wine "C:\\Foucault-check\\foucault-report.exe" "C:\\Foucault-check\\examples\\200f6_paraboloid.toml" \
  --lang en >"$work/report.txt"
grep -q . "$work/report.txt" || { echo "FAIL: the installed report printed nothing" >&2; exit 1; }
# A Wine session started without a display shows no window: the one of the
# runs above ends first.
timeout 60 wineserver -w || true
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
read -r -t 10 number <"$work/displayfd"
export DISPLAY=:$number
wine "C:\\Foucault-check\\foucault.exe" --no-journal >"$work/stdout" 2>"$work/stderr" &
pids+=("$!")
program=$!
wait_for 'xdotool search --onlyvisible --name "^Foucault$" 2>/dev/null | grep -q .' \
  "the installed foucault.exe showed no window"
echo "ok: the installed foucault.exe opened its window"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true

wine "C:\\Foucault-check\\uninstall.exe" /S
wait_for '[[ ! -e $installed ]]' "the uninstaller left $installed"
wait_for '! association | grep -qi foucault-report.exe' "the uninstaller left the .toml association"
echo "ok: uninstalled"
