#!/usr/bin/env bash
# Makes the ".hit" masks of the demo scenes' images with the hitmask tool.
# Run from anywhere: ./tools/hitmask/make_demo_masks.sh [repo root] [hitmask tool]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
tool=${2:-$root/build/release/tools/hitmask/hitmask}
[[ -x $tool ]] || { echo "make_demo_masks: build the hitmask tool first ($tool)" >&2; exit 1; }
"$tool" "$root/data/scenes/hall/door.png"
