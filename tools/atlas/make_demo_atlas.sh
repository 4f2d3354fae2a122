#!/usr/bin/env bash
# Draws the demo inventory item pictures (data/items, with transparent margins) with
# ImageMagick and packs them into the demo atlas "items" with the atlas tool.
# Run from anywhere: ./tools/atlas/make_demo_atlas.sh [repo root] [atlas tool]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
tool=${2:-$root/build/release/tools/atlas/atlas}
command -v convert >/dev/null || { echo "make_demo_atlas: needs ImageMagick's convert (apt-get install imagemagick)" >&2; exit 1; }
[[ -x $tool ]] || { echo "make_demo_atlas: build the atlas tool first ($tool)" >&2; exit 1; }

items=$root/data/items
mkdir -p "$items"
draw() { convert -size 96x96 xc:none -strip -define png:color-type=6 "$@"; }
draw -fill '#d4a017' -stroke '#7a5a00' -strokewidth 3 -draw 'circle 34,48 34,30' \
     -draw 'rectangle 50,44 84,52' -draw 'rectangle 70,52 76,62' -draw 'rectangle 80,52 84,60' "$items/key.png"
draw -fill '#f2c94c' -stroke '#9a7b12' -strokewidth 4 -draw 'circle 48,48 48,24' \
     -fill none -strokewidth 2 -draw 'circle 48,48 48,32' "$items/coin.png"
draw -fill '#2e86de' -stroke '#0b3d6e' -strokewidth 3 -draw 'polygon 48,20 72,40 48,78 24,40' \
     -stroke '#9fd3ff' -strokewidth 2 -draw 'line 24,40 72,40' "$items/gem.png"
draw -fill '#efe2c0' -stroke '#8c7046' -strokewidth 3 -draw 'rectangle 22,28 74,68' \
     -draw 'circle 22,48 22,40' -draw 'circle 74,48 74,40' "$items/scroll.png"
"$tool" --size 256 "$root" items data/items
