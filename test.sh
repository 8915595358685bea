#!/usr/bin/env bash
# Runs every test: unit tests (native, then once more under ASan+UBSan), both
# Windows builds, the asset and documentation checks (tests/stages/) and the
# end-to-end suite under Wine, on the 32-bit release and on the 64-bit build
# (one count each).
# Ends with one line: "test.sh: N passed, N failed".
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$REPO_ROOT"

scripts/ensure-deps.sh build cross wine wine32 assets fuzz || { echo "test.sh: installing packages failed"; exit 1; }

export TEST_RESULTS_DIR="$REPO_ROOT/build/test-results"
rm -rf "$TEST_RESULTS_DIR"; mkdir -p "$TEST_RESULTS_DIR"
failed_stages=()
jobs=$(nproc)

# Records "passed failed" for a stage from ctest's summary line.
ctest_counts() {  # stage logfile
  local line total failed
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -1)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
    echo "$((total - failed)) $failed" >"$TEST_RESULTS_DIR/$1.counts"
  fi
}

stage() {  # name command...
  local name=$1; shift
  echo "=== $name"
  if ! "$@"; then
    failed_stages+=("$name")
    echo "=== $name FAILED"
  fi
}

unit_native() {
  cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs" || return 1
  ctest --preset native -j "$jobs" --timeout 300 2>&1 | tee build/native/ctest.log
  local rc=${PIPESTATUS[0]}
  ctest_counts unit-native build/native/ctest.log
  return "$rc"
}

unit_sanitizers() {
  cmake --preset native -B build/native-san -DENABLE_SANITIZERS=ON >/dev/null &&
    cmake --build build/native-san -j "$jobs" || return 1
  ctest --test-dir build/native-san -j "$jobs" --timeout 600 --output-on-failure 2>&1 | tee build/native-san/ctest.log
  local rc=${PIPESTATUS[0]}
  ctest_counts unit-sanitizers build/native-san/ctest.log
  return "$rc"
}

windows_builds() {
  cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$jobs" || return 1
  cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "$jobs" || return 1
  scripts/check-imports.sh build/win32/bin/*.exe
}

stage "unit tests (native)" unit_native
stage "unit tests (ASan+UBSan)" unit_sanitizers
stage "Windows builds (win32 release, win64)" windows_builds
for extra in tests/stages/*.sh; do
  [ -f "$extra" ] || continue
  stage "$(basename "$extra" .sh)" bash "$extra"
done

passed=0; failed=0
for f in "$TEST_RESULTS_DIR"/*.counts; do
  [ -f "$f" ] || continue
  read -r p q _ <"$f"
  passed=$((passed + p)); failed=$((failed + q))
done
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "Failed stages: ${failed_stages[*]}"
  [ "$failed" -eq 0 ] && failed=${#failed_stages[@]}
fi
echo "test.sh: $passed passed, $failed failed"
[ ${#failed_stages[@]} -eq 0 ]
