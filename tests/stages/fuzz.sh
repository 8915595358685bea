#!/usr/bin/env bash
# Fuzzing stage: builds the fuzz targets with clang (libFuzzer, ASan, UBSan)
# and runs each one for a bounded time. A crash or a broken invariant fails
# the target; the input that did it is kept under build/fuzz/. Long runs:
# bench/README.md.
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$REPO_ROOT"
seconds=${FUZZ_SECONDS:-20}
results=${TEST_RESULTS_DIR:-$REPO_ROOT/build/test-results}
mkdir -p "$results"

passed=0; failed=0
finish() { echo "$passed $failed" >"$results/fuzz.counts"; }
trap finish EXIT

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (scripts/ensure-deps.sh fuzz)"
  failed=1; exit 1
fi
if ! cmake -S bench/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null ||
   ! cmake --build build/fuzz -j 2; then
  echo "fuzz: building the fuzz targets failed"
  failed=1; exit 1
fi

for target in keyboard_fuzzer mouse_fuzzer rate_log_fuzzer; do
  exe=build/fuzz/bin/$target
  [ -x "$exe" ] || { echo "fuzz: $target is not built in this revision"; continue; }
  corpus=build/fuzz/corpus-${target%_fuzzer}
  artifacts=build/fuzz/artifacts-${target%_fuzzer}/
  mkdir -p "$corpus" "$artifacts"
  log=build/fuzz/$target.log
  # Inputs that once broke an invariant run first.
  regressions=(bench/fuzz/regressions/${target%_fuzzer}-*)
  if [ -e "${regressions[0]}" ] && ! timeout 120 "$exe" "${regressions[@]}" >"$log" 2>&1; then
    echo "fuzz: $target FAILED on a kept input; log: $log"
    grep -E 'invariant broken|ERROR|runtime error|SUMMARY' "$log" | head -5
    failed=$((failed + 1))
    continue
  fi
  if timeout $((seconds + 60)) "$exe" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
       -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1; then
    echo "fuzz: $target passed ($(grep -o 'Done [0-9]* runs' "$log" | tail -1))"
    passed=$((passed + 1))
  else
    echo "fuzz: $target FAILED; log: $log"
    grep -E 'invariant broken|ERROR|runtime error|SUMMARY' "$log" | head -5
    failed=$((failed + 1))
  fi
done
[ "$failed" -eq 0 ]
