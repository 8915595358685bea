#!/usr/bin/env bash
# Takes the guides' screenshots into docs/ (or --out DIR): builds the win64
# preset, boots the Wine prefix once, then runs scripts/screenshots.py, which
# holds the table of windows. Arguments go to it.
set -euo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$REPO_ROOT"

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j 2 --target Taplore Trackmere wintest >/dev/null
source scripts/wine-env.sh
wine_boot_once
exec python3 scripts/screenshots.py "$@"
