#!/usr/bin/env bash
# The C++ sources stay as clang-format writes them (skipped without clang-format).
set -euo pipefail
command -v clang-format >/dev/null || { echo "clang-format not installed: skipped"; exit 77; }
cd "${FOUCAULT_SOURCE_DIR:?}"
find console shell entry reduction graphics analysis tests tools bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format --dry-run -Werror
echo "sources formatted"
