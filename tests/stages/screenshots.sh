#!/usr/bin/env bash
# Checks that the screenshot script still runs: every row of its table gives a
# PNG of a plausible size, written to a scratch folder (docs/ is left alone).
# Writes "passed failed" to $TEST_RESULTS_DIR/screenshots.counts.
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$REPO_ROOT"
results=${TEST_RESULTS_DIR:-"$REPO_ROOT/build/test-results"}
mkdir -p "$results"
counts="$results/screenshots.counts"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

timeout 600 scripts/screenshots.sh --out "$scratch"
rc=$?
passed=0; failed=0
rows=$(python3 -B -c 'import sys; sys.path.insert(0, "scripts"); import screenshots; print(" ".join(r[0] for r in screenshots.SHOTS))')
for file in $rows; do
  size=$(identify -format '%w %h' "$scratch/$file" 2>/dev/null || echo "0 0")
  read -r w h <<<"$size"
  if [ "$w" -ge 100 ] && [ "$h" -ge 50 ]; then
    passed=$((passed + 1))
  else
    echo "screenshots: $file is missing or not a picture of a window ($size)"
    failed=$((failed + 1))
  fi
done
[ "$rc" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
echo "$passed $failed" >"$counts"
echo "screenshots: $passed pictures, $failed failed"
[ "$failed" -eq 0 ]
