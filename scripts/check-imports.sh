#!/usr/bin/env bash
# Checks that each Windows executable imports only Windows system DLLs, so it
# runs when copied alone onto a bench PC. WTSAPI32 (the session notices
# that tell Taplore of an unlock) ships with every Windows since XP.
set -euo pipefail
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|WINMM|DINPUT8|ADVAPI32|SHELL32|OLE32|OLEAUT32|COMDLG32|msvcrt|IMM32|UXTHEME|VERSION|WTSAPI32|api-ms-win-.*)\.dll$'
status=0
for exe in "$@"; do
  [ -f "$exe" ] || continue
  objdump=i686-w64-mingw32-objdump
  file "$exe" | grep -q 'x86-64' && objdump=x86_64-w64-mingw32-objdump
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then
      echo "$exe imports $dll, which is not a Windows system DLL" >&2
      status=1
    fi
  done < <($objdump -p "$exe" | sed -n 's/.*DLL Name: //p')
  echo "$(basename "$exe"): $($objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
done
exit $status
