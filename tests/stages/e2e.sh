#!/usr/bin/env bash
# End-to-end stage: the suite (tests/e2e/run_e2e.py) on each Windows build, on
# a private virtual display each: win32, the 32-bit release as it ships (where
# 32-bit Wine runs), and win64, the same sources built for x86_64.
# Builds each preset, boots each build's prefix (build/<build>/wineprefix) and
# ends each run with its own line, "e2e (win32): N passed, N failed" and
# "e2e (win64): N passed, N failed", counted for test.sh in e2e-<build>.counts.
# Extra arguments go to the runner (a filter selects tests by name).
#   E2E_BUILD=win32|win64   one build only
#   E2E_JOBS=1|2            the two suites one after the other, or at once
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$REPO_ROOT"
results=${TEST_RESULTS_DIR:-$REPO_ROOT/build/test-results}
mkdir -p "$results" build/e2e
rm -f "$results"/e2e*.counts

source scripts/wine-env.sh
builds=${E2E_BUILD:-win32 win64}
jobs=${E2E_JOBS:-2}

counts() { echo "$2 $3" >"$results/e2e-$1.counts"; }

# The runner's last line, or a failure of its own when there is none.
collect() {  # build log
  local line
  line=$(grep -E "^e2e \($1\): [0-9]+ passed, [0-9]+ failed$" "$2" | tail -1)
  if [ -n "$line" ]; then
    counts "$1" "$(sed -E 's/.*: ([0-9]+) passed.*/\1/' <<<"$line")" "$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")"
    grep -q ' 0 failed$' <<<"$line"
  else
    echo "e2e ($1): the runner ended without a result line"
    counts "$1" 0 1
    return 1
  fi
}

# Builds, boots the prefix and runs the suite for one build; output to $2.
suite() {  # build log
  local build=$1 log=$2
  shift 2
  {
    if ! { cmake --preset "$build" >/dev/null && cmake --build --preset "$build" -j 2; }; then
      echo "e2e ($build): the $build build failed"
      return 1
    fi
    export WINEPREFIX=$REPO_ROOT/build/$build/wineprefix
    wine_boot_once
    python3 tests/e2e/run_e2e.py --build "$build" "$@"
  } >"$log" 2>&1
}

selected=()
for build in $builds; do
  case "$build" in
    win32)
      if ! wine32_present; then
        echo "e2e (win32): not run, no 32-bit Wine here (scripts/ensure-deps.sh wine32)"
        continue
      fi ;;
    win64) ;;
    *) echo "e2e: E2E_BUILD is win32 or win64, not '$build'"; counts "$build" 0 1; exit 1 ;;
  esac
  selected+=("$build")
done

rc=0
if [ "$jobs" -gt 1 ] && [ ${#selected[@]} -gt 1 ]; then
  # At once, each on its own display and in its own prefix; each log is
  # printed whole when both have ended.
  pids=()
  for build in "${selected[@]}"; do
    mkdir -p "build/e2e/$build"
    echo "e2e ($build): running, log build/e2e/$build/suite.log"
    suite "$build" "build/e2e/$build/suite.log" "$@" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  for build in "${selected[@]}"; do
    cat "build/e2e/$build/suite.log"
    collect "$build" "build/e2e/$build/suite.log" || rc=1
  done
else
  for build in "${selected[@]}"; do
    mkdir -p "build/e2e/$build"
    : >"build/e2e/$build/suite.log"
    suite "$build" "build/e2e/$build/suite.log" "$@" &
    pid=$!
    tail -n +1 -f --pid "$pid" "build/e2e/$build/suite.log"
    wait "$pid"
    collect "$build" "build/e2e/$build/suite.log" || rc=1
  done
fi
exit "$rc"
