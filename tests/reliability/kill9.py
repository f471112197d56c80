#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it earns coins, N times on one store: after
every kill the store must pass integrity_check and hold at least the balance the trace last
showed (every coin shown was committed).

Usage: kill9.py [TRIALS] [SEED]. Prints "kill -9: N of N trials kept every coin"."""
import os
import random
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ENV, GAME_CMD, fresh_dir, read_trace  # noqa: E402

# Drink it out upside down, wait empty (the glass pays), shake to pour it full, again and again.
CYCLE = 6.0
STEPS = []
for k in range(200):
    t = k * CYCLE
    STEPS += ['{"at": %.2f, "accel": [0, 1, 0]}' % (t + 0.2), '{"at": %.2f, "accel": [0, -1, 0]}' % (t + 3.5),
              '{"at": %.2f, "shake": true}' % (t + 3.7)]
SCENARIO = "[" + ",".join(STEPS) + "]"


def stored_balance(path):
    if not os.path.exists(path):  # killed before the store was opened at all
        return "ok", 0.0
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        # Killed before the store had made its table (an early kill on a busy machine): nothing
        # was stored yet, which is only right while nothing was shown either.
        if not db.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'").fetchone():
            return check, 0.0
        row = db.execute("SELECT text FROM entries WHERE key = 'Scores'").fetchone()
        return check, float(row[0]) if row and row[0] else 0.0
    finally:
        db.close()


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    base = fresh_dir("kill9")
    data = os.path.join(base, "data")
    scenario = os.path.join(base, "s.json")
    with open(scenario, "w") as f:
        f.write(SCENARIO)
    kept = 0
    highest = 0.0
    for i in range(trials):
        trace = os.path.join(base, "t%d.jsonl" % i)
        p = subprocess.Popen(GAME_CMD + ["--headless", "--seed", "1", "--scene", "Game", "--drink", str(i % 16), "--fps", "30",
                              "--seconds", "1000", "--scenario", scenario, "--data-dir", data, "--trace", trace,
                              "--trace-every", "1"], env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.3, 2.5))
        p.send_signal(signal.SIGKILL)
        p.wait()
        records = read_trace(trace)
        shown = max([r["coins"] for r in records if isinstance(r.get("coins"), (int, float))] + [0.0])
        highest = max(highest, shown)
        check, on_disk = stored_balance(os.path.join(data, "settings.db"))
        ok = check == "ok" and on_disk >= highest
        kept += ok
        if not ok:
            print("  trial %d: integrity %s, %.0f on disk, %.0f shown" % (i, check, on_disk, highest))
        highest = max(highest, on_disk)
    print("kill -9: %d of %d trials kept every coin (balance %.0f at the end)" % (kept, trials, highest))
    return 0 if kept == trials else 1


if __name__ == "__main__":
    sys.exit(main())
