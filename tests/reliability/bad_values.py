#!/usr/bin/env python3
"""The table of bad stored values: each is written into a fresh store as another program (or an
older build) might have left it, and the game plays every scene on it. Each must start, play and
end (exit 0, no sanitizer report) with a balance that is a number.

Usage: bad_values.py [--short]: the short form plays every third value on the game scene only.
Prints "bad stored values: N of M handled"."""
import os
import sqlite3
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import fresh_dir, read_trace, run_game, sanitizer_report  # noqa: E402

SCHEMA = "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)"
TEXTS = ["", "abc", "nan", "inf", "-inf", "1e400", "-1e400", "1.7976931348623157e308", "1e20", "-50",
         "0x10", "12,5,3", " ", "\u2212" "7", "9" * 400, "1e-400", "True", "\x00"]
KEYS = ["Scores", "mute_sound", "ItemLock_1", "lime_itsfruitCall", "glass_3_itsglassCall"]
# (key, kind, text, num): strings where strings belong, integers where strings belong, and so on.
CASES = [("Scores", 0, t, None) for t in TEXTS]
CASES += [(k, 0, t, None) for k in KEYS[1:] for t in ("", "maybe", "TRUE ", "1")]
CASES += [(k, 1, None, n) for k in KEYS for n in (-1, 2 ** 63 - 1)]
CASES += [("Scores", 0, None, None), ("mute_sound", 5, "True", 1)]


def one(case, scenes):
    key, kind, text, num = case
    d = fresh_dir("value")
    db = sqlite3.connect(os.path.join(d, "settings.db"))
    db.execute("PRAGMA journal_mode=WAL")
    db.execute(SCHEMA)
    db.execute("INSERT INTO entries VALUES(?, ?, ?, ?)", (key, kind, text, num))
    db.commit()
    db.close()
    problems = []
    for scene in scenes:
        trace = os.path.join(d, "t-%s.jsonl" % scene)
        rc, err = run_game(["--scene", scene, "--seconds", "1", "--data-dir", d, "--trace", trace])
        records = read_trace(trace)
        if rc != 0 or sanitizer_report(err):
            problems.append("%s: exit %s" % (scene, rc))
        elif not records or not isinstance(records[-1].get("coins"), (int, float)):
            problems.append("%s: the balance is not a number" % scene)
    if problems:
        print("  %s = %r (kind %d): %s" % (key, text if text is not None else num, kind, "; ".join(problems)))
    return not problems


def main():
    short = "--short" in sys.argv
    cases = CASES[::3] if short else CASES
    scenes = ["Game"] if short else ["Start", "Select", "Game"]
    with ThreadPoolExecutor(4) as pool:
        handled = sum(pool.map(lambda c: one(c, scenes), cases))
    print("bad stored values: %d of %d handled" % (handled, len(cases)))
    return 0 if handled == len(cases) else 1


if __name__ == "__main__":
    sys.exit(main())
