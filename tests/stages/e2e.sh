#!/usr/bin/env bash
# End-to-end stage: builds the win64 preset, boots the Wine prefix once and runs
# the e2e suite (tests/e2e/run_e2e.py) on a private virtual display.
# Extra arguments go to the runner (a filter selects tests by name).
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$REPO_ROOT"
results=${TEST_RESULTS_DIR:-$REPO_ROOT/build/test-results}
mkdir -p "$results" build/e2e

counts() { echo "$1 $2" >"$results/e2e.counts"; }

if ! { cmake --preset win64 >/dev/null && cmake --build --preset win64 -j 2; }; then
  echo "e2e: the win64 build failed"
  counts 0 1
  exit 1
fi

source scripts/wine-env.sh
wine_boot_once

python3 tests/e2e/run_e2e.py "$@" 2>&1 | tee build/e2e/suite.log
rc=${PIPESTATUS[0]}
line=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed$' build/e2e/suite.log | tail -1)
if [ -n "$line" ]; then
  counts "$(sed -E 's/e2e: ([0-9]+) passed.*/\1/' <<<"$line")" \
         "$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")"
else
  echo "e2e: the runner ended without a result line"
  counts 0 1
  rc=1
fi
exit "$rc"
