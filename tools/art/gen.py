"""Writes the glass pictures, glass icons and additive sprites of the shop, and their CMake list."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import glasses  # noqa: E402
import glassart  # noqa: E402
import additives  # noqa: E402
from geom import W, H, r_of  # noqa: E402

# The repository's asset folder, found from this file's place (tools/art/).
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites")
NOTES = os.environ.get("ART_NOTES_DIR", os.path.join(ROOT, "build", "art-notes"))


def main():
    only = set(sys.argv[1:])
    lines = ["# Shop art: full-screen glass pictures, their shop icons and the additives that fall into the drink."]
    G = glasses.build()
    boxes = []
    for i, g in enumerate(G):
        name = f"glass_{i:02d}"
        icon = f"glassicon_{i:02d}"
        if not only or name in only or "glass" in only:
            with open(f"{OUT}/{name}.svg", "w") as f:
                f.write(glassart.frame_svg(g))
            with open(f"{OUT}/{icon}.svg", "w") as f:
                f.write(glassart.icon_svg(g))
        x0, y0, x1, y1 = g.hole_box()
        # a safe place to drop things: the upper part of the bowl, clear of the walls
        ha = y0 + (y1 - y0) * 0.06
        hb = y0 + (y1 - y0) * 0.32
        rmin = min(r_of(g.inner, ha + (hb - ha) * i / 20) for i in range(21))
        dx0, dx1 = g.cx - rmin * 0.75, g.cx + rmin * 0.75
        boxes.append((name, g.name, x0 / W, y0 / H, x1 / W, y1 / H, dx0 / W, ha / H, dx1 / W, hb / H))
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
    lines.insert(0, "# Glass and additive sprites. Colliders and bowl rectangles for them: assets/shop_art.md.")
    with open(os.path.join(ROOT, "assets", "sprites_shop.cmake"), "w") as f:
        f.write("\n".join(lines) + "\n")
    os.makedirs(NOTES, exist_ok=True)
    with open(os.path.join(NOTES, "boxes.txt"), "w") as f:
        for b in boxes:
            f.write(f"| {b[0]} | {b[1]} | {b[2]:.3f}, {b[3]:.3f}, {b[4]:.3f}, {b[5]:.3f} | {b[6]:.3f}, {b[7]:.3f}, {b[8]:.3f}, {b[9]:.3f} |\n")
    with open(os.path.join(NOTES, "colliders.txt"), "w") as f:
        for name, svg, coll in A:
            f.write(f"{name} | {coll}\n")


if __name__ == "__main__":
    main()
