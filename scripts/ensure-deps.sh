#!/usr/bin/env bash
# Installs the Debian packages a task needs, once: packages already present are
# not touched, and apt-get runs only when something is missing.
# Usage: scripts/ensure-deps.sh GROUP...   (groups: build cross wine wine32 assets fuzz)
# wine32 is Debian's 32-bit Wine (i386 packages beside the amd64 ones), which
# runs the 32-bit release under WOW64; the i386 architecture is added first.
set -euo pipefail

declare -A GROUPS_PKGS=(
  [build]="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev python3 file"
  [cross]="g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 unzip"
  [wine]="wine64 wine fonts-wine xvfb xdotool imagemagick x11-utils x11-xserver-utils x11-xkb-utils python3-xlib fonts-wqy-microhei procps"
  [wine32]="wine32:i386"
  [assets]="libcairo2-dev libfreetype-dev fonts-wqy-microhei fonts-dejavu-core"
  [fuzz]="clang libclang-rt-14-dev"
)

wanted=()
for group in "$@"; do
  pkgs=${GROUPS_PKGS[$group]:-}
  if [ -z "$pkgs" ]; then echo "ensure-deps: unknown group '$group'" >&2; exit 2; fi
  for p in $pkgs; do wanted+=("$p"); done
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "ensure-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# An :i386 package needs the architecture known to dpkg before apt-get update
# can list it.
for p in "${missing[@]}"; do
  case "$p" in
    *:i386)
      if ! dpkg --print-foreign-architectures | grep -qx i386; then $SUDO dpkg --add-architecture i386; fi
      break ;;
  esac
done
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
