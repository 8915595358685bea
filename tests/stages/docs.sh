#!/usr/bin/env bash
# The documentation: relative links and pictures that point at files (and
# headings) that exist, and the examples of docs/formats.md against their
# patterns (tests/docs/check_docs.py). The programs' own output is checked
# against the same patterns by the end-to-end test formats.*.
# Writes "passed failed" to $TEST_RESULTS_DIR/docs.counts.
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$REPO_ROOT"
results=${TEST_RESULTS_DIR:-"$REPO_ROOT/build/test-results"}
mkdir -p "$results"
COUNTS="$results/docs.counts" python3 -B tests/docs/check_docs.py
rc=$?
[ -s "$results/docs.counts" ] || echo "0 1" >"$results/docs.counts"
exit "$rc"
