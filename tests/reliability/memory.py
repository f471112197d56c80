#!/usr/bin/env python3
"""Memory over time in steady play: the game runs with the glass tipped over (empty, waiting for a
shake), or upright and full with --full, and its resident memory is sampled as it goes. Passes when
the last sample is within 2 MB of the sample at the end of the first tenth of the run.

Usage: memory.py [--windowed] [--full] [--trace] [SECONDS]
  headless (default): SECONDS of game clock at fixed 1/60 s frames, as fast as the machine runs;
  --windowed: a real window under xvfb-run (needs xvfb) for SECONDS of wall time.
Use an optimised build (QUAFFORA_BIN=build/release/quaffora): the sanitizers' allocators hold
freed memory back and hide what the game itself keeps."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ENV, GAME, fresh_dir  # noqa: E402


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    seconds = float(args[0]) if args else 600.0
    windowed = "--windowed" in sys.argv
    d = fresh_dir("memory")
    scenario = os.path.join(d, "s.json")
    with open(scenario, "w") as f:
        f.write('[{"at": 0, "accel": [0, %d, 0]}]' % (-1 if "--full" in sys.argv else 1))
    cmd = [GAME, "--scene", "Game", "--drink", "0", "--seconds", str(seconds), "--scenario", scenario,
           "--data-dir", os.path.join(d, "data")]
    if "--trace" in sys.argv:
        cmd += ["--trace", os.path.join(d, "t.jsonl"), "--trace-every", "600"]
    env = dict(ENV)
    if windowed:
        cmd = ["xvfb-run", "-a"] + cmd
        for k in ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER"):
            env.pop(k, None)
        env["SDL_AUDIODRIVER"] = "dummy"
    else:
        cmd.insert(1, "--headless")
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []
    start = time.time()
    while p.poll() is None:
        pid = p.pid
        if windowed:  # xvfb-run's child is the game
            try:
                pid = int(subprocess.run(["pgrep", "-n", "-f", GAME], capture_output=True, text=True).stdout.split()[0])
            except (IndexError, ValueError):
                pass
        kb = rss_kb(pid)
        if kb:
            samples.append((time.time() - start, kb))
        time.sleep(0.25)
    if len(samples) < 10:
        print("memory: too few samples (%d)" % len(samples))
        return 1
    first = samples[len(samples) // 10][1]
    last = samples[-1][1]
    peak = max(kb for _, kb in samples[len(samples) // 10:])
    print("memory: %.0f s %s, RSS %.1f MB after the first tenth, %.1f MB at the end, peak %.1f MB: growth %+.2f MB"
          % (seconds, "windowed" if windowed else "headless", first / 1024, last / 1024, peak / 1024,
             (last - first) / 1024))
    return 0 if last - first <= 2048 else 1


if __name__ == "__main__":
    sys.exit(main())
