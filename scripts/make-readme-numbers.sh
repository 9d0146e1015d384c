#!/usr/bin/env bash
# Writes again every figure the READMEs quote from the programs: the report
# of the example notebook shown whole, and the numbers of their prose (zone
# 4's reading and theory, the history, the star test, the typical run's
# λ/N, the window's title, the photographed readings' standard errors against
# the eye's scatter). With --check, writes nothing and fails on a difference; with
# --pictures, also makes again the README's pictures of the example (the
# tester's, the star test's, the HTML report's).
# Usage: scripts/make-readme-numbers.sh [--check | --pictures] [BUILD_DIR]
# (BUILD_DIR: the release build, else the debug one.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_common.bash"
mode=
case ${1:-} in --check | --pictures) mode=$1 && shift ;; esac
given_report= given_headless=
if [[ -n ${1:-} ]]; then
  given_report=$1/foucault-report given_headless=$1/foucault-headless
fi
report=$(built_program "$root" foucault-report "$given_report")
headless=$(built_program "$root" foucault-headless "$given_headless")
if [[ $mode == --pictures ]]; then
  "$root/scripts/make-tester-picture.sh" "$report"
  "$root/scripts/make-star-pictures.sh" "$report"
  "$root/scripts/make-report-picture.sh" "$report"
fi
python3 "$root/tools/readme_numbers.py" --root "$root" --report "$report" --headless "$headless" \
  ${mode:+$([[ $mode == --check ]] && echo --check)}
