#!/usr/bin/env python3
"""Fails when a file includes a layer above its own, or when the data access of platform/db
includes the windows of platform/ui.

    tools/check-layers.py [ROOT]
"""
import os
import re
import sys

RANK = {"platform": 0, "data": 1, "core": 2, "forms": 3, "output": 3, "reporting": 3,
        "messaging": 3, "station": 4, "app": 5}
# Within a rank the four window libraries build on forms only.
SAME_RANK_ALLOWED = {"output": {"forms"}, "reporting": {"forms", "output"},
                     "messaging": {"forms", "output"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def faults(root):
    for layer in RANK:
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1).split("/")[0]
                        if target not in RANK or target == layer:
                            if (relative.startswith("platform/db/")
                                    and m.group(1).startswith("platform/ui/")):
                                yield f"{relative}:{number}: the data layer includes a window: {m.group(1)}"
                            continue
                        if RANK[target] > RANK[layer] or (
                                RANK[target] == RANK[layer]
                                and target not in SAME_RANK_ALLOWED.get(layer, set())):
                            yield f"{relative}:{number}: {layer} includes {m.group(1)}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(faults(root))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
