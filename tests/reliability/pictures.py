#!/usr/bin/env python3
"""Damaged pictures and stop signals: a sprite whose tRNS chunk length is damaged, played on the
game scene, must end the run (exit 2 before the first frame, one line naming the file) or be drawn
blank (exit 0) -- never hang, never flood stderr. SIGTERM and SIGINT at a random moment of play end
the game promptly and cleanly, with the store passing integrity_check.

Usage: pictures.py [--all]  (the short form damages 4 sprites, --all every one with a tRNS chunk).
Prints "pictures: N of M handled" and exits non-zero unless all are."""
import glob
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ENV, GAME, GAME_CMD, fresh_dir, run_game, sanitizer_report  # noqa: E402

ASSETS = os.environ.get("QUAFFORA_ASSETS") or os.path.join(os.path.dirname(GAME), "assets")


def damage_trns(data):
    """The same file with its tRNS chunk claiming far more bytes than the file holds."""
    at = data.index(b"tRNS") - 4
    return data[:at] + struct.pack(">I", 0x7FFFF000) + data[at + 4:]


def damaged_run(name):
    base = fresh_dir("picture")
    assets = os.path.join(base, "assets")
    shutil.copytree(ASSETS, assets)
    path = os.path.join(assets, "sprites", name)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(damage_trns(data))
    try:
        code, err = run_game(["--scene", "Game", "--seconds", "2", "--data-dir", os.path.join(base, "d")], timeout=60,
                             env={"QUAFFORA_ASSETS": assets})
    finally:
        shutil.rmtree(base, ignore_errors=True)
    lines = [l for l in err.splitlines() if name in l]
    if code == "timeout":
        return "hung"
    if sanitizer_report(err):
        return "sanitizer report"
    if len(err) > 4096:
        return "%d bytes on stderr" % len(err)
    if code == 2 and len(lines) == 1 and "cannot decode the picture" in lines[0]:
        return None
    if code == 0 and len(lines) <= 1:
        return None
    return "exit %s, %d lines naming it: %r" % (code, len(lines), err[-300:])


def signal_run(sig, delay):
    base = fresh_dir("signal")
    data = os.path.join(base, "d")
    p = subprocess.Popen(GAME_CMD + ["--headless", "--seed", "1", "--scene", "Game", "--seconds", "10000",
                                     "--data-dir", data], env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         # A background job's shell ignores SIGINT, and an ignored signal stays so.
                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    time.sleep(delay)
    p.send_signal(sig)
    try:
        _, err = p.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return "still running 20 s after %s" % signal.Signals(sig).name
    err = err.decode("utf-8", "replace")
    try:
        if p.returncode not in (0, -sig, 128 + sig):
            return "exit %s after %s: %s" % (p.returncode, signal.Signals(sig).name, err[-300:])
        if sanitizer_report(err):
            return "sanitizer report"
        db_path = os.path.join(data, "settings.db")
        if os.path.exists(db_path):
            db = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True)
            check = db.execute("PRAGMA integrity_check").fetchone()[0]
            db.close()
            if check != "ok":
                return "integrity_check: " + check
        return None
    finally:
        shutil.rmtree(base, ignore_errors=True)


def main():
    names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(ASSETS, "sprites", "*.png"))
                   if b"tRNS" in open(p, "rb").read())
    # The toast is drawn in the first frame of the game scene: its damage must end the run.
    chosen = names if "--all" in sys.argv else ["ui_toast.png"] + random.Random(1).sample(names, 3)
    cases = [("damaged tRNS in " + n, damaged_run, (n,)) for n in chosen]
    rng = random.Random(2)
    cases += [("%s after %.1f s" % (s.name, d), signal_run, (s, d))
              for s in (signal.SIGTERM, signal.SIGINT) for d in (rng.uniform(0.2, 1.0), rng.uniform(1.5, 4.0))]
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda c: c[1](*c[2]), cases))
    handled = 0
    for (label, _, _), fault in zip(cases, results):
        handled += fault is None
        if fault:
            print("  %s: %s" % (label, fault))
    print("pictures: %d of %d handled" % (handled, len(cases)))
    return 0 if handled == len(cases) else 1


if __name__ == "__main__":
    sys.exit(main())
