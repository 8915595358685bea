# Sourced by the run and test scripts: one Wine prefix inside the build folder,
# quiet, with no Mono or Gecko prompt. WINE_BUILD (win32 or win64, default
# win64) names the build whose folder holds the prefix: build/<build>/wineprefix.
REPO_ROOT=${REPO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${WINEPREFIX:-$REPO_ROOT/build/${WINE_BUILD:-win64}/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEARCH=win64
WINE64=${WINE64:-/usr/lib/wine/wine64}
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || echo wine64)
WINE32=${WINE32:-/usr/lib/wine/wine}

# The loader that starts a build's programs. wine64 starts a 32-bit program
# through "start.exe /exec", which creates it as a process of its own and
# waits: the PID it leaves is start.exe's, and ending that PID leaves the
# program running. The 32-bit loader runs a 32-bit program in its own
# process (under WOW64 in the 64-bit prefix), so the PID is the program's.
wine_loader() {  # build
  if [ "$1" = win32 ]; then echo "$WINE32"; else echo "$WINE64"; fi
}

# True when 32-bit Windows programs can run: Debian's wine32 (i386) is
# installed and its loader executes here (some machines cannot execute 32-bit
# code at all: "Exec format error").
wine32_present() {
  [ -x "$WINE32" ] && timeout 20 "$WINE32" --version >/dev/null 2>&1
}

# The build that ./run.sh starts and the tests take first: the 32-bit release
# where wine32 runs it, the 64-bit build of the same sources otherwise.
wine_default_build() {
  if wine32_present; then echo win32; else echo win64; fi
}

# Boots the prefix once; later calls return at once.
# Windows are made unmanaged: there is no window manager on Xvfb, and Wine
# waits 2 s for a managed window to be withdrawn each time one is hidden or
# destroyed (fixme "wait_for_withdrawn_state ... wait timed out").
wine_boot_once() {
  local face
  # A prefix booted before wine32 was installed has no syswow64, and 32-bit
  # programs do not start in it. One of ours (inside the build folder, holding
  # nothing but what this function puts there) is made anew; anyone else's is
  # left alone with a warning.
  if [ -f "$WINEPREFIX/system.reg" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ] && wine32_present; then
    case "$WINEPREFIX" in
      "$REPO_ROOT"/build/*)
        timeout 20 wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX" ;;
      *) echo "wine-env: $WINEPREFIX was made without wine32; 32-bit programs will not start in it" >&2 ;;
    esac
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 180 "$WINE64" wineboot -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w 2>/dev/null || true
  fi
  # Chinese captions in dialogs: link the dialog fonts to the CJK font of the
  # fonts-wqy-microhei package (without it they show as boxes).
  if ! grep -qsF '"MS Shell Dlg"=str(7):"wqy-microhei.ttc' "$WINEPREFIX/system.reg"; then
    for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
      timeout 60 "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 || true
    done
    timeout 60 wineserver -w 2>/dev/null || true
  fi
  # The links alone leave the captions as boxes under the default locale:
  # Wine's own Tahoma, which stands in for the dialog fonts, takes precedence.
  # Replacing the dialog faces by the CJK font, which has Latin glyphs too,
  # shows them under every locale.
  if ! grep -qsF '"MS Shell Dlg"="WenQuanYi Micro Hei"' "$WINEPREFIX/user.reg"; then
    for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
      timeout 60 "$WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
        /v "$face" /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || true
    done
    timeout 60 wineserver -w 2>/dev/null || true
  fi
  # The caption buttons (minimise, maximise, close) are glyphs of Marlett.
  # Debian ships Wine's own fonts in fonts-wine, which libwine only
  # recommends; and even with it installed this Wine's font loader scans the
  # prefix's C:\windows\Fonts but never its data folder (/usr/share/wine/fonts),
  # so the title bars showed the letters "0 1 r". The font goes into the prefix.
  if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  if ! grep -qs '^"Managed"="N"' "$WINEPREFIX/user.reg"; then
    timeout 60 "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    timeout 60 wineserver -w 2>/dev/null || true
  fi
}

# Finds a free X display number, starting at 90.
free_display() {
  local n=90
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  echo ":$n"
}
