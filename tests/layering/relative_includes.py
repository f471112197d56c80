#!/usr/bin/env python3
"""The layers' includes go through their include roots ("engine/core/log.h"), never by a path
relative to the including file: a relative path reaches any folder, so "../../game/drink/drink.h"
from the engine would build, past the include roots that keep a layer from seeing the ones above.

    relative_includes.py SRC_DIR

Fails, naming file, line and include, on every #include in SRC_DIR that climbs out of its folder
("..") or that, read relative to the including file, names a file of another layer.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def layer_of(src: Path, path: Path):
    try:
        return path.resolve().relative_to(src.resolve()).parts[0]
    except ValueError:
        return None  # outside the sources altogether


def main(src: Path) -> int:
    bad = []
    for f in sorted(src.rglob("*")):
        if f.suffix not in (".h", ".hpp", ".cpp", ".inc") or not f.is_file():
            continue
        own = layer_of(src, f)
        for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            inc = m.group(1)
            beside = f.parent / inc
            if ".." in Path(inc).parts:
                bad.append(f"{f.relative_to(src)}:{n}: #include \"{inc}\" climbs out of its folder; "
                           f"include it by its layer's path")
            elif beside.exists() and layer_of(src, beside) != own:
                bad.append(f"{f.relative_to(src)}:{n}: #include \"{inc}\" reaches layer "
                           f"{layer_of(src, beside)} from {own} by a relative path")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} include(s) past the include roots")
        return 1
    print("every include goes through an include root")
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))
