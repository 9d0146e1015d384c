#!/usr/bin/env bash
# The workbench's server under Wine: foucault-report.exe serve runs
# foucault-report-serve.exe in its place, which answers the printed address
# alone, shows the page, adds a set typed in it to the notebook (under the
# notebook's lock, leaving no file beside it) and sees the notebook changed
# by another program; its status is foucault-report.exe's. Runs when
# FOUCAULT_WINDOWS_BUILD names the Windows build's folder
# (scripts/build-windows.sh); skipped otherwise.
set -euo pipefail
[[ -n ${FOUCAULT_WINDOWS_BUILD:-} && -x ${FOUCAULT_WINDOWS_BUILD}/foucault-report-serve.exe ]] || exit 77
source_dir=${FOUCAULT_SOURCE_DIR:?}
export WINEPREFIX=${WINEPREFIX:-$source_dir/build/windows/wine} WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/windows_serve.py" "$FOUCAULT_WINDOWS_BUILD" "$source_dir" "$work"
