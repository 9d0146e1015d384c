#!/usr/bin/env bash
# Makes the README's pictures with the headless runner: the main menu, the
# results table and the profile graph of one run (a 200 mm f/6 paraboloid
# still undercorrected, the graph magnified 100 times), as indexed-colour PNGs.
# Usage: scripts/make-screenshots.sh [HEADLESS_BINARY [OUTPUT_DIR]]
# (defaults: build/release/foucault-headless, or build/debug's; docs/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_common.bash"
headless=$(built_program "$root" foucault-headless "${1:-}")
out=${2:-$root/docs}
mkdir -p "$out"

# Up to the menu: D = 200, F = 1200, the proposed 4 zones, b = -1, the proposed
# radii, the four readings, a magnification of 100.
to_menu=$'x200\n1200\n\n-1\n\n\n\n\n0\n0.40\n0.85\n1.40\n100\n'
shoot() {
  local name=$1 keys=$2 status=0
  "$headless" --keys "$keys" --screen-png "$out/$name.png" || status=$?
  # 3: the program waits for a key, the picture on the screen.
  [[ $status == 3 ]] || { echo "foucault-headless ended with status $status for $name" >&2; exit 1; }
}
shoot menu "$to_menu"
shoot table "${to_menu}1"
shoot graph "${to_menu}2"
echo "pictures written in $out"
