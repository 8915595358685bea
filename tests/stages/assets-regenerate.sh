#!/usr/bin/env bash
# Redraws every asset into a scratch folder and compares it byte for byte with
# the committed files under resources/. Each file is one check; a committed
# asset that the generator no longer makes counts as a failure too.
# Writes "passed failed" to $TEST_RESULTS_DIR/assets-regenerate.counts.
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$REPO_ROOT"
results=${TEST_RESULTS_DIR:-"$REPO_ROOT/build/test-results"}
mkdir -p "$results"
counts="$results/assets-regenerate.counts"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cmake --preset native >/dev/null || ! cmake --build --preset native --target assetgen -j 2 >/dev/null; then
  echo "assets-regenerate: the asset generator did not build (is cairo installed? scripts/ensure-deps.sh assets)"
  echo "0 1" >"$counts"
  exit 1
fi
if ! timeout 300 build/native/bin/assetgen "$scratch"; then
  echo "assets-regenerate: the asset generator failed"
  echo "0 1" >"$counts"
  exit 1
fi

passed=0; failed=0
while IFS= read -r rel; do
  if [ ! -f "resources/$rel" ]; then
    echo "assets-regenerate: resources/$rel is not committed (run tools/assetgen/regenerate.sh)"
    failed=$((failed + 1))
  elif ! cmp -s "$scratch/$rel" "resources/$rel"; then
    echo "assets-regenerate: resources/$rel differs from what the generator draws now" \
         "(first difference: $(cmp "$scratch/$rel" "resources/$rel" 2>&1 | head -1));" \
         "run tools/assetgen/regenerate.sh and commit the result"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done < <(cd "$scratch" && find . -type f | sed 's|^\./||' | sort)

# Committed pictures and sounds that the generator does not make any more.
while IFS= read -r rel; do
  if [ ! -f "$scratch/$rel" ]; then
    echo "assets-regenerate: resources/$rel is committed but no longer generated"
    failed=$((failed + 1))
  fi
done < <(cd resources && find taplore trackmere -type f \( -name '*.bmp' -o -name '*.ico' -o -name '*.wav' \) 2>/dev/null | sort)

echo "$passed $failed" >"$counts"
echo "assets-regenerate: $passed identical, $failed differing or missing"
[ "$failed" -eq 0 ]
