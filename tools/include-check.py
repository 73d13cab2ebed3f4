#!/usr/bin/env python3
"""The layers of the sources include only downward.

    python3 tools/include-check.py [ROOT]

The library's folders form layers, each built on the ones below it:

    include/varo  the public headers
    platform      the services of the system (code pages, inet_addr, a lock)
    xml           the document engine
    protocol      the protocol document, the table engine, the diagnostics
    client server the domains, side by side (neither includes the other)
    catalogue     every message of the domains, as data
    tools         the inspector and the generators

A source may include a header of its own layer or of one below it, and the
public headers (varo/...) from anywhere; a public header includes public
headers only. The examples use the public API alone: <varo/...> and their
own headers beside them. Tests, benchmarks and fuzz targets may include
anything. Prints every include that breaks a rule (file, line, what it
includes and why) and exits 1 when there is one. Python standard library
only.
"""

import os
import re
import subprocess
import sys

# Layer of each folder; the key is a path prefix of the repository.
LAYERS = {
    "include/varo/": 0,
    "src/platform/": 1,
    "src/xml/": 2,
    "src/protocol/": 3,
    "src/client/": 4,
    "src/server/": 4,
    "src/catalogue/": 5,
    "tools/": 6,
}
# The layer that an include names by its first folder ("xml/scanner.h").
INCLUDED = {"varo": 0, "platform": 1, "xml": 2, "protocol": 3, "client": 4, "server": 4,
            "catalogue": 5}
# Folders that use the public API only.
PUBLIC_ONLY = ("examples/", "docs/examples/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    for prefix, layer in LAYERS.items():
        if path.startswith(prefix):
            return prefix, layer
    return None, None


def check(path, lines):
    """The broken rules of one file, as messages."""
    problems = []
    prefix, layer = layer_of(path)
    public_only = path.startswith(PUBLIC_ONLY)
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        bracket, name = match.groups()
        folder = name.split("/", 1)[0] if "/" in name else None
        where = f"{path}:{number}: includes {name}"
        if public_only:
            own = bracket == '"' and "/" not in name
            if not own and folder != "varo" and folder in INCLUDED:
                problems.append(f"{where}: the examples use the public headers (varo/...) only")
            continue
        if layer is None or folder not in INCLUDED:
            continue
        target = INCLUDED[folder]
        if layer == 0 and target != 0:
            problems.append(f"{where}: a public header includes public headers only")
        elif target > layer:
            problems.append(f"{where}: {prefix} lies below {folder}/")
        elif target == layer and not prefix.endswith(f"/{folder}/") and layer != 0:
            problems.append(f"{where}: {prefix} and {folder}/ are domains side by side")
    return problems


def sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "--", "*.h", "*.cpp", "*.inc", "*.in"],
                            check=True, capture_output=True, text=True).stdout.split()
    return [p for p in listed if layer_of(p)[0] is not None or p.startswith(PUBLIC_ONLY)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = sources(root)
    problems = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            problems += check(path, f.read().splitlines())
    for problem in problems:
        print(problem)
    print(f"include-check: {len(files)} files, {len(problems)} includes against the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
