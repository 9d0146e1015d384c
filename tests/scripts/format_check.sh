#!/usr/bin/env bash
# The C++ sources stay as clang-format writes them. Another major version of
# clang-format lays some constructs out differently, so the check is skipped
# (status 77) unless the installed one is the version the sources follow.
set -euo pipefail
EXPECTED_MAJOR=14
command -v clang-format >/dev/null || { echo "SKIP: clang-format is not installed"; exit 77; }
version=$(clang-format --version)
major=$(sed -nE 's/.*clang-format version ([0-9]+)\..*/\1/p' <<<"$version")
if [[ $major != "$EXPECTED_MAJOR" ]]; then
  echo "SKIP: the sources follow clang-format $EXPECTED_MAJOR; installed: ${version}"
  exit 77
fi
cd "${FOUCAULT_SOURCE_DIR:?}"
dirs=()
for dir in console shell entry reduction graphics analysis notebook report tests tools bench; do
  [[ -d $dir ]] && dirs+=("$dir")
done
find "${dirs[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format --dry-run -Werror
echo "sources formatted"
