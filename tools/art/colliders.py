"""The additives' colliders in data/catalogue.json, written from the shapes additives.py measures.

`python3 tools/art/colliders.py` rewrites the "colliders" of every catalogue entry whose sprite
the art tool draws; `--check` changes nothing and exits 1, naming each entry, when the catalogue
is not what the tool makes (the build's tests run it). gen.py writes them with the sprites.
The rest of the catalogue, its layout included, is left as it stands.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))

import additives  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CATALOGUE = os.path.join(ROOT, "data", "catalogue.json")

# One "InstObjects" entry on its line: its sprite, then its collider list up to the closing brace.
ENTRY = re.compile(r'("sprite": "(add_\w+)"[^\n]*?"colliders": )(\[[^\n]*\])(\})')


def encode(coll):
    """A collider as the catalogue spells it, in the art tool's units (fractions of the sprite width)."""
    kind = coll["kind"]
    if kind == "circle":
        return {"circle": coll["radius"]}
    if kind == "box":
        return {"box": [coll["width"], coll["height"]]}
    if kind == "polygon":
        return {"polygon": [list(p) for p in coll["points"]]}
    raise ValueError(f"unknown collider kind {kind!r}")


def generated():
    """Sprite name -> the catalogue text of its collider list."""
    return {name: json.dumps([encode(coll)]) for name, _svg, coll in additives.build()}


def with_colliders(text, made):
    """The catalogue text with every drawn sprite's colliders replaced; the names that differed."""
    changed = []

    def put(m):
        name = m.group(2)
        if name not in made:
            return m.group(0)
        if m.group(3) != made[name]:
            changed.append(name)
        return m.group(1) + made[name] + m.group(4)
    return ENTRY.sub(put, text), changed


def main(argv):
    check = "--check" in argv
    with open(CATALOGUE, encoding="utf-8") as f:
        text = f.read()
    made = generated()
    new, changed = with_colliders(text, made)
    used = set(m.group(2) for m in ENTRY.finditer(text))
    missing = sorted(set(made) - used)
    if check:
        for name in changed:
            print(f"data/catalogue.json: the colliders of {name} are not what tools/art makes")
        for name in missing:
            print(f"data/catalogue.json: no entry uses the additive sprite {name}")
        return 1 if changed or missing else 0
    if new != text:
        with open(CATALOGUE, "w", encoding="utf-8") as f:
            f.write(new)
    for name in missing:
        print(f"colliders: no catalogue entry uses {name}; add one by hand (size, mass), then run again")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
