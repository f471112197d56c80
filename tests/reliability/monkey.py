#!/usr/bin/env python3
"""Monkey runs: random play across every scene from many seeds, in parallel, each checking the
game's rules every frame. Counts frames, crashes, sanitizer reports, hangs and rule breaks.

Usage: monkey.py [TOTAL_FRAMES] [FRAMES_PER_RUN] [FIRST_SEED] [PROCESSES].
Prints "monkey: F frames in R runs: C crashes, S sanitizer reports, H hangs, B rule breaks"."""
import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import fresh_dir, run_game, sanitizer_report  # noqa: E402

SCENES = ["Start", "Select", "Game"]


def one(seed, frames):
    d = fresh_dir("monkey")
    scene = SCENES[seed % 3]
    args = ["--monkey", str(seed), "--seed", str(seed), "--scene", scene, "--drink", str(seed % 16), "--frames",
            str(frames), "--data-dir", os.path.join(d, "data"), "--monkey-repro", os.path.join(d, "repro.json")]
    rc, err = run_game(args, timeout=max(120, frames // 20))
    return seed, rc, err, d


def main():
    total = int(sys.argv[1]) if len(sys.argv) > 1 else 6000
    per_run = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    procs = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    runs = max(1, total // per_run)
    crashes = sanitizer = hangs = breaks = 0
    with ThreadPoolExecutor(procs) as pool:
        for seed, rc, err, d in pool.map(lambda s: one(s, per_run), range(first, first + runs)):
            if sanitizer_report(err):
                sanitizer += 1
            if rc == "timeout":
                hangs += 1
            elif rc == 3:
                breaks += 1
            elif rc != 0:
                crashes += 1
            if rc != 0:
                print("  seed %d: exit %s: %s (repro in %s)" % (seed, rc, err.strip().splitlines()[-1:] or "", d))
    print("monkey: %d frames in %d runs: %d crashes, %d sanitizer reports, %d hangs, %d rule breaks"
          % (runs * per_run, runs, crashes, sanitizer, hangs, breaks))
    return 0 if crashes + sanitizer + hangs + breaks == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
