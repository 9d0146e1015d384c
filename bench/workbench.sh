#!/usr/bin/env bash
# The workbench's three figures, each beside its baseline, the server pinned
# to a few cores: a journal line to the page's figures changed (against the
# static report of the same journal, the computation the page redoes), a
# 512 px picture of the virtual tester (against a bare request to the same
# server), and the CPU of an idle server with the page open (against a bare
# sleeping process). Prints the medians, the median of the pairwise ratios,
# the goal and the cores; fails (status 1) when a goal is missed.
#   bench/workbench.sh [BUILD_DIR] [PAIRS]      (default build/release, 15)
set -u
BUILD_DIR=${1:-build/release}
PAIRS=${2:-15}
command -v chromium >/dev/null || { echo "chromium is not installed" >&2; exit 1; }
[[ -x $BUILD_DIR/foucault-report-serve ]] || { echo "$BUILD_DIR is not built" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
exec python3 "$(dirname "$0")/workbench_bench.py" "$BUILD_DIR/foucault-report" "$WORK" "$PAIRS"
