#!/usr/bin/env bash
# Builds the program and its tests (installing what they need) and runs them.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-packages.sh $(cat scripts/build-packages.txt scripts/test-packages.txt scripts/windows-packages.txt)
cmake --preset debug -DFOUCAULT_BUILD_TESTS=ON -DFOUCAULT_BUILD_BENCH=ON >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug
