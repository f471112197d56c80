#!/usr/bin/env python3
"""The include graph of src/: fails when the folders of src/game/ include back up their layer order
or in a cycle, and when a relative include crosses from one layer of src/ into another.

    include_graph.py [--src DIR] [--print]

The game's folders, bottom to top (a folder includes only folders below it or its own):
strings, sound, the wallet and the run's state; ads and the camera; the drink; the shop, which fills the drink;
the screens' controllers. Layer crossings between src/app, src/scenes, src/game, src/engine and src/platform
go through the include roots ("game/shop/fruits.h"), never through "../". The engine's internals
(src/engine/internal/) are included by the engine's sources only, never by another layer or by a
public engine header.
"""
import argparse
import pathlib
import re
import sys

# Rank of each folder of src/game/: an include goes to a lower rank, or stays in its folder.
GAME_RANKS = {
    "localisation": 0, "audio": 0, "wallet": 0, "run": 0,
    "ads": 1, "camera": 1,
    "drink": 2,
    "shop": 3,  # its panels drop additives into the drink and frame it with a glass
    "game": 4, "menus": 4,
}

# Arrows that still run back up, each to go; the check fails on any other and on one listed here
# that no longer exists, so this list only shrinks.
KNOWN_BACK_ARROWS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(src):
    for p in sorted(src.rglob("*")):
        if p.suffix in (".h", ".cpp") and p.is_file():
            yield p


def layer_of(src, path):
    rel = path.relative_to(src).parts
    return rel[0] if len(rel) > 1 else None


def game_folder(src, path):
    rel = path.relative_to(src).parts
    return rel[1] if len(rel) > 2 and rel[0] == "game" else None


def is_engine_internal(src, path):
    rel = path.relative_to(src).parts
    return len(rel) > 2 and rel[0] == "engine" and rel[1] == "internal"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", default=str(pathlib.Path(__file__).resolve().parents[2] / "src"))
    ap.add_argument("--print", action="store_true", help="print the game folders' arrows")
    ap.add_argument("--no-known", action="store_true", help="allow none of the known back arrows (a test's own tree)")
    args = ap.parse_args()
    known = set() if args.no_known else KNOWN_BACK_ARROWS
    src = pathlib.Path(args.src).resolve()
    problems = []
    arrows = {}  # (from, to) -> an include that makes it
    for f in sources(src):
        text = f.read_text(encoding="utf-8", errors="replace")
        for inc in INCLUDE.findall(text):
            beside = (f.parent / inc).resolve()
            if inc.startswith(".") or beside.is_file():
                # A path relative to the includer: it must stay in the includer's layer.
                if not beside.is_relative_to(src) or layer_of(src, beside) != layer_of(src, f):
                    problems.append(f"{f.relative_to(src)}: \"{inc}\" reaches into another layer by a relative path; "
                                    "include it from its root")
                target = beside if beside.is_relative_to(src) else None
            else:
                target = src / inc
            if target is None or not target.is_file():
                continue
            if is_engine_internal(src, target) and not is_engine_internal(src, f):
                if layer_of(src, f) != "engine":
                    problems.append(f"{f.relative_to(src)}: \"{inc}\" is the engine's own; use its public headers")
                elif f.suffix == ".h":
                    problems.append(f"{f.relative_to(src)}: a public engine header includes the engine's own "
                                    f"\"{inc}\"; every includer outside the engine would fail")
            a, b = game_folder(src, f), game_folder(src, target)
            if a and b and a != b:
                arrows.setdefault((a, b), f"{f.relative_to(src)} includes \"{inc}\"")

    for folder in {x for arrow in arrows for x in arrow}:
        if folder not in GAME_RANKS:
            problems.append(f"src/game/{folder}/ has no place in the layer order; give it one in {__file__}")
    back = {(a, b) for (a, b) in arrows if GAME_RANKS.get(a, 99) <= GAME_RANKS.get(b, 99)}
    # Equal ranks may include each other one way; a cycle is caught below.
    back = {(a, b) for (a, b) in back if GAME_RANKS.get(a, 99) < GAME_RANKS.get(b, 99)}
    for arrow in sorted(back - known):
        problems.append(f"src/game/{arrow[0]}/ includes src/game/{arrow[1]}/, which stands above it ({arrows[arrow]})")
    for arrow in sorted(known - back):
        problems.append(f"the back arrow {arrow[0]} -> {arrow[1]} is gone: take it off KNOWN_BACK_ARROWS")

    # Cycles among the folders (depth-first search over the arrows).
    graph = {}
    for a, b in arrows:
        if (a, b) not in known:
            graph.setdefault(a, set()).add(b)
    state, stack = {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                cycle = stack[stack.index(m):] + [m]
                problems.append("the game's folders include each other in a cycle: " + " -> ".join(cycle) +
                                " (" + "; ".join(arrows[(x, y)] for x, y in zip(cycle, cycle[1:])) + ")")
            elif m not in state:
                visit(m)
        stack.pop()
        state[n] = 2

    for n in sorted(graph):
        if n not in state:
            visit(n)

    if args.print:
        for (a, b), why in sorted(arrows.items()):
            mark = "  BACK UP" if (a, b) in back else ""
            print(f"{a} -> {b}{mark}   ({why})")
    for p in problems:
        print("include graph:", p, file=sys.stderr)
    if not problems:
        print(f"include graph: {len(arrows)} arrows between src/game/ folders, no new one back up "
              f"({len(known)} known still to go), no cycle; no relative include crosses a layer; "
              f"the engine's internals stay in the engine")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
