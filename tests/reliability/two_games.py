#!/usr/bin/env python3
"""Two games earning coins on one store at the same time (two windows, or a window and a headless
run): both write through SQLite's locking, and each earning re-reads the balance when the other
game changed it first, so the store ends with its starting 42 coins plus everything both earned.
What one game earns alone is measured by a third run of the same steps on a store of its own
(headless play with a fixed frame time earns the same every time).

Usage: two_games.py [GAME_SECONDS]  (the long form: 170, about a minute of both running at once).
Prints "two games: N + N earned, M stored" and exits non-zero when a coin is lost."""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import earning_steps, ENV, GAME_CMD, fresh_dir, read_trace, sanitizer_report  # noqa: E402

STEPS = earning_steps(400)


def stored_coins(data):
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "settings.db"), uri=True)
    try:
        return float(db.execute("SELECT text FROM entries WHERE key = 'Scores'").fetchone()[0])
    finally:
        db.close()


def main():
    seconds = sys.argv[1] if len(sys.argv) > 1 else "20"
    base = fresh_dir("two-games")
    scenario = os.path.join(base, "earn.json")
    with open(scenario, "w") as f:
        json.dump(STEPS, f)
    shared, alone = os.path.join(base, "shared"), os.path.join(base, "alone")

    def start(data, tag, *extra):
        return subprocess.Popen(GAME_CMD + ["--headless", "--seed", "1", "--scene", "Game", "--drink", "0", "--fps", "30",
                                            "--seconds", seconds, "--scenario", scenario, "--data-dir", data,
                                            "--trace", os.path.join(base, tag + ".jsonl")] + list(extra),
                                env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    for data in (shared, alone):
        subprocess.run(GAME_CMD + ["--headless", "--frames", "1", "--data-dir", data, "--set-string", "Scores=42"],
                       env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    began = time.time()
    games = [start(shared, "a"), start(shared, "b"), start(alone, "alone")]
    faults = []
    for g in games:
        _, err = g.communicate(timeout=900)
        if g.returncode != 0 or sanitizer_report(err.decode("utf-8", "replace")):
            faults.append("exit %s: %s" % (g.returncode, err.decode("utf-8", "replace")[-300:]))
    wall = time.time() - began
    earned = stored_coins(alone) - 42
    total = stored_coins(shared)
    shutil.rmtree(base, ignore_errors=True)
    print("two games: %g + %g earned in %.0f s side by side, %g stored (42 + %g expected)" % (
        earned, earned, wall, total, 2 * earned))
    for f in faults:
        print("  " + f)
    return 0 if not faults and earned > 0 and total == 42 + 2 * earned else 1


if __name__ == "__main__":
    sys.exit(main())
