#!/usr/bin/env bash
# Regenerates every generated file of the demo game and the test fixtures from the project's own
# tools, the same bytes on every run. Usage: tools/make_demo_data.sh [build folder]
# (default build/release; its tools must be built). A second run changes no tracked file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
cd "$root"
for tool in demosplash scenepics particlepics fontgen atlas hitmask demoart spinedemo m3level; do
  [[ -x $build/tools/$tool/$tool ]] || { echo "make_demo_data: build tools/$tool first" >&2; exit 1; }
done

"$build/tools/demosplash/demosplash" .
"$build/tools/scenepics/scenepics" .
"$build/tools/particlepics/particlepics" .
"$build/tools/demoart/demoart" tools/demoart/demo.recipe .
"$build/tools/demoart/demoart" tools/demoart/fixtures.recipe .
"$build/tools/spinedemo/spinedemo" data/spine/flower
tools/fontgen/make_demo_fonts.sh "$build"
# The item pictures are drawn with ImageMagick; without it the committed ones are packed again.
if convert -version 2>/dev/null | grep -q ImageMagick; then
  tools/atlas/make_demo_atlas.sh "$root" "$build/tools/atlas/atlas"
else
  echo "make_demo_data: no ImageMagick, data/items pictures kept as they are" >&2
  "$build/tools/atlas/atlas" --size 256 "$root" items data/items
fi
# The gems' small pictures share one page, so that the boards' figures go in one draw call.
gems=data/arcade/scenes/gems
"$build/tools/atlas/atlas" --size 256 "$root" gems $gems/gem_{0,1,2,3,4}.png $gems/{hint,selected,pattern,sparkle,corner}.png
tools/hitmask/make_demo_masks.sh "$root" "$build/tools/hitmask/hitmask"
tools/m3level/make_m3level_data.sh "$root" "$build/tools/m3level/m3level"
tools/sounds/make_sounds.sh > /dev/null
tools/movies/make_movies.sh "$root"
# The task data of a fresh game of chapter one, as the game saves it.
tools/replay/make_tasks_data.sh "$build"
