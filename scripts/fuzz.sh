#!/usr/bin/env bash
# Fault-finding: every libFuzzer target (clang, ASan + UBSan) for
# FUZZ_SECONDS each, side by side, then SESSIONS random sessions through the
# headless runner of the asan-ubsan build, their journals through its
# foucault-report. Longer runs:
#   FUZZ_SECONDS=3600 SESSIONS=100000 scripts/fuzz.sh
# Inputs that make a target fail are left in build/fuzz/artifacts, failing
# sessions in build/fuzz/sessions-failed; the corpus each run grows is kept in
# build/fuzz/corpus and taken up again by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
SESSIONS=${SESSIONS:-3000}
JOBS=${JOBS:-8}
SEED=${SEED:-1}

bash scripts/ensure-packages.sh clang-14 libclang-rt-14-dev python3
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
[[ -f build/asan-ubsan/CMakeCache.txt ]] || cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan -j "$JOBS" --target foucault-headless foucault-report

OUT=build/fuzz
mkdir -p "$OUT/artifacts"
pids=()
targets=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$OUT/corpus/$target"
  echo "fuzzing $target for $FUZZ_SECONDS s"
  "$OUT/fuzz/${target}_fuzz" "$OUT/corpus/$target" "$corpus" \
    -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -max_len=1024 \
    -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$target-" >"$OUT/$target.log" 2>&1 &
  pids+=("$!")
  targets+=("$target")
done

failed=0
for i in "${!pids[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$OUT/$target.log")
    echo "ok: $target: ${runs:-?} inputs in $FUZZ_SECONDS s, no fault"
  else
    failed=1
    echo "FAIL: $target (log in $OUT/$target.log, inputs in $OUT/artifacts):"
    tail -n 40 "$OUT/$target.log"
  fi
done

python3 tools/random_sessions.py --headless build/asan-ubsan/foucault-headless \
  --report build/asan-ubsan/foucault-report \
  --count "$SESSIONS" --seed "$SEED" --jobs "$JOBS" --keep "$OUT/sessions-failed" || failed=1
exit "$failed"
