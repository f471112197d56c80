#!/usr/bin/env python3
"""The store's own cases, each played through the game:
- salvage: a database that opens but fails integrity_check (one page of its table scribbled over)
  still shows its 42 coins, and every row that reads (285 of 303) is in the fresh store; the
  damaged file is kept aside byte for byte;
- orphan log: a -wal without its database is kept aside with one line, never deleted;
- wide modes: a data folder at 0777 and a store at 0666 of the player's are narrowed to 0700/0600.

Usage: store_cases.py. Prints "store cases: N of M handled"; non-zero unless all are."""
import hashlib
import os
import shutil
import sqlite3
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import fresh_dir, log_lines, read_trace, run_game, sanitizer_report  # noqa: E402

SCHEMA = "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)"
PAGE = 4096


def play(d, base):
    trace = os.path.join(base, "t.jsonl")
    code, err = run_game(["--frames", "3", "--data-dir", d, "--trace", trace], timeout=60)
    records = read_trace(trace)
    problems = []
    if code != 0:
        problems.append("exit %s" % code)
    if sanitizer_report(err):
        problems.append("sanitizer report")
    return records, [l for l in log_lines(records) if l.startswith("settings:")], problems


def rows_of(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return dict(db.execute("SELECT key, coalesce(text, num) FROM entries").fetchall())
    finally:
        db.close()


def salvage(base):
    d = os.path.join(base, "data")
    os.mkdir(d, 0o700)
    p = os.path.join(d, "settings.db")
    db = sqlite3.connect(p)
    db.execute("PRAGMA page_size=%d" % PAGE)
    db.execute(SCHEMA)
    db.execute("INSERT INTO entries VALUES('Scores', 0, '42', NULL)")
    for i in range(302):  # 18 to a page of the table
        db.execute("INSERT INTO entries VALUES(?, 0, ?, NULL)", ("Row_%03d" % i, "v" * 200))
    db.commit()
    db.close()
    data = bytearray(open(p, "rb").read())
    # The fourth leaf page of the table that does not hold the balance: its header scribbled over.
    leaves = [pg for pg in range(2, len(data) // PAGE + 1)
              if data[(pg - 1) * PAGE] == 0x0D and b"Scores" not in data[(pg - 1) * PAGE:pg * PAGE]]
    at = (leaves[3] - 1) * PAGE
    lost = int.from_bytes(data[at + 3:at + 5], "big")
    data[at:at + 8] = b"\xee" * 8
    with open(p, "wb") as f:
        f.write(data)
    os.chmod(p, 0o600)
    digest = hashlib.sha256(bytes(data)).hexdigest()
    records, lines, problems = play(d, base)
    shown = records[-1].get("coins") if records else None
    if shown != 42:
        problems.append("shows %s coins" % shown)
    kept = rows_of(p)
    if len(kept) != 303 - lost or kept.get("Scores") != "42":
        problems.append("%d rows in the fresh store, %d expected" % (len(kept), 303 - lost))
    aside = [n for n in os.listdir(d) if n.startswith("settings.db.corrupt-") and not n.endswith(("-wal", "-shm"))]
    if len(aside) != 1 or hashlib.sha256(open(os.path.join(d, aside[0]), "rb").read()).hexdigest() != digest:
        problems.append("the damaged file is not kept aside as it was: %s" % aside)
    if len(lines) != 1:
        problems.append("%d settings lines: %s" % (len(lines), lines))
    return problems, "42 coins and %d of 303 rows kept" % len(kept)


def orphan_wal(base):
    d = os.path.join(base, "data")
    os.mkdir(d, 0o700)
    p = os.path.join(d, "settings.db")
    db = sqlite3.connect(p)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA wal_autocheckpoint=0")
    db.execute(SCHEMA)
    db.execute("INSERT INTO entries VALUES('Scores', 0, '42', NULL)")
    db.commit()
    wal = open(p + "-wal", "rb").read()
    db.close()  # a clean close checkpoints: the log is put back as it was before
    os.remove(p)
    for j in ("-wal", "-shm"):
        if os.path.exists(p + j):
            os.remove(p + j)
    with open(p + "-wal", "wb") as f:
        f.write(wal)
    os.chmod(p + "-wal", 0o600)
    _, lines, problems = play(d, base)
    kept = [n for n in os.listdir(d) if n.startswith("settings.db.orphan-") and n.endswith("-wal")]
    if len(kept) != 1 or open(os.path.join(d, kept[0]), "rb").read() != wal:
        problems.append("the orphan log is not kept aside as it was: %s" % os.listdir(d))
    if len(lines) != 1 or "without its database" not in lines[0]:
        problems.append("settings lines: %s" % lines)
    return problems, "kept as %s" % (kept[0] if kept else "nothing")


def wide_modes(base):
    d = os.path.join(base, "data")
    os.mkdir(d)
    os.chmod(d, 0o777)
    p = os.path.join(d, "settings.db")
    db = sqlite3.connect(p)
    db.execute(SCHEMA)
    db.execute("INSERT INTO entries VALUES('Scores', 0, '42', NULL)")
    db.commit()
    db.close()
    os.chmod(p, 0o666)
    records, lines, problems = play(d, base)
    modes = (stat.S_IMODE(os.stat(d).st_mode), stat.S_IMODE(os.stat(p).st_mode))
    if modes != (0o700, 0o600):
        problems.append("modes %o and %o" % modes)
    if len([l for l in lines if "narrowed" in l]) != 2:
        problems.append("settings lines: %s" % lines)
    if not records or records[-1].get("coins") != 42:
        problems.append("coins lost")
    return problems, "narrowed to %o and %o" % modes


def main():
    handled = 0
    cases = (("salvage", salvage), ("orphan log", orphan_wal), ("wide modes", wide_modes))
    for name, case in cases:
        base = fresh_dir("store-case")
        try:
            problems, text = case(base)
        finally:
            shutil.rmtree(base, ignore_errors=True)
        handled += not problems
        print("  %-12s %s" % (name, "ok: " + text if not problems else "FAIL: " + "; ".join(problems)))
    print("store cases: %d of %d handled" % (handled, len(cases)))
    return 0 if handled == len(cases) else 1


if __name__ == "__main__":
    sys.exit(main())
