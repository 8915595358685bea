#!/usr/bin/env bash
# Builds and starts one of the programs under Wine: ./run.sh Taplore | Trackmere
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
cmake --preset win64 >/dev/null
cmake --build --preset win64
exe="$REPO_ROOT/build/win64/bin/$program.exe"
if [ ! -f "$exe" ]; then
  echo "$program.exe is not built yet in this revision." >&2
  exit 1
fi

source scripts/wine-env.sh
wine_boot_once

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$WINE64" "$exe"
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

"$WINE64" "$exe" >"$REPO_ROOT/build/$program.log" 2>&1 &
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
