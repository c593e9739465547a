#!/usr/bin/env python3
"""Lists the station's longest functions outside tests, longest first.

Counts by braces on the .clang-format layout: a function body opens with "{" alone on its line at
the signature's indent and closes with "}" at the same indent; the count runs from the signature's
first line to the closing brace. A function "builds widgets" (W) when its body makes Qt widgets or
places them (new Q..., setObjectName, addWidget, addLayout, setupUi).

    tools/function-lengths.py [--widgets] [--min N] [ROOT]
"""
import argparse
import os
import re

SKIP = {"tests", ".git"}
WIDGETS = re.compile(r"new Q\w+|setObjectName|addWidget|addLayout|setupUi")
DECLARATION = re.compile(r"(namespace|class|struct|enum|union|extern)\b")


def functions(path):
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    i = 0
    while i < len(lines):
        opening = re.match(r"^(\s*)\{\s*$", lines[i])
        if not opening or i == 0:
            i += 1
            continue
        indent = opening.group(1)
        start = i - 1
        while start > 0 and not re.match("^" + indent + r"\S", lines[start]):
            start -= 1
        head = lines[start].strip()
        if DECLARATION.match(head) or head.endswith("="):
            i += 1
            continue
        end = i + 1
        while end < len(lines) and not re.match("^" + indent + r"\}", lines[end]):
            end += 1
        body = "\n".join(lines[i:end + 1])
        yield end - start + 1, bool(WIDGETS.search(body)), start + 1, head
        i = end + 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=".")
    parser.add_argument("--widgets", action="store_true", help="only functions that build widgets")
    parser.add_argument("--min", type=int, default=60, help="shortest length listed")
    args = parser.parse_args()
    found = []
    for folder, dirs, files in os.walk(args.root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP and not d.startswith("build"))
        for name in files:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                for length, builds, line, head in functions(path):
                    if length >= args.min and (builds or not args.widgets):
                        found.append((length, builds, os.path.relpath(path, args.root), line, head))
    for length, builds, path, line, head in sorted(found, reverse=True):
        print(f"{length:5d} {'W' if builds else ' '} {path}:{line} {head[:90]}")


if __name__ == "__main__":
    main()
