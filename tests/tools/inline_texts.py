"""Fails when a text a player reads is written in the code instead of the string table: a Cyrillic
literal anywhere under src/ outside the table (src/game/localisation/localization.cpp), or a
text chosen by language in place (`ru ? "..." : "..."`)."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TABLE = os.path.join("src", "game", "localisation", "localization.cpp")
CYRILLIC = re.compile("[\u0400-\u04ff]")
CHOICE = re.compile(r'\b(ru|russian|russian\(\))\s*\?\s*"')


def main():
    found = []
    for folder, _dirs, files in os.walk(os.path.join(ROOT, "src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, ROOT)
            if rel == TABLE:
                continue
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    if CYRILLIC.search(line) or CHOICE.search(line):
                        found.append(f"{rel}:{n}: {line.strip()}")
    for line in found:
        print(line)
    if found:
        print("texts a player reads belong in the string table (Localization); look them up by key")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
