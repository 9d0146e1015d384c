#!/usr/bin/env bash
# Renders the program's icon (data/icons/*.svg, drawn by hand) into the PNGs
# of the hicolor theme's usual sizes, committed beside it. Run it again after
# changing the drawing; it needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || {
  echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2
  exit 1
}
id=io.github.foucault_project.Foucault
for size in 16 32 48 64 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" "data/icons/$id.svg" -o "$dir/$id.png"
done
echo "icons written under data/icons/hicolor"
