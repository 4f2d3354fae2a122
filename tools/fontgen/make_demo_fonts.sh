#!/usr/bin/env bash
# Regenerates the demo game's bitmap fonts from DejaVu (fonts-dejavu-core) with every character
# of the localization's character sets. Usage: tools/fontgen/make_demo_fonts.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/../.."
fontgen=${1:-build/release}/tools/fontgen/fontgen
chars=$(mktemp)
trap 'rm -f "$chars"' EXIT
sed -n 's/^characters[0-9]*=//p' data/texts/Localization.cfg > "$chars"
dejavu=/usr/share/fonts/truetype/dejavu
"$fontgen" --font $dejavu/DejaVuSans.ttf --size 24 --chars-file "$chars" --out data/texts/font_1 --ext png
"$fontgen" --font $dejavu/DejaVuSans-Bold.ttf --size 40 --chars-file "$chars" --out data/texts/font_2 --ext png
