#!/usr/bin/env bash
# Release package: builds Taplore-Trackmere-<version>-win32.zip with the win32
# preset and checks it: the files it lists, its checksums, no debug sections,
# the version resource and the manifest of each program, the imports, and
# that a second build folder gives the same zip byte for byte.
# Writes "passed failed" to $TEST_RESULTS_DIR/release.counts.
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$REPO_ROOT"
results=${TEST_RESULTS_DIR:-"$REPO_ROOT/build/test-results"}
mkdir -p "$results"
passed=0; failed=0
finish() { echo "$passed $failed" >"$results/release.counts"; echo "release: $passed passed, $failed failed"; }
trap 'finish; rm -rf "$scratch"' EXIT
scratch=$(mktemp -d)

check() {  # what command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "release: FAILED: $what"; failed=$((failed + 1)); fi
}

version_of() { sed -nE "s/^set\($1 ([0-9.]+)\)/\1/p" CMakeLists.txt; }
release=$(sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
zip_name="Taplore-Trackmere-$release-win32.zip"

build_package() {  # build dir
  cmake --preset win32 -B "$1" >/dev/null && cmake --build "$1" -j 2 --target package >/dev/null
}
if ! build_package build/win32; then
  echo "release: the package did not build"; failed=1; exit 1
fi
zip=build/win32/$zip_name

listed=$(unzip -Z1 "$zip" | tr '\n' ' ')
check "the zip lists the programs, the front page, the four guides, the licence and the sums (it lists: $listed)" \
  test "$listed" = "LICENSE.txt README.txt SHA256SUMS Taplore.exe Trackmere.exe docs/bench.md docs/formats.md docs/taplore.md docs/trackmere.md "
unzip -q "$zip" -d "$scratch/unpacked"
check "SHA256SUMS verifies" bash -c "cd '$scratch/unpacked' && sha256sum --quiet -c SHA256SUMS"
for exe in Taplore Trackmere; do
  file=$scratch/unpacked/$exe.exe
  check "$exe.exe in the zip is the one built" cmp -s "$file" "build/win32/bin/$exe.exe"
  check "$exe.exe is a 32-bit GUI program" bash -c "file '$file' | grep -q 'PE32 executable (GUI) Intel 80386'"
  check "$exe.exe carries no debug sections" \
    bash -c "! i686-w64-mingw32-objdump -h '$file' | grep -q '\.debug'"
  want=$(version_of "${exe^^}_VERSION")
  i686-w64-mingw32-windres -J coff -i "$file" -O rc -o "$scratch/$exe.rc" 2>/dev/null
  check "$exe.exe has the version resource $want" \
    grep -qF "VALUE \"ProductVersion\", \"$want\"" "$scratch/$exe.rc"
  check "$exe.exe has its original file name" \
    grep -qF "VALUE \"OriginalFilename\", \"$exe.exe\"" "$scratch/$exe.rc"
  check "$exe.exe embeds its manifest (version $want, Windows 10, GDI scaling)" bash -c "
    grep -qF 'assemblyIdentity version=\"\"$want\"\"' '$scratch/$exe.rc' &&
    grep -qF '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' '$scratch/$exe.rc' &&
    grep -qF '<gdiScaling' '$scratch/$exe.rc'"
done
check "the programs import only system DLLs" scripts/check-imports.sh "$scratch/unpacked/"*.exe

# A second build folder, kept between runs so that later runs rebuild little.
if build_package build/win32-repro; then
  check "a second build gives the same zip" cmp "$zip" "build/win32-repro/$zip_name"
else
  check "the package builds in a second build folder" false
fi
[ "$failed" -eq 0 ]
