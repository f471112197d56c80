"""Writes the glass pictures, glass icons and additive sprites of the shop, their CMake list, the
glasses' interiors and the additives' colliders in the catalogue."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import closeups  # noqa: E402
import glasses  # noqa: E402
import glassart  # noqa: E402
import additives  # noqa: E402
import colliders  # noqa: E402
from geom import W, H  # noqa: E402

# The repository's asset folder, found from this file's place (tools/art/).
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites")


def main():
    only = set(sys.argv[1:])
    lines = ["# Shop art: full-screen glass pictures, their shop icons and the additives that fall into the drink."]
    # The game shows each glass as a close-up whose inside is the drink's view; the shop's icon
    # shows the whole glass, so a player knows which one a button stands for.
    whole = glasses.build()
    G = closeups.build(whole)
    interiors = {}
    for i, (g, gw) in enumerate(zip(G, whole)):
        name = f"glass_{i:02d}"
        icon = f"glassicon_{i:02d}"
        if not only or name in only or "glass" in only:
            with open(f"{OUT}/{name}.svg", "w") as f:
                f.write(glassart.frame_svg(g))
            with open(f"{OUT}/{icon}.svg", "w") as f:
                f.write(glassart.icon_svg(gw))
        interiors[name] = {"kind": g.name, "wall": closeups.interior(g)}
    for i in range(len(G)):
        lines.append(f"quaffora_sprite(glass_{i:02d} 540 960)")
    for i in range(len(G)):
        lines.append(f"quaffora_sprite(glassicon_{i:02d} 192 192)")
    A = additives.build()
    for name, svg, coll in A:
        if not only or name in only or "add" in only:
            with open(f"{OUT}/{name}.svg", "w") as f:
                f.write(svg)
        lines.append(f"quaffora_sprite({name} 256 256)")
    lines.insert(0, "# Glass and additive sprites, written by tools/art/gen.py. The additives' colliders: data/catalogue.json.")
    with open(os.path.join(ROOT, "assets", "sprites_shop.cmake"), "w") as f:
        f.write("\n".join(lines) + "\n")
    write_interiors(interiors)
    colliders.main([])


def write_interiors(interiors):
    """data/glass_interiors.json: per glass picture, its inside wall in fractions of the frame (u
    across from the left, v down from the top), from the left rim corner to the right one."""
    rows = []
    for name, it in interiors.items():
        pts = ", ".join(f"[{u:g}, {v:g}]" for u, v in it["wall"])
        rows.append(f'    "{name}": {{"kind": {json.dumps(it["kind"])}, "wall": [{pts}]}}')
    text = ('{\n  "frame": [%d, %d],\n  "glasses": {\n' % (W, H)) + ",\n".join(rows) + "\n  }\n}\n"
    with open(os.path.join(ROOT, "data", "glass_interiors.json"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
