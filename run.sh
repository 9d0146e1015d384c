#!/usr/bin/env bash
# Builds the program (installing what it needs) and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
cmake --preset release -DFOUCAULT_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/foucault "$@"
