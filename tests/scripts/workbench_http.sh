#!/usr/bin/env bash
# The workbench's guard, rule by rule, over plain HTTP: the secret of the
# printed address and its cookie, the Host header, the origin of a change,
# the size of a body, paths that climb out, the methods, the headers of
# every answer, the loopback alone, and the end on a signal.
set -euo pipefail
BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:-.}
# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
require_tools python3
[[ -x $BUILD_DIR/foucault-report-serve ]] || skip "$BUILD_DIR/foucault-report-serve is not built"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 "$(dirname "$0")/workbench_http.py" "$BUILD_DIR/foucault-report" "$SOURCE_DIR" "$WORK" ||
  fail "the workbench's guard"
