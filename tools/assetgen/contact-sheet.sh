#!/usr/bin/env bash
# Renders every committed picture into PNGs under build/assets-preview/ for a
# person to look at: each band of each keyboard sheet, the button tiles (4x),
# the banner (2x) and every icon image (4x), plus one contact.png of them all.
# Needs ImageMagick (scripts/ensure-deps.sh wine installs it).
set -euo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
src=${1:-"$REPO_ROOT/resources"}
out="$REPO_ROOT/build/assets-preview"
rm -rf "$out"; mkdir -p "$out"

for layout in us uk kr jp; do
  sheet="$src/taplore/sheet_$layout.bmp"
  convert "$sheet" "$out/sheet_$layout.png"
  # The three bands: rows 0..349 shown at rest, then the pressed and tested
  # bands, each cut at the same height so the keys line up.
  convert "$sheet" -crop 850x325+0+0 +repage "$out/sheet_${layout}_1idle.png"
  convert "$sheet" -crop 850x260+0+325 +repage "$out/sheet_${layout}_2pressed.png"
  convert "$sheet" -crop 850x285+0+585 +repage "$out/sheet_${layout}_3tested.png"
done

tiles=()
for id in 131 132 133 134 135 136 137 138 141 142 143 140 144 145 146 147; do
  convert "$src/trackmere/button_$id.bmp" -scale 400% "$out/button_$id.png"
  tiles+=("$out/button_$id.png")
done
montage "${tiles[@]}" -tile 8x2 -geometry +4+4 -background '#808080' "$out/buttons.png"
convert "$src/trackmere/banner.bmp" -scale 200% "$out/banner.png"

icons=()
for ico in taplore/taplore.ico trackmere/trackmere.ico; do
  name=$(basename "$ico" .ico)
  n=$(identify "$src/$ico" | wc -l)
  for ((i = 0; i < n; i++)); do
    convert "$src/$ico[$i]" -background '#3a6ea5' -flatten -scale 400% "$out/${name}_$i.png"
    icons+=("$out/${name}_$i.png")
  done
done
montage "${icons[@]}" -tile 5x -geometry +6+6 -background '#808080' "$out/icons.png"

convert -background '#808080' "$out/sheet_us.png" "$out/sheet_uk.png" +append "$out/sheets_a.png"
convert -background '#808080' "$out/sheet_kr.png" "$out/sheet_jp.png" +append "$out/sheets_b.png"
convert -background '#808080' "$out/sheets_a.png" "$out/sheets_b.png" "$out/buttons.png" "$out/banner.png" \
  "$out/icons.png" -gravity west -append +repage "$out/contact.png"
echo "preview in $out (contact.png holds everything)"
