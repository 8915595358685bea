#!/usr/bin/env bash
# Rebuilds the asset generator and redraws every picture and sound of both
# programs into resources/ (or into the folder given as the first argument).
set -euo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$REPO_ROOT"
out=${1:-"$REPO_ROOT/resources"}

scripts/ensure-deps.sh build assets
cmake --preset native >/dev/null
cmake --build --preset native --target assetgen -j 2
mkdir -p "$out"
build/native/bin/assetgen "$out"
echo "assets written to $out"
