#!/usr/bin/env bash
# Builds and starts one of the programs under Wine: ./run.sh Taplore | Trackmere
# It runs the 32-bit release (build/win32/bin) where 32-bit Wine runs, the
# 64-bit build of the same sources (build/win64/bin) otherwise; WINE_BUILD=win32
# or WINE_BUILD=win64 chooses.
# Without a display it starts a virtual one, lets the program come up, saves a
# screenshot, prints its path and closes the program.
set -euo pipefail
REPO_ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$REPO_ROOT"

program=${1:-Taplore}
case "$program" in
  Taplore|taplore) program=Taplore ;;
  Trackmere|trackmere) program=Trackmere ;;
  *) echo "usage: ./run.sh Taplore|Trackmere" >&2; exit 2 ;;
esac

scripts/ensure-deps.sh build cross wine
# 32-bit Wine is worth having but not needed: without it the 64-bit build runs.
scripts/ensure-deps.sh wine32 || echo "run.sh: wine32 could not be installed; the 64-bit build runs" >&2
user_prefix=${WINEPREFIX:-}
source scripts/wine-env.sh
build=${WINE_BUILD:-$(wine_default_build)}
case "$build" in
  win32|win64) ;;
  *) echo "run.sh: WINE_BUILD is win32 or win64, not '$build'" >&2; exit 2 ;;
esac
if [ "$build" = win32 ] && ! wine32_present; then
  echo "run.sh: the 32-bit release needs wine32 (scripts/ensure-deps.sh wine32)" >&2
  exit 1
fi
# Each build has its prefix in its own folder, unless WINEPREFIX names one.
export WINEPREFIX=${user_prefix:-$REPO_ROOT/build/$build/wineprefix}
cmake --preset "$build" >/dev/null
cmake --build --preset "$build"
exe="$REPO_ROOT/build/$build/bin/$program.exe"
if [ ! -f "$exe" ]; then
  echo "$program.exe is not built yet in this revision." >&2
  exit 1
fi
echo "run.sh: $program.exe of the $build build ($([ "$build" = win32 ] && echo "the 32-bit release" || echo "64-bit"))"

wine_boot_once

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$(wine_loader "$build")" "$exe"
fi

display=$(free_display)
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  DISPLAY=$display timeout 20 wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$(wine_loader "$build")" "$exe" >"$REPO_ROOT/build/$program.log" 2>&1 &
prog_pid=$!
title=$([ "$program" = Taplore ] && echo "Ostrel Taplore" || echo "Trackmere")
for _ in $(seq 300); do
  xdotool search --name "$title" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 2
mkdir -p "$REPO_ROOT/build/screenshots"
shot="$REPO_ROOT/build/screenshots/$program.png"
import -display "$display" -window root "$shot"
echo "No display here: $program ran on a virtual display ($display)."
echo "Screenshot: $shot"
