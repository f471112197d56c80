#!/usr/bin/env python3
"""Damaged settings stores: each variant is laid out in a fresh data directory, the game starts on
it headless, and must start (exit 0, no hang), log one clear settings line, keep a byte-identical
copy of what it moved aside, and show the coins of any database that can still be read.

Prints "damaged stores: N of M handled" and exits non-zero unless all are."""
import hashlib
import os
import random
import socket
import sqlite3
import stat
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import fresh_dir, log_lines, read_trace, run_game, sanitizer_report  # noqa: E402

SCHEMA = "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)"


def good_db(path, coins="42", extra_sql="", wal=True):
    db = sqlite3.connect(path)
    if wal:
        db.execute("PRAGMA journal_mode=WAL")
    db.execute(SCHEMA)
    db.execute("INSERT INTO entries VALUES('Scores', 0, ?, NULL)", (coins,))
    for i in range(200):
        db.execute("INSERT INTO entries VALUES(?, 1, NULL, ?)", ("ItemLock_%d" % i, i % 2))
    if extra_sql:
        db.executescript(extra_sql)
    db.commit()
    db.close()


def foreign_db(path, sql):
    db = sqlite3.connect(path)
    db.executescript(sql)
    db.commit()
    db.close()


def scribble(path, offset, length, byte=0xEE):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(bytes([byte]) * length)


def truncate(path, size):
    with open(path, "r+b") as f:
        f.truncate(size)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# Files and folders made here are the player's alone, as the game makes them: a wider mode would
# be narrowed with a line of its own, which is not what these variants are about.
os.umask(0o077)
rng = random.Random(14)
# name -> (lay out in d, path of settings.db; expected coins or None when nothing readable is left;
#          run the game without root's privileges)
VARIANTS = []


def variant(name, coins=None, nobody=False, quiet=False):
    """quiet: nothing is wrong with the database itself (SQLite rebuilds what lies beside it, or an
    empty file is simply a fresh store), so a settings line is not required."""
    def add(fn):
        VARIANTS.append((name, fn, coins, nobody, quiet))
        return fn
    return add


@variant("zero length", quiet=True)
def _(d, p): write(p, b"")


@variant("truncated inside the header")
def _(d, p): good_db(p); truncate(p, 60)


@variant("truncated to half")
def _(d, p): good_db(p); truncate(p, os.path.getsize(p) // 2)


@variant("random bytes")
def _(d, p): write(p, bytes(rng.getrandbits(8) for _ in range(8192)))


@variant("random bytes after a good header")
def _(d, p): write(p, b"SQLite format 3\0" + bytes(rng.getrandbits(8) for _ in range(8192)))


@variant("pages scribbled over")
def _(d, p): good_db(p); scribble(p, 4096, 4096)


@variant("foreign schema, no entries table")
def _(d, p): foreign_db(p, "CREATE TABLE users(name TEXT); INSERT INTO users VALUES('x');")


@variant("foreign schema in WAL mode")
def _(d, p): foreign_db(p, "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES(1);")


@variant("entries table of another layout")
def _(d, p): foreign_db(p, "CREATE TABLE entries(key TEXT, value TEXT); INSERT INTO entries VALUES('Scores','42');")


@variant("garbage -wal beside a good database", coins=42, quiet=True)
def _(d, p): good_db(p); write(p + "-wal", bytes(rng.getrandbits(8) for _ in range(4096)))


@variant("garbage -shm beside a good database", coins=42, quiet=True)
def _(d, p): good_db(p); write(p + "-shm", bytes(rng.getrandbits(8) for _ in range(32768)))


@variant("garbage -journal beside a good database", coins=42, quiet=True)
def _(d, p): good_db(p, wal=False); write(p + "-journal", bytes(rng.getrandbits(8) for _ in range(4096)))


@variant("rows of an unknown kind beside good ones", coins=42)
def _(d, p): good_db(p, extra_sql="INSERT INTO entries VALUES('odd', 7, 'x', 1);")


@variant("a FIFO")
def _(d, p): os.mkfifo(p, 0o600)


@variant("a directory")
def _(d, p): os.mkdir(p)


@variant("a socket")
def _(d, p):
    s = socket.socket(socket.AF_UNIX)
    s.bind(p)
    s.close()


@variant("a link to a FIFO")
def _(d, p): os.mkfifo(os.path.join(d, "elsewhere"), 0o600); os.symlink(os.path.join(d, "elsewhere"), p)


@variant("a link to nothing")
def _(d, p): os.symlink(os.path.join(d, "gone"), p)


@variant("good database in a read-only directory", coins=42, nobody=True)
def _(d, p): good_db(p); os.chmod(p, 0o644); os.chmod(d, 0o555)


@variant("read-only good database", coins=42, nobody=True)
def _(d, p): good_db(p); os.chmod(p, 0o444); os.chmod(d, 0o777)


@variant("a database nobody may read", nobody=True)
def _(d, p): good_db(p); os.chmod(p, 0o000); os.chmod(d, 0o777)


@variant("the data directory is a file")
def _(d, p): os.rmdir(d); write(d, b"not a directory")


def snapshot(d):
    out = {}
    if not os.path.isdir(d):
        return out
    for name in os.listdir(d):
        full = os.path.join(d, name)
        st = os.lstat(full)
        if stat.S_ISREG(st.st_mode) and (st.st_mode & 0o444):
            try:
                with open(full, "rb") as f:
                    out[name] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                pass
    return out


def check(v):
    name, make, coins, nobody, quiet = v
    base = fresh_dir("store")
    os.chmod(base, 0o777)
    d = os.path.join(base, "data")
    os.mkdir(d)
    p = os.path.join(d, "settings.db")
    make(d, p)
    before = snapshot(d)
    trace = os.path.join(base, "t.jsonl")
    rc, err = run_game(["--seconds", "0.3", "--data-dir", d, "--trace", trace], timeout=30, as_nobody=nobody)
    records = read_trace(trace)
    problems = []
    if rc != 0:
        problems.append("exit %s" % rc)
    if sanitizer_report(err):
        problems.append("sanitizer report")
    lines = [l for l in log_lines(records) if l.startswith("settings:")]
    if len(lines) > 1 or (len(lines) == 0 and not quiet):
        problems.append("%d settings lines: %s" % (len(lines), lines))
    after = snapshot(d) if os.path.isdir(d) else {}
    for aside, digest in after.items():
        if ".corrupt-" in aside:
            journal = next((j for j in ("-wal", "-shm", "-journal") if aside.endswith(j)), "")
            original = "settings.db" + journal
            if before.get(original) not in (None, digest):
                problems.append("%s differs from the %s it was made from" % (aside, original))
    if coins is not None:
        shown = records[-1].get("coins") if records else None
        if shown != coins:
            problems.append("shows %s coins, %s on disk" % (shown, coins))
    if os.path.isdir(d):
        os.chmod(d, 0o755)
    status = "ok" if not problems else "FAIL: " + "; ".join(problems)
    return "  %-45s %s%s" % (name, status, ("  | " + lines[0][:110]) if lines and not problems else ""), not problems


def main():
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(check, VARIANTS))
    for line, _ in results:
        print(line)
    handled = sum(ok for _, ok in results)
    print("damaged stores: %d of %d handled" % (handled, len(VARIANTS)))
    return 0 if handled == len(VARIANTS) else 1


if __name__ == "__main__":
    sys.exit(main())
