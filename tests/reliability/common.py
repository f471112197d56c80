"""Shared helpers of the reliability suites: the game binary, fresh directories, runs, traces."""
import json
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAME = os.environ.get("QUAFFORA_BIN", os.path.join(ROOT, "build", "asan", "quaffora"))
# A cross-built game runs under its emulator: the emulator's command, its words joined with "|".
GAME_CMD = [w for w in os.environ.get("QUAFFORA_LAUNCHER", "").split("|") if w] + [GAME]
ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software",
           ASAN_OPTIONS="detect_leaks=1:abort_on_error=1", UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer")


def fresh_dir(tag):
    return tempfile.mkdtemp(prefix="quaffora-rel-%s-" % tag)


def in_fresh_dir(tag, case):
    """Runs case(folder) in a fresh folder of its own, removed afterwards; returns what case returns."""
    base = fresh_dir(tag)
    try:
        return case(base)
    finally:
        shutil.rmtree(base, ignore_errors=True)


def run_game(args, timeout=60, as_nobody=False, env=None):
    """Runs the game headless (env: variables added to the suites' own); returns (exit code or
    'timeout', stderr text)."""
    # A run without --seed is seeded from the clock; the suites' figures come from seed 1.
    cmd = GAME_CMD + ["--headless"] + ([] if "--seed" in args else ["--seed", "1"]) + args
    if as_nobody and os.geteuid() == 0:
        cmd = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + cmd
    try:
        p = subprocess.run(cmd, env=dict(ENV, **(env or {})), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        return p.returncode, p.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as e:
        return "timeout", (e.stderr or b"").decode("utf-8", "replace")


def read_trace(path):
    records = []
    try:
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line:
                    try:
                        records.append(json.loads(line))
                    except ValueError:
                        pass  # a line cut short by a kill
    except OSError:
        pass
    return records


def log_lines(records):
    return [l for r in records for l in r.get("log", [])]


def sanitizer_report(stderr):
    return any(m in stderr for m in SANITIZER_MARKS)


def earning_steps(cycles=200, cycle=6.0):
    """Scenario steps that drink the glass out upside down, wait empty (the glass pays 3 coins) and
    shake it full again, cycle after cycle."""
    steps = []
    for k in range(cycles):
        t = k * cycle
        steps += [{"at": t + 0.2, "accel": [0, 1, 0]}, {"at": t + 3.5, "accel": [0, -1, 0]}, {"at": t + 3.7, "shake": True}]
    return steps
