#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the program's includes run one way, down its layers, with no circle.

Each folder of the program is a layer; a file may include the headers of its own folder and of
the layers below it, never above. The two platform folders stand side by side and never include
each other, and nothing above them includes either: they implement the console's interface.
The platform's own headers (termios, signals, windows.h) are included only there. Tests,
benchmarks and fuzzers may include anything and are not checked.

Usage: tools/check_layers.py [project-dir]
"""
import os
import re
import sys

# From the top down; folders on one line share a level.
LAYERS = [
    ["console/app"],
    ["console/posix", "console/windows"],
    ["console"],
    ["console/output"],
    ["console/input"],
    ["pairs"],
    ["text"],
]
PLATFORM_HEADERS = {"termios.h", "signal.h", "csignal", "windows.h"}
PLATFORM_FOLDERS = {"console/posix", "console/windows"}

LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]', re.M)


def sources(root):
    for folder in LEVEL:
        directory = os.path.join(root, folder)
        for name in sorted(os.listdir(directory)) if os.path.isdir(directory) else []:
            if name.endswith((".h", ".cpp")):
                yield f"{folder}/{name}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults = []
    graph = {}
    for path in sources(root):
        folder = os.path.dirname(path)
        with open(os.path.join(root, path), encoding="utf-8") as file:
            text = file.read()
        graph[path] = []
        for kind, name in INCLUDE.findall(text):
            if kind == "<":
                if name in PLATFORM_HEADERS and folder not in PLATFORM_FOLDERS:
                    faults.append(f"{path}: <{name}> belongs under console/posix or console/windows")
                continue
            target = os.path.dirname(name)
            if target not in LEVEL:
                if not os.path.exists(os.path.join(root, name)) and not name.endswith("version.h"):
                    faults.append(f'{path}: "{name}" is no header of the program (include it by its folder)')
                continue
            graph[path].append(name)
            if target == folder:
                continue
            if LEVEL[target] <= LEVEL[folder]:
                way = "across" if LEVEL[target] == LEVEL[folder] else "back up"
                faults.append(f'{path}: "{name}" runs {way} from {folder}/ to {target}/')

    # A circle of headers: each includes the next, the last the first.
    state = {}

    def visit(path, trail):
        state[path] = "open"
        for name in graph.get(path, []):
            if state.get(name) == "open":
                faults.append("a circle of includes: " + " -> ".join(trail[trail.index(name):] + [name]))
            elif name not in state:
                visit(name, trail + [name])
        state[path] = "done"

    for path in graph:
        if path not in state:
            visit(path, [path])

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layers: {len(graph)} files, every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
