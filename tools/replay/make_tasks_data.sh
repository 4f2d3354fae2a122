#!/usr/bin/env bash
# Writes data/chapter1/tasks_data.xml: the task data of a fresh game of chapter one, as the game
# saves it (tools/replay/tasks_data.replay). Usage: tools/replay/make_tasks_data.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
[[ -x $build/tools/replay/replay ]] || { echo "make_tasks_data: build tools/replay first" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$root"
# The old file would be read at start and kept where a scene no longer writes.
rm -f data/chapter1/tasks_data.xml
HOME=$home XDG_DATA_HOME=$home/.local/share "$build/tools/replay/replay" tools/replay/tasks_data.replay . > "$home/replay.log" 2>&1 ||
  { cat "$home/replay.log" >&2; exit 1; }
saved=$(find "$home" -path '*/profile_Ada_chapter1/tasks_data.sav')
[[ -n $saved ]] || { echo "make_tasks_data: the game wrote no tasks_data.sav" >&2; exit 1; }
python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("data.xml"))' "$saved" \
  > data/chapter1/tasks_data.xml
