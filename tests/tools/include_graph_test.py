#!/usr/bin/env python3
"""The include-graph check passes on src/ and fails on a tree with each fault it is there to catch."""
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools" / "include-graph" / "include_graph.py"


def run(src, *extra):
    return subprocess.run([sys.executable, str(CHECK), "--src", str(src), *extra], capture_output=True, text=True)


def tree(files):
    d = pathlib.Path(tempfile.mkdtemp(prefix="include_graph_"))
    for path, text in files.items():
        (d / path).parent.mkdir(parents=True, exist_ok=True)
        (d / path).write_text(text)
    return d


def main():
    failures = []
    real = run(ROOT / "src")
    if real.returncode != 0:
        failures.append("src/ itself fails:\n" + real.stderr)

    base = {
        "game/wallet/wallet.h": "#pragma once\n",
        "game/shop/shop.h": '#include "game/wallet/wallet.h"\n',
        "game/menus/menu.h": '#include "game/shop/shop.h"\n',
        "engine/core/e.h": "#pragma once\n",
        "engine/internal/i.h": "#pragma once\n",
        "engine/core/e.cpp": '#include "engine/internal/i.h"\n',
    }
    cases = {
        "a folder including one above it": ({"game/wallet/wallet.cpp": '#include "game/menus/menu.h"\n'}, "stands above it"),
        "two folders of a rank in a cycle": ({"game/game/g.h": '#include "game/menus/menu.h"\n',
                                              "game/menus/m.cpp": '#include "game/game/g.h"\n'}, "cycle"),
        "a relative include across layers": ({"engine/core/e.cpp": '#include "../../game/wallet/wallet.h"\n'},
                                             "another layer by a relative path"),
        "the game including an engine internal": ({"game/wallet/wallet.cpp": '#include "engine/internal/i.h"\n'},
                                                  "is the engine's own"),
        "a public engine header including an internal one": ({"engine/core/p.h": '#include "engine/internal/i.h"\n'},
                                                              "a public engine header includes"),
        "a folder with no place": ({"game/extra/x.h": '#include "game/wallet/wallet.h"\n'}, "no place in the layer order"),
    }
    clean = run(tree(base), "--no-known")
    if clean.returncode != 0:
        failures.append("a sound tree fails:\n" + clean.stderr)
    for name, (files, expected) in cases.items():
        r = run(tree({**base, **files}), "--no-known")
        if r.returncode == 0 or expected not in r.stderr:
            failures.append(f"{name}: rc {r.returncode}, expected '{expected}' in:\n{r.stderr}")
    for f in failures:
        print(f, file=sys.stderr)
    print("include graph check: %d of %d cases as expected" % (len(cases) + 2 - len(failures), len(cases) + 2))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
