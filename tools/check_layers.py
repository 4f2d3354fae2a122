#!/usr/bin/env python3
"""Fails when a file under source/<Layer>/ includes a header of a higher layer.

Layer order: Platform < Core < Script < SceneObjects < Game < MiniGames < App. A lower layer
reaches up only through an interface it declares itself. bench/, tests/ and tools/ may include
anything. Prints each offending line; exit status 1 when there is one.
"""
import os
import re
import sys

ORDER = ["Platform", "Core", "Script", "SceneObjects", "Game", "MiniGames", "App"]
RANK = {name: i for i, name in enumerate(ORDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z]+)/')


def offending_lines(source_root):
    for layer in ORDER:
        for folder, _, files in os.walk(os.path.join(source_root, layer)):
            for name in sorted(files):
                path = os.path.join(folder, name)
                with open(path, errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if match and RANK.get(match.group(1), -1) > RANK[layer]:
                            yield f"{path}:{number}: {line.strip()}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "source")
    bad = list(offending_lines(os.path.normpath(root)))
    for line in bad:
        print(line)
    if bad:
        print(f"check_layers: {len(bad)} include(s) reach a higher layer", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
