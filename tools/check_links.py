#!/usr/bin/env python3
"""Fails when a relative link in README.md, CONTRIBUTING.md or docs/*.md leads nowhere.

A link is `[text](target)` or `![alt](target)` outside code; web and mail links are left alone.
The target file (or folder) must exist, relative to the page, and a `#fragment` must name a
heading of the target page (GitHub's anchors: lower case, punctuation dropped, blanks to "-").
Prints each broken link as file:line; exit status 1 when there is one.
"""
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchor(heading):
    heading = re.sub(r"`", "", heading.strip().lower())
    heading = re.sub(r"[^\w\- ]", "", heading)
    return heading.replace(" ", "-")


def prose_lines(path):
    """The lines of a Markdown file with their numbers, leaving out fenced code blocks."""
    fenced = False
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if line.lstrip().startswith("```"):
                fenced = not fenced
                continue
            if not fenced:
                yield number, line


def anchors(path):
    found, seen = set(), {}
    for _, line in prose_lines(path):
        match = HEADING.match(line)
        if match:
            slug = anchor(match.group(1))
            # A repeated heading gets "-1", "-2" ... as on GitHub.
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def broken_links(root, pages):
    for page in pages:
        for number, line in prose_lines(page):
            # Inline code spans are not links.
            for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue
                path, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                where = f"{os.path.relpath(page, root)}:{number}: {target}"
                if not os.path.exists(resolved):
                    yield f"{where} (no such file)"
                elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
                    yield f"{where} (no such heading)"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    pages = [os.path.join(root, name) for name in ("README.md", "CONTRIBUTING.md")]
    docs = os.path.join(root, "docs")
    pages += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    broken = list(broken_links(root, [page for page in pages if os.path.exists(page)]))
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
