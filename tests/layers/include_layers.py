#!/usr/bin/env python3
"""Reads every #include "..." under src/ and fails when a folder includes a
folder of its own rank or above, or when folders include each other in a
cycle. The order below is the one place where the layers are written down:
a folder may include its own files and those of any folder listed before
its rank."""
import os
import re
import sys

# Bottom first. Folders on one line share a rank and must not include each
# other.
LAYERS = [
    ["common"],                                  # text, results, log, clocks
    ["protocol"],                                # the server's message formats
    ["session"],                                 # the WebSocket connection
    ["sound"],                                   # sound library and player
    ["speech"],                                  # speech services and routes
    ["linux_speech", "windows_speech"],          # the platforms' voices
    ["app/model"],                               # value types the app holds
    ["app/markup"],                              # the game's markup
    ["app/a11y", "app/shell", "app/store"],      # tree, window shell, stored settings
    ["app"],                                     # ClientApp, the one state object
    ["app/connection", "app/incoming", "app/speech"],  # ClientApp's steps, no GUI
    ["app/gui"],                                 # what every panel draws with
    ["app/anim"],                                # animated blocks, drawn inside the journal
    ["app/alarm", "app/banner", "app/book", "app/commands", "app/input",
     "app/journal", "app/lists", "app/map", "app/welcome"],  # one area each
    ["app/frame"],                               # a frame's steps; calls the panels
    ["atspi", "uia"],                            # the platforms' accessibility adapters
    ["main"],                                    # start-up and the window
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_edges(src):
    """(from folder, to folder) -> [(file, include)], for includes that cross folders."""
    edges = {}
    for d, _, files in os.walk(src):
        for f in files:
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(d, f)
            with open(path, encoding="utf-8", errors="replace") as text:
                for line in text:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    for cand in (os.path.join(d, m.group(1)), os.path.join(src, m.group(1))):
                        if os.path.isfile(cand):
                            a = os.path.relpath(d, src)
                            b = os.path.relpath(os.path.dirname(os.path.normpath(cand)), src)
                            if a != b:
                                edges.setdefault((a, b), []).append((os.path.relpath(path, src), m.group(1)))
                            break
    return edges


def cycles(edges):
    """Strongly connected folder groups of more than one folder (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def check(src):
    rank = {folder: i for i, line in enumerate(LAYERS) for folder in line}
    edges = folder_edges(src)
    faults = []
    folders = {os.path.relpath(d, src) for d, _, files in os.walk(src)
               if any(f.endswith((".h", ".cpp")) for f in files)}
    for folder in sorted(folders - rank.keys()):
        faults.append(f"{folder}: a folder with no place in the layers; add it to LAYERS")
    for (a, b), where in sorted(edges.items()):
        if a in rank and b in rank and rank[b] >= rank[a]:
            file, target = where[0]
            more = f" (and {len(where) - 1} more)" if len(where) > 1 else ""
            kind = "its own rank" if rank[b] == rank[a] else "a higher layer"
            faults.append(f"{a} includes {b}, {kind}: {file} includes \"{target}\"{more}")
    for group in cycles(edges):
        faults.append("folders in a cycle: " + ", ".join(group))
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "src")
    faults = check(os.path.normpath(src))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
