#!/usr/bin/env python3
"""A full disk and a file-size limit in the middle of play.

tmpfs (as root, where a mount is possible): the data directory is a small tmpfs; while the game
earns coins another process fills the disk and keeps it full, then frees it. The game must say so
with its toast, keep playing, and once space returns have every coin it showed on disk -- those
shown before the disk filled and those earned since.

full at the start (tmpfs): a store on a disk that is already full is read (its coins shown), the
toast says the disk is full, and play goes on in memory.

file-size limit (everywhere): the game runs under RLIMIT_FSIZE with settings written at its start
that take its write-ahead log past the limit; it must not be killed (SIGXFSZ) and must keep every
setting and coin.

Usage: disk.py. Prints one line per case and "disk: N of M handled"; non-zero unless all are."""
import errno
import json
import os
import resource
import signal
import sqlite3
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from common import earning_steps, in_fresh_dir, ENV, GAME_CMD, fresh_dir, read_trace, sanitizer_report  # noqa: E402

SCENARIO = earning_steps()
TOASTS = ("Progress can't be saved: the disk is full", "Прогресс не сохраняется: диск заполнен")


def stored(db_path):
    db = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True)
    try:
        return dict(db.execute("SELECT key, coalesce(text, num) FROM entries").fetchall())
    finally:
        db.close()


def game(base, data, extra, trace, preexec=None):
    scenario = os.path.join(base, "earn.json")
    with open(scenario, "w") as f:
        json.dump(SCENARIO, f)
    return subprocess.Popen(GAME_CMD + ["--headless", "--seed", "1", "--scene", "Game", "--drink", "0", "--fps", "30",
                                        "--scenario", scenario, "--data-dir", data, "--trace", trace] + extra,
                            env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=preexec)


def coins_now(trace):
    records = [r for r in read_trace(trace) if isinstance(r.get("coins"), (int, float))]
    return (records[-1]["coins"] if records else None), records


def wait_for(cond, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if cond():
            return True
        time.sleep(0.05)
    return False


class Filler(threading.Thread):
    """Fills the file system holding path and keeps it full (taking any room given back) until stopped."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.full = threading.Event()
        self.stop = threading.Event()

    def run(self):
        with open(self.path, "wb", buffering=0) as f:
            while not self.stop.is_set():
                try:
                    f.write(b"\0" * 4096)
                except OSError as e:
                    if e.errno != errno.ENOSPC:
                        raise
                    self.full.set()
                    time.sleep(0.002)


def mount_tmpfs(base, size):
    """A private tmpfs of SIZE at base/mnt, or None where none can be mounted (not root, no right)."""
    mnt = os.path.join(base, "mnt")
    os.mkdir(mnt)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0700" % size, "tmpfs", mnt],
                                           stderr=subprocess.DEVNULL).returncode != 0:
        return None
    return mnt


def tmpfs_case(base):
    mnt = mount_tmpfs(base, "1m")
    if not mnt:
        return "skipped", "skipped (no tmpfs can be mounted here; the file-size case stands for it)"
    try:
        data = os.path.join(mnt, "data")
        trace = os.path.join(base, "t.jsonl")
        p = game(base, data, ["--seconds", "400", "--trace-every", "5"], trace)
        fault = None
        try:
            if not wait_for(lambda: (coins_now(trace)[0] or 0) >= 3, 120):
                return False, "no coins earned before the disk filled"
            filler = Filler(os.path.join(mnt, "filler"))
            filler.start()
            filler.full.wait(30)
            at_full = coins_now(trace)[0]
            toast = []

            def toast_and_coins():
                c, records = coins_now(trace)
                toast.extend(r["toast"] for r in records if r.get("toast") in TOASTS)
                return toast and c >= at_full + 3
            if not wait_for(toast_and_coins, 120):
                fault = "no toast, or no coins earned while the disk was full (%s shown, toast %s)" % (coins_now(trace)[0], bool(toast))
            held = coins_now(trace)[0]
            filler.stop.set()
            filler.join()
            os.remove(filler.path)
            if not fault and not wait_for(lambda: coins_now(trace)[0] >= held + 3, 120):
                fault = "no coins earned after space returned"
            shown_after = coins_now(trace)[0]
            on_disk = float(stored(os.path.join(data, "settings.db")).get("Scores", 0))
            if not fault and on_disk < held:
                fault = "%g on disk after space returned, %g shown while it was full" % (on_disk, held)
        finally:
            p.send_signal(signal.SIGTERM)
            _, err = p.communicate(timeout=60)
        if not fault and p.returncode != 0:
            fault = "exit %s: %s" % (p.returncode, err.decode()[-300:])
        if not fault and sanitizer_report(err.decode("utf-8", "replace")):
            fault = "sanitizer report"
        final_shown = coins_now(trace)[0]
        final = float(stored(os.path.join(data, "settings.db")).get("Scores", 0))
        if not fault and final != final_shown:
            fault = "%g on disk after the restart, %g shown last" % (final, final_shown)
        if fault:
            return False, fault
        return True, "disk full at %g coins, %g shown while full, %g on disk after space returned, %g at the end; toast shown" % (
            at_full, held, on_disk, final)
    finally:
        subprocess.run(["umount", "-l", mnt])


def full_at_start_case(base):
    """The disk is already full when the game starts: the stored coins are shown, the toast says
    why nothing is saved, and play goes on."""
    mnt = mount_tmpfs(base, "512k")
    if not mnt:
        return "skipped", "skipped (no tmpfs can be mounted here)"
    try:
        data = os.path.join(mnt, "data")
        subprocess.run(GAME_CMD + ["--headless", "--frames", "1", "--data-dir", data, "--set-string", "Scores=42"],
                       env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        filler = Filler(os.path.join(mnt, "filler"))
        filler.start()
        filler.full.wait(30)
        trace = os.path.join(base, "s.jsonl")
        p = game(base, data, ["--seconds", "8", "--trace-every", "5"], trace)
        _, err = p.communicate(timeout=120)
        filler.stop.set()
        filler.join()
        records = read_trace(trace)
        coins = [r["coins"] for r in records if isinstance(r.get("coins"), (int, float))]
        toasts = {r["toast"] for r in records if r.get("toast")}
        if p.returncode != 0 or sanitizer_report(err.decode("utf-8", "replace")):
            return False, "exit %s: %s" % (p.returncode, err.decode()[-300:])
        if not coins or coins[0] != 42 or coins[-1] <= 42 or TOASTS[0] not in toasts:
            return False, "coins %s, toasts %s" % (coins[:1] + coins[-1:], toasts)
        return True, "42 stored coins shown on a full disk, %g at the end, the toast shown" % coins[-1]
    finally:
        subprocess.run(["umount", "-l", mnt])


def fsize_case(base):
    data = os.path.join(base, "data")
    trace = os.path.join(base, "f.jsonl")
    limit = 48 * 1024  # past the 32 KiB of the shared-memory index; a dozen commits fill the log
    sets = []
    for i in range(16):
        sets += ["--set-string", "Filler_%d=%s" % (i, "x" * 900)]

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
    # The trace lies outside the limit's reach only in size: it is written rarely.
    p = game(base, data, sets + ["--seconds", "12"], trace, preexec=limited)
    _, err = p.communicate(timeout=300)
    err = err.decode("utf-8", "replace")
    if p.returncode != 0:
        return False, "exit %s (%s): %s" % (p.returncode, "killed by SIGXFSZ" if p.returncode == -signal.SIGXFSZ else "",
                                            err[-300:])
    if sanitizer_report(err):
        return False, "sanitizer report"
    rows = stored(os.path.join(data, "settings.db"))
    missing = [i for i in range(16) if rows.get("Filler_%d" % i) != "x" * 900]
    shown = coins_now(trace)[0]
    if missing or float(rows.get("Scores", 0)) != shown:
        return False, "settings %s missing, %s on disk, %s shown" % (missing, rows.get("Scores"), shown)
    return True, "16 settings and %g coins kept under a %d KiB file-size limit" % (shown, limit // 1024)


def main():
    handled = total = 0
    cases = (("tmpfs", tmpfs_case), ("full at the start", full_at_start_case), ("file-size limit", fsize_case))
    with ThreadPoolExecutor(len(cases)) as pool:
        results = list(pool.map(lambda c: in_fresh_dir("disk", c), [c for _, c in cases]))
    for (name, _), (ok, text) in zip(cases, results):
        print("  %s: %s" % (name, text))
        if ok == "skipped":
            continue
        total += 1
        handled += bool(ok)
    print("disk: %d of %d handled" % (handled, total))
    return 0 if handled == total else 1


if __name__ == "__main__":
    sys.exit(main())
