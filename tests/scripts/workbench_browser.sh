#!/usr/bin/env bash
# The workbench in headless Chromium, driven through the DevTools protocol:
# the page shows the figures of --json, follows a notebook saved from an
# editor within a second (the changed sections replaced, the others and the
# scroll kept), shows a notebook that no longer reads with the last figures,
# draws the virtual tester's pictures as the slider moves (the latest
# position only), adds a set typed in the form to the notebook, keeps a
# refused set's fields with the message beside the field, follows a journal,
# and keeps the form when the server stops. Skipped without Chromium.
set -euo pipefail
BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:-.}
# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
require_tools chromium python3
[[ -x $BUILD_DIR/foucault-report-serve ]] || skip "$BUILD_DIR/foucault-report-serve is not built"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 "$(dirname "$0")/workbench_browser.py" "$BUILD_DIR/foucault-report" "$SOURCE_DIR" "$WORK" ||
  fail "the workbench in the browser"
