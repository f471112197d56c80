#!/usr/bin/env python3
"""What a run writes and what it is given:
- record, kill -9, replay: a recording cut by SIGKILL is a whole scenario and replays to the kill;
  a recorded faulty sensor (readings of inf and nan) is written as the names scenarios give them;
- outputs never overwrite inputs: --trace, --record and --screenshot naming the store, its -wal,
  the scenario being played or a game file are refused (exit 2, one line) and the store keeps its
  coins; a screenshot on a full disk (a full tmpfs, where one can be mounted) fails and leaves
  the old picture;
- strict numbers: out-of-range or non-finite options, scenario fields and configuration values
  are one line naming the field, exit 2.

Usage: outputs.py. Prints "outputs: N of M handled"; non-zero unless all are."""
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import earning_steps, in_fresh_dir, ENV, GAME, GAME_CMD, fresh_dir, read_trace, run_game  # noqa: E402

EARN = earning_steps(100)


def write_json(path, value):
    with open(path, "w") as f:
        json.dump(value, f)
    return path


def record_kill_replay(base):
    scenario = write_json(os.path.join(base, "earn.json"), EARN)
    rec, trace = os.path.join(base, "rec.json"), os.path.join(base, "t.jsonl")
    p = subprocess.Popen(GAME_CMD + ["--headless", "--seed", "1", "--scene", "Game", "--drink", "0", "--fps", "30",
                                     "--seconds", "500", "--scenario", scenario, "--data-dir", os.path.join(base, "a"),
                                     "--record", rec, "--trace", trace, "--trace-every", "1"],
                         env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 60
    while time.time() < deadline and not any((r.get("coins") or 0) >= 3 for r in read_trace(trace)):
        time.sleep(0.1)
    p.send_signal(signal.SIGKILL)
    p.wait()
    try:
        steps = json.load(open(rec))
    except ValueError as e:
        return ["the recording cut by SIGKILL is not JSON: %s" % e]
    frames = sum(1 for s in steps if "dt" in s)
    shown = [r for r in read_trace(trace) if r.get("label") == "every" and r.get("frame", 0) <= frames]
    replay = os.path.join(base, "r.jsonl")
    code, err = run_game(["--scene", "Game", "--drink", "0", "--fps", "30", "--scenario", rec, "--frames", str(frames),
                          "--data-dir", os.path.join(base, "b"), "--trace", replay], timeout=300)
    end = read_trace(replay)
    if code != 0 or not end:
        return ["the replay of %d frames failed (exit %s): %s" % (frames, code, err[-300:])]
    if not shown or end[-1].get("coins") != shown[-1].get("coins") or shown[-1].get("coins", 0) < 3:
        return ["the replay ends at %s coins, the killed run showed %s at frame %d" % (
            end[-1].get("coins"), shown[-1].get("coins") if shown else None, frames)]
    return []


def faulty_sensor_recorded(base):
    scenario = write_json(os.path.join(base, "s.json"), [{"at": 0.1, "accel": ["inf", "nan", 0.5]}, {"at": 0.3, "accel": [0, -1, 0]}])
    rec = os.path.join(base, "rec.json")
    code, err = run_game(["--scene", "Game", "--seconds", "0.5", "--scenario", scenario, "--data-dir", os.path.join(base, "a"),
                          "--record", rec])
    text = open(rec).read() if os.path.exists(rec) else ""
    try:
        json.loads(text)
    except ValueError:
        return ["the recording is not JSON (exit %s): %s" % (code, text[:200])]
    code, err = run_game(["--scene", "Game", "--scenario", rec, "--data-dir", os.path.join(base, "b")])
    return [] if code == 0 else ["the recording does not replay (exit %s): %s" % (code, err[-300:])]


def refused_outputs(base):
    data = os.path.join(base, "data")
    run_game(["--frames", "1", "--data-dir", data, "--set-string", "Scores=42"])
    scenario = write_json(os.path.join(base, "s.json"), [{"at": 0.1, "snapshot": "x"}])
    store = os.path.join(data, "settings.db")
    game_file = os.path.join(os.path.dirname(GAME), "data", "config.json")
    problems = []
    for option, path in (("--trace", store), ("--record", store + "-wal"), ("--trace", os.path.join(data, "..", "data", "settings.db")),
                         ("--record", scenario), ("--screenshot", store), ("--trace", game_file),
                         ("--screenshot", os.path.join(os.path.dirname(GAME), "assets", "sprites", "ui_toast.png"))):
        before = open(path, "rb").read() if os.path.isfile(path) else None
        code, err = run_game(["--frames", "2", "--data-dir", data, "--scenario", scenario, option, path])
        lines = [l for l in err.splitlines() if l.startswith("quaffora:")]
        after = open(path, "rb").read() if os.path.isfile(path) else None
        if code != 2 or len(lines) != 1 or option not in lines[0] or before != after:
            problems.append("%s %s: exit %s, %s" % (option, path, code, lines))
    trace = os.path.join(base, "t.jsonl")
    run_game(["--frames", "2", "--data-dir", data, "--trace", trace])
    records = read_trace(trace)
    if not records or records[-1].get("coins") != 42:
        problems.append("the store lost its coins")
    return problems


def screenshot_on_full_disk(base):
    mnt = os.path.join(base, "mnt")
    os.mkdir(mnt)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mnt],
                                           stderr=subprocess.DEVNULL).returncode != 0:
        return None
    try:
        shot = os.path.join(mnt, "shot.png")
        with open(shot, "wb") as f:
            f.write(b"the old picture")
        with open(os.path.join(mnt, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 1024)
            except OSError:
                pass
        code, err = run_game(["--frames", "2", "--data-dir", os.path.join(base, "d"), "--screenshot", shot])
        left = sorted(os.listdir(mnt))
        old = open(shot, "rb").read()
        if code != 1 or old != b"the old picture" or left != ["filler", "shot.png"]:
            return ["exit %s, %s left, the old picture %s" % (code, left, "kept" if old == b"the old picture" else "lost")]
        return []
    finally:
        subprocess.run(["umount", "-l", mnt])


def strict_numbers(base):
    data = os.path.join(base, "d")
    problems = []
    scen = lambda i, steps: write_json(os.path.join(base, "n%d.json" % i), steps)  # noqa: E731
    cases = [
        (["--ads", "offline=4294967297"], "offline"),
        (["--ads", "bannerHeightDp=4294967346"], "bannerHeightDp"),
        (["--ads", "fill=1e400"], "fill"),
        (["--ads", "seed=1e48"], "seed"),
        (["--seconds", "nan"], "--seconds"),
        (["--seconds", "inf"], "--seconds"),
        (["--seed", "4294967296"], "--seed"),
        (["--fps", "1e3"], "--fps"),
        (lambda i: ["--scenario", scen(i, [{"at": 0.1, "pointer": "down", "pos": [1e30, 3]}])], "pos"),
        (lambda i: ["--scenario", scen(i, [{"at": 0.1, "accel": [1e39, 0, 0]}])], "accel"),
        (lambda i: ["--scenario", scen(i, [{"at": 0.1, "seed": 4294967297}])], "seed"),
    ]
    def check(i, args, field):
        args = args(i) if callable(args) else args
        code, err = run_game(["--frames", "1", "--data-dir", data + str(i)] + args)
        lines = [l for l in err.splitlines() if l.strip()]
        if code != 2 or len(lines) != 1 or field not in lines[0]:
            return "%s: exit %s, %s" % (" ".join(args), code, lines)
        return None
    with ThreadPoolExecutor(4) as pool:
        problems += [p for p in pool.map(lambda c: check(c[0], *c[1]), enumerate(cases)) if p]
    # A configuration value out of range: the game's data folder copied with one value changed.
    folder = os.path.join(base, "gamedata")
    shutil.copytree(os.path.join(os.path.dirname(GAME), "data"), folder)
    config = json.load(open(os.path.join(folder, "config.json")))
    config["ads"]["testService"]["bannerHeightDp"] = 4294967346
    write_json(os.path.join(folder, "config.json"), config)
    code, err = run_game(["--frames", "1", "--data-dir", data], env={"QUAFFORA_DATA": folder})
    lines = [l for l in err.splitlines() if l.strip()]
    if code != 2 or len(lines) != 1 or "bannerHeightDp" not in lines[0]:
        problems.append("config bannerHeightDp 4294967346: exit %s, %s" % (code, lines))
    return problems


def main():
    handled = total = 0
    cases = (("record, kill -9, replay", record_kill_replay), ("a faulty sensor recorded", faulty_sensor_recorded),
             ("outputs that name inputs", refused_outputs), ("a screenshot on a full disk", screenshot_on_full_disk),
             ("strict numbers", strict_numbers))
    with ThreadPoolExecutor(3) as pool:
        results = list(pool.map(lambda c: in_fresh_dir("outputs", c), [c for _, c in cases]))
    for (name, _), problems in zip(cases, results):
        if problems is None:
            print("  %-28s skipped (no tmpfs can be mounted here)" % name)
            continue
        total += 1
        handled += not problems
        print("  %-28s %s" % (name, "ok" if not problems else "FAIL: " + "; ".join(problems)))
    print("outputs: %d of %d handled" % (handled, total))
    return 0 if handled == total else 1


if __name__ == "__main__":
    sys.exit(main())
