#!/usr/bin/env python3
"""Checks the assets as the build stores them: no picture or sound is stored twice (the same
pixels under two names, the same bytes under two names), and no opaque picture carries an alpha
channel it does not use.

    stored_assets.py ASSET_DIR
"""
import hashlib
import struct
import subprocess
import sys
from pathlib import Path

# PNG colour types that carry an alpha channel of their own (grey + alpha, RGBA).
ALPHA_TYPES = {4, 6}


def colour_type(png: Path) -> int:
    head = png.read_bytes()[:26]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{png.name} is not a PNG")
    return head[25]


def main() -> int:
    assets = Path(sys.argv[1])
    pictures = sorted((assets / "sprites").glob("*.png"))
    sounds = sorted(p for p in (assets / "sounds").iterdir() if p.is_file())
    if not pictures or not sounds:
        print(f"no pictures or no sounds under {assets}")
        return 1
    faults = []

    # One ImageMagick run for every picture: its pixel signature and whether any pixel is see-through.
    out = subprocess.run(["identify", "-format", "%f %# %[opaque]\n", *map(str, pictures)],
                         check=True, capture_output=True, text=True).stdout
    by_pixels = {}
    for line in out.splitlines():
        name, signature, opaque = line.split()
        by_pixels.setdefault(signature, []).append(name)
        if opaque.lower() == "true" and colour_type(assets / "sprites" / name) in ALPHA_TYPES:
            faults.append(f"{name} is opaque but stored with an alpha channel")
    for names in by_pixels.values():
        if len(names) > 1:
            faults.append("the same picture is stored as " + ", ".join(names))

    by_bytes = {}
    for s in sounds:
        by_bytes.setdefault(hashlib.sha256(s.read_bytes()).hexdigest(), []).append(s.name)
    for names in by_bytes.values():
        if len(names) > 1:
            faults.append("the same sound is stored as " + ", ".join(names))

    for f in faults:
        print(f)
    print(f"{len(pictures)} pictures, {len(sounds)} sounds checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
