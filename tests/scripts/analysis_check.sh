#!/usr/bin/env bash
# The report's figures against an independent computation in Python: the
# example notebooks with the default options, then random notebooks (a fixed
# seed) under random options, every figure of --json to 1e-7.
set -euo pipefail
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
cd "${FOUCAULT_SOURCE_DIR:?}"
REPORT=$BUILD_DIR/foucault-report
[[ -x $REPORT ]] || { echo "FAIL: $REPORT is not built" >&2; exit 1; }
python3 tools/analysis_check.py --self-test
python3 tools/analysis_check.py --report "$REPORT" examples/*.toml tests/data/*.toml
python3 tools/analysis_check.py --report "$REPORT" examples/*.toml -- --reference pv \
  --average trimmed --monte-carlo 300 --seed 11
python3 tools/analysis_check.py --report "$REPORT" --random 60 --seed 1
