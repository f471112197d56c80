#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it buys drinks one after another on the
drink screen (each purchase takes coins and unlocks a drink): after every kill the store must pass
integrity_check and its coins and unlocks must agree -- no purchase paid and not given, none given
and not paid.

Usage: purchase_kill9.py [TRIALS] [SEED] [PROCS]. Prints "purchase kill -9: N of N trials agreed"."""
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ENV, GAME_CMD, fresh_dir  # noqa: E402

START = 1000
PRICE = 50
DRINKS = range(8, 11)  # on the second frame of the drink screen, bought with coins


def scenario():
    steps = [{"at": 0.1, "tap": "ButtonRight"}]
    t = 0.7
    for k in DRINKS:
        steps += [{"at": round(t, 2), "tap": "Drink_%02d" % k}, {"at": round(t + 0.2, 2), "tap": "do_"}]
        t += 0.5
    return steps


def verdict(path):
    if not os.path.exists(path):
        return 0
    # Read-write: a kill can leave a log to roll back, which a read-only look cannot.
    db = sqlite3.connect(path)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        if check != "ok":
            return "integrity_check: " + check
        if not db.execute("SELECT 1 FROM sqlite_master WHERE name = 'entries'").fetchone():
            return 0
        rows = dict(db.execute("SELECT key, coalesce(text, num) FROM entries").fetchall())
    finally:
        db.close()
    unlocked = sum(1 for k in DRINKS if str(rows.get("ItemLock_%d" % k, 1)) == "0")
    if "Scores" not in rows:
        return 0 if unlocked == 0 else "%d drinks unlocked and no balance" % unlocked
    coins = float(rows["Scores"])
    if coins != START - PRICE * unlocked:
        return "%g coins with %d drinks unlocked (expected %g)" % (coins, unlocked, START - PRICE * unlocked)
    return unlocked


def trial(args):
    i, delay, base = args
    data = os.path.join(base, "d%d" % i)
    p = subprocess.Popen(GAME_CMD + ["--headless", "--seed", "1", "--scene", "Select", "--set-string",
                                     "Scores=%d" % START, "--seconds", "30", "--data-dir", data, "--scenario",
                                     os.path.join(base, "buy.json")],
                         env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()
    return verdict(os.path.join(data, "settings.db"))  # a fault's text, or how many purchases were made


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    procs = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    base = fresh_dir("purchase-kill9")
    with open(os.path.join(base, "buy.json"), "w") as f:
        json.dump(scenario(), f)
    # Spread over the start and the purchases (they fall about a second into the run).
    jobs = [(i, rng.uniform(0.4, 2.2), base) for i in range(trials)]
    with ThreadPoolExecutor(procs) as pool:
        faults = list(pool.map(trial, jobs))
    agreed = sum(not isinstance(f, str) for f in faults)
    for (i, delay, _), f in zip(jobs, faults):
        if isinstance(f, str):
            print("  trial %d (killed after %.2f s): %s" % (i, delay, f))
    made = [f for f in faults if isinstance(f, int)]
    spread = ", ".join("%d after %d" % (made.count(n), n) for n in sorted(set(made)))
    print("purchase kill -9: %d of %d trials agreed (killed after so many purchases: %s)" % (agreed, trials, spread))
    return 0 if agreed == trials else 1


if __name__ == "__main__":
    sys.exit(main())
