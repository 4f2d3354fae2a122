#!/usr/bin/env bash
# Makes the demo game's match-3 level files and the reader's test fixtures with the m3level
# tool. Run from anywhere: tools/m3level/make_m3level_data.sh [repo root] [m3level tool]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
tool=${2:-$root/build/release/tools/m3level/m3level}
[[ -x $tool ]] || { echo "make_m3level_data: build the m3level tool first ($tool)" >&2; exit 1; }

gems=$root/data/arcade/scenes/gems
"$tool" "$gems/gems.m3bin" "$gems/levels/board1.recipe" "$gems/levels/board2.recipe"

fixtures=$root/tests/MiniGames/Match3Engine/fixtures
"$tool" "$fixtures/two.m3bin" "$fixtures/first.recipe" "$fixtures/second.recipe"
"$tool" --size-delta 1 "$fixtures/size_off.m3bin" "$fixtures/first.recipe"
"$tool" "$fixtures/empty.m3bin"
"$tool" --count 1000 "$fixtures/count1000.m3bin" "$fixtures/first.recipe"
"$tool" --columns 21 "$fixtures/columns21.m3bin" "$fixtures/first.recipe"
# The reader's fuzz target starts from the same files.
mkdir -p "$root/fuzz/m3bin/corpus"
cp "$fixtures"/*.m3bin "$root/fuzz/m3bin/corpus/"
