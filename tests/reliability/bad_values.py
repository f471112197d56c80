#!/usr/bin/env python3
"""The table of bad stored values: each is written into a fresh store as another program (or an
older build) might have left it, and the game plays every scene on it. Each must start, play and
end (exit 0, no sanitizer report) with a balance that is a number, and the balance and the mute
state it shows must be what the store held, read by the game's rules (expected() below): a balance
in either decimal separator or a U+2212 minus, held within 1e15 coins, else 0; a mute state of
"true" or "false" in any case with blanks around, else not muted; an entry of unknown kind as none.

Usage: bad_values.py [--short]: the short form plays every third value on the game scene only.
Prints "bad stored values: N of M handled"."""
import math
import os
import re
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


MAX_BALANCE = 1e15
NUMBER = re.compile(r"-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")
BLANKS = " \t\n\r\v\f\0"


def read_balance(text):
    """The balance the game reads from a stored text (GlobalStats' parseCoins and its range)."""
    t = text.strip(" ")
    if t.startswith("\u2212"):
        t = "-" + t[1:]
    if not t or len(t.encode()) >= 64 or not NUMBER.fullmatch(t.replace(",", ".")):
        return 0.0
    v = float(t.replace(",", "."))
    mantissa = NUMBER.fullmatch(t.replace(",", ".")).group(1)
    if math.isinf(v) or (v == 0 and mantissa.strip("0.")):
        return 0.0  # out of a double's range either way: not a number to the game
    return math.copysign(min(abs(v), MAX_BALANCE), v)


def expected(case):
    """(balance, muted) as the game must show them for a store holding only this entry."""
    key, kind, text, num = case
    if kind not in (0, 1):
        return 0.0, False  # an entry of unknown kind is ignored: as if there were none
    balance, muted = 0.0, False
    if key == "Scores":
        balance = read_balance(text or "") if kind == 0 else math.copysign(min(abs(num), MAX_BALANCE), num)
    if key == "mute_sound" and kind == 0:
        muted = (text or "").strip(BLANKS).lower() == "true"
    return balance, muted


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
        else:
            want = expected(case)
            got = (float(records[-1]["coins"]), records[-1].get("mute"))
            if got != want:
                problems.append("%s: read balance %r and mute %r, the store held balance %r and mute %r"
                                % (scene, got[0], got[1], want[0], want[1]))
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
