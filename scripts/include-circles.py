#!/usr/bin/env python3
"""Lists the circles of units in one folder that include each other.

A unit is a .h/.cpp pair named alike; unit A reaches unit B when A's header or
source includes B's header. Prints each circle (a strongly connected group of
more than one unit), largest first, then the size of the largest.

    scripts/include-circles.py game
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_graph(folder):
    root = pathlib.Path(folder)
    units = {p.stem for p in root.iterdir() if p.suffix in (".h", ".cpp")}
    edges = {u: set() for u in units}
    for path in root.iterdir():
        if path.suffix not in (".h", ".cpp"):
            continue
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            target = pathlib.PurePosixPath(target)
            if target.parent.name in (root.name, "") and target.suffix == ".h":
                if target.stem in units and target.stem != path.stem:
                    edges[path.stem].add(target.stem)
    return edges


def circles(edges):
    """Tarjan's strongly connected components, iteratively."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            else:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.append(member)
                        if member == node:
                            break
                    if len(group) > 1:
                        found.append(sorted(group))
    return sorted(found, key=len, reverse=True)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "game"
    groups = circles(unit_graph(folder))
    for group in groups:
        print(f"{len(group)}: {' '.join(group)}")
    print(f"largest circle: {len(groups[0]) if groups else 1}")


if __name__ == "__main__":
    main()
