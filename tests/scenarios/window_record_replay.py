"""A session played in a real window (Xvfb, driven by X input events from xdotool) and recorded
with --record plays back headless to the same coins, scenes and sounds, record by record.

Usage: window_record_replay.py GAME_BINARY
Exits 77 (skipped) when Xvfb or xdotool is not installed.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

GAME = sys.argv[1]
# What the recording does not hold and the replay must be told again: no camera, and no ads, so
# that no interstitial takes the input of the game.
SAME = ["--camera", "none", "--ads", "fill=0"]
SANITIZERS = dict(ASAN_OPTIONS="detect_leaks=1:abort_on_error=1", UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")


def fail(why):
    print("FAIL:", why)
    sys.exit(1)


def start_xvfb(width, height):
    """Starts Xvfb on a free display; returns (process, ':N')."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (width, height),
                             "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def xdo(env, *args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True, stdout=subprocess.PIPE,
                          timeout=30).stdout.decode()


def read_trace(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def main():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps installs it)" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="quaffora-window-")
    rec, live, replay = (os.path.join(work, n) for n in ("session.json", "live.jsonl", "replay.jsonl"))
    # A screen shorter than the game's 960 pixels: the window must shrink to fit it.
    xvfb, display = start_xvfb(1280, 800)
    try:
        # The X and GL client libraries keep a few allocations for the life of the process, which
        # LeakSanitizer reports at exit; the headless replay below checks the game's own for leaks.
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", **SANITIZERS)
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
        env.pop("SDL_VIDEODRIVER", None)
        game = subprocess.Popen([GAME, "--data-dir", os.path.join(work, "live")] + SAME + ["--seconds", "12",
                                 "--record", rec, "--trace", live, "--trace-every", "20", "--verbose"],
                                env=env, stderr=subprocess.PIPE)
        wid = xdo(env, "search", "--sync", "--onlyvisible", "--name", "Quaffora").split()[0]
        geometry = xdo(env, "getwindowgeometry", "--shell", wid)
        g = dict(line.split("=") for line in geometry.split())
        w, h = int(g["WIDTH"]), int(g["HEIGHT"])
        if h > 0.85 * 800 + 1 or abs(w / h - 540 / 960) > 0.01:
            fail("the window is %dx%d on a 1280x800 screen" % (w, h))

        def click(fx, fy):
            xdo(env, "mousemove", "--window", wid, int(fx * w), int(fy * h))
            time.sleep(0.1)
            xdo(env, "click", 1)

        time.sleep(1.0)
        click(0.5, 0.53)                 # Play
        time.sleep(1.5)
        click(0.24, 0.32)                # the first drink
        time.sleep(1.5)
        xdo(env, "keydown", "Left")      # tip the glass until it pours out
        time.sleep(2.5)
        xdo(env, "keyup", "Left")
        xdo(env, "key", "space")         # shake: a refill
        time.sleep(0.8)
        xdo(env, "mousemove", "--window", wid, int(0.2 * w), int(0.7 * h))  # a swipe across the glass
        xdo(env, "mousedown", 1)
        for i in range(1, 6):
            xdo(env, "mousemove", "--window", wid, int((0.2 + 0.12 * i) * w), int((0.7 - 0.08 * i) * h))
        xdo(env, "mouseup", 1)
        time.sleep(0.5)
        xdo(env, "key", "Escape")        # the back key
        time.sleep(0.5)
        xdo(env, "key", "F11")           # full screen: the picture grows, and the replay with it
        _, err = game.communicate(timeout=120)
        err = err.decode(errors="replace")
        if game.returncode != 0:
            fail("the windowed game exited %d: %s" % (game.returncode, err[-2000:]))
        if "display: full screen on" not in err:
            fail("F11 did not switch to full screen: %s" % err[-2000:])
    finally:
        xvfb.terminate()
        xvfb.wait()

    played = subprocess.run([GAME, "--headless", "--data-dir", os.path.join(work, "replay")] + SAME +
                            ["--scenario", rec, "--trace", replay, "--trace-every", "20"],
                            env=dict(os.environ, **SANITIZERS), stderr=subprocess.PIPE, timeout=300)
    if played.returncode != 0:
        fail("the replay exited %d: %s" % (played.returncode, played.stderr.decode(errors="replace")[-2000:]))
    with open(rec) as f:
        views = [step["view"] for step in json.load(f) if "view" in step]
    if len(views) != 2 or views[1][1] != 800:
        fail("the recording should hold the window's picture and the full screen's, not %r" % views)
    a, b = read_trace(live), read_trace(replay)
    if len(a) != len(b) or len(a) < 2:
        fail("%d records live, %d replayed" % (len(a), len(b)))
    for x, y in zip(a, b):
        for key in ("label", "frame", "t", "seed", "scene", "coins", "scenes", "sounds", "itemIndex"):
            if x.get(key) != y.get(key):
                fail("record %s at frame %s: %s is %r live and %r replayed" % (x["label"], x["frame"], key,
                                                                                x.get(key), y.get(key)))
    scenes = [s for r in a for s in r["scenes"]]
    sounds = [s for r in a for s in r["sounds"]]
    # The session must have done something worth replaying: the clicks reached the menus and the
    # game, and the held key tipped the glass.
    if "Game" not in scenes or not sounds:
        fail("the session never reached the game or made no sound (scenes %r, sounds %r)" % (scenes, sounds))
    if not any(r.get("drink") and r["drink"]["rotationZ"] > 10 for r in a):
        fail("the held Left key never tipped the glass")
    print("ok: %d records, scenes %s, %d sounds, coins %s, the same on replay" % (len(a), scenes, len(sounds),
                                                                              a[-1]["coins"]))
    if not os.environ.get("KEEP"): shutil.rmtree(work, ignore_errors=True)
    else: print(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
