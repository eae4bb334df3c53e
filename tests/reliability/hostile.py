#!/usr/bin/env python3
"""Hostile names and listings of random bytes.

Names: a board whose listing names paths outside the area, links, a pipe and a
directory, all as new uploads to be stamped. The run is traced: no path outside
the board's own directories and files may be opened, stamped, moved or deleted,
and the pipe is never opened.

Listings: many boards whose listings are random and mutated bytes, run through
the given (sanitizer) build: every run exits 0, or 1 exactly when it reports a
failure, prints no sanitizer report, and loses no file.

usage: hostile.py AREACULL SANITIZED-AREACULL [ITERATIONS]
(the trace uses the first; the sanitizers' runtime does not run under a tracer)
"""

import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

MARKER = b" --- AreaCull 1.2b by Quill Marrow -----------------------------------\r\n"
UPLOADS = b" *** Today's Uploads ***\r\n"
CONFIG = b"3\r\n[  ]\r\nNAME\r\n1\r\n9\r\nREPORT.TXT\r\nDR/ 6\r\nA/ 8\r\n"
SYSTEM = ("/etc/ld.so", "/lib", "/usr/lib", "/etc/localtime", "/usr/share/zoneinfo")
FAILURE = re.compile(r"error|cannot be opened|cannot be created|cannot be looked at|file not found|"
                     r"changed while the pass ran|deathrow already holds")
SANITIZER = re.compile(r"runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehavior")
LINE = re.compile(r"^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")
STRARG = re.compile(r'"((?:[^"\\]|\\.)*)"')
# A call relative to an open directory, as strace -y shows its descriptor.
DIRFD = re.compile(r'^\d+<([^>]*)>,\s*"')


def run(exe, cwd, prefix=()):
    p = subprocess.run(list(prefix) + [exe], cwd=cwd, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=60)
    return p.returncode, p.stdout.decode("latin-1")


def age(path, days):
    t = int(time.time()) - days * 86400
    os.utime(path, (t, t), follow_symlinks=False)


def hostile_names(exe):
    """(failures, outcome lines for the README)."""
    if shutil.which("strace") is None:
        print("strace is not installed: hostile-name trace skipped")
        return [], []
    root = tempfile.mkdtemp(prefix="ac-hostile-")
    outside = tempfile.mkdtemp(prefix="ac-outside-")
    fails = []
    try:
        a = os.path.join(root, "A")
        os.makedirs(os.path.join(a, "a"))
        os.makedirs(os.path.join(root, "DR"))
        os.makedirs(os.path.join(a, "SUBDIR"))
        secret = os.path.join(outside, "SECRET")
        for p in (secret, os.path.join(root, "x"), os.path.join(a, "a", "b"),
                  os.path.join(a, "FRED.ZIP"), os.path.join(a, "fred.zip"),
                  os.path.join(a, "NL\nNAME"), os.path.join(a, "OK.ZIP")):
            with open(p, "wb") as f:
                f.write(b"data of " + os.path.basename(p).encode())
            age(p, 40)
        os.mkfifo(os.path.join(a, "FIFO"))
        os.symlink(secret, os.path.join(a, "LINKOUT"))
        os.symlink(outside, os.path.join(a, "LINKDIR"))
        names = ["../x", "..\\x", "/etc/x", "../../SECRET", "a/b", "NL", "Fred.Zip", "SUBDIR", "FIFO",
                 "LINKOUT", "LINKDIR", "OK.ZIP"]
        listing = MARKER + UPLOADS + b"".join(n.encode() + b" hostile\r\n" for n in names)
        with open(os.path.join(a, "FILES.BBS"), "wb") as f:
            f.write(listing)
        with open(os.path.join(root, "DR", "FILES.BBS"), "wb") as f:
            f.write(b"")
        with open(os.path.join(root, "CONFIG.AC"), "wb") as f:
            f.write(CONFIG.replace(b"A/ 8", b"A/ 0"))
        before = {p: (open(p, "rb").read(), os.stat(p).st_mtime)
                  for p in (secret, os.path.join(root, "x"), os.path.join(a, "a", "b"),
                            os.path.join(a, "fred.zip"), os.path.join(a, "NL\nNAME"))}
        trace = os.path.join(outside, "trace")
        status, transcript = run(exe, root, ["timeout", "30", "strace", "-f", "-qq", "-y", "-o",
                                             trace, "-e", "trace=%file,utimensat"])
        if status != 0:
            fails.append(f"hostile names: exited {status}")
        # A root run reads whether the kernel guards hard links, and nothing else outside.
        allowed = [os.path.join(root, d) for d in ("A", "DR")] + [
            os.path.join(root, n) for n in ("CONFIG.AC", "RULES.AC", "AREACULL.$$$", "REPORT.TXT")] + [
            "/proc/sys/fs/protected_hardlinks"]
        checked = 0
        for line in open(trace, encoding="latin-1").read().splitlines():
            m = LINE.match(line)
            if not m:
                continue
            call, args = m.group(2), m.group(3)
            if call in ("execve",):
                continue
            at = DIRFD.match(args)
            base = at.group(1) if at else root
            for s in STRARG.findall(args):
                s = s.encode("latin-1").decode("unicode_escape")
                p = reached(call, args, os.path.join(base, s))
                checked += 1
                # A root run looks at the directories above the board, without
                # following or opening them, to see who could redirect it.
                if (call in ("newfstatat", "lstat", "readlink") and "NOFOLLOW" in args + call
                        and (root + "/").startswith(p.rstrip("/") + "/")):
                    continue
                if p.startswith(SYSTEM) and call in ("openat", "open", "newfstatat", "access",
                                                     "stat", "readlink"):
                    if call.startswith("open") and "O_RDONLY" not in args:
                        fails.append(f"system file opened for writing: {line}")
                    continue
                inside = p == root or any(p == x or p.startswith(x + "/") for x in allowed)
                if not inside:
                    fails.append(f"path outside the board touched: {line}")
                if call.startswith("open") and os.path.basename(p) == "FIFO":
                    fails.append(f"the pipe was opened: {line}")
        for p, (data, mtime) in before.items():
            if not os.path.lexists(p) or open(p, "rb").read() != data:
                fails.append(f"{p} changed or gone")
            elif os.stat(p).st_mtime != mtime:
                fails.append(f"{p} was stamped")
        if os.stat(os.path.join(a, "FRED.ZIP")).st_mtime == before[os.path.join(a, "fred.zip")][1]:
            fails.append("FRED.ZIP, listed as Fred.Zip, was not stamped as an upload")
        for n in names:
            if n in ("Fred.Zip", "OK.ZIP"):
                continue
            if f"   missing <{n}> - line skipped\n" not in transcript:
                fails.append(f"{n!r} was not reported missing")
        for d in (root, a):
            if os.path.lexists(os.path.join(d, "AREACULL.$$$")):
                fails.append("temporary file left")
        print(f"hostile names: {len(names)} names, {checked} traced paths, "
              f"{sum('outside' in f or 'pipe' in f for f in fails)} outside the board or pipes "
              f"opened, {len(fails)} failures")
    finally:
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(outside, ignore_errors=True)
    return fails


def follows(call, args):
    """Whether a traced call follows a symbolic link at its path's last part."""
    if call in ("unlink", "unlinkat", "rename", "renameat", "renameat2", "readlink",
                "readlinkat", "lstat", "mkdir", "mkdirat", "rmdir", "symlink", "symlinkat"):
        return False
    if "NOFOLLOW" in args or ("O_CREAT" in args and "O_EXCL" in args):
        return False
    return True


def reached(call, args, path):
    """The file a traced call's path reaches, links on the way resolved as the call
    resolves them (as they stand after the run)."""
    path = os.path.normpath(path)
    if follows(call, args):
        return os.path.realpath(path)
    head, tail = os.path.split(path)
    return os.path.join(os.path.realpath(head), tail)


def mutated_listing(rng, names, deathrow=False):
    """A listing of real-looking lines with hostile bytes mixed in; deathrow's has
    no head and no uploads marker, and its marker line on top, as the program
    writes it."""
    pieces = [] if deathrow else [b" Sysop's head line\r\n"]
    if rng.random() < 0.8 or deathrow:
        pieces.append(MARKER)
        pieces.append(b" Below 3 files use 5/8Kb; avg. 2 days old; with 1 dnlds\r\n")
    for _ in range(rng.randint(0, 40)):
        name = rng.choice(names).encode()
        kind = rng.randint(0, 14)
        if deathrow and kind in (7, 8):
            kind = 14
        counter = rng.choice([b"[  ]", b"[ 3]", b"[-5]", b"[123456789012345678901234567890]",
                              b"[", b"[99", b"]", b"[ \x00]", b""])
        desc = bytes(rng.choice(b"abcdefghij klmnop") for _ in range(rng.randint(0, 90)))
        if kind == 0:
            line = bytes(rng.randint(0, 255) for _ in range(rng.randint(0, 200)))
        elif kind == 1:
            line = b"\t" + name + b" " + desc
        elif kind == 2:
            line = name + b" " + counter + desc + b"\x00" + desc
        elif kind == 3:
            line = name + b"\r" + desc  # a lone CR
        elif kind == 4:
            line = name + b" " + counter + desc * rng.randint(5, 60)  # very long
        elif kind == 5:
            line = name + b" \x1a" + desc  # Ctrl-Z mid-file
        elif kind == 6:
            line = b"\xff" * rng.randint(1, 20) + name
        elif kind == 7:
            line = UPLOADS.rstrip(b"\r\n")
        elif kind == 8:
            line = MARKER.rstrip(b"\r\n")
        elif kind == 9:
            line = b" " + name + b" indented"
        else:
            line = name + b" " + counter + desc
        pieces.append(line + rng.choice([b"\r\n", b"\n", b"\r\n", b""]))
    if not deathrow and rng.random() < 0.5:
        pieces.append(UPLOADS)
    return b"".join(pieces)


def fuzz_one(exe, number):
    rng = random.Random(number)
    root = tempfile.mkdtemp(prefix="ac-fuzz-")
    fails = []
    try:
        names = [f"F{i}.ZIP" for i in range(12)] + ["f1.zip", "LONGNAMEFILE.TXT", "X"]
        created = []
        for d in ("A", "B", "DR"):
            os.makedirs(os.path.join(root, d))
            for n in rng.sample(names, rng.randint(3, len(names))):
                p = os.path.join(root, d, n)
                with open(p, "wb") as f:
                    f.write(os.urandom(rng.randint(0, 9000)))
                age(p, rng.randint(-3, 4000))
                created.append((d, n))
            # Now and then deathrow's listing is an area's, which the run refuses.
            deathrow = d == "DR" and rng.random() < 0.9
            with open(os.path.join(root, d, "FILES.BBS"), "wb") as f:
                f.write(mutated_listing(rng, names, deathrow))
        config = (f"{rng.randint(-2, 9)}\r\n{rng.choice(['[  ]', '[ ]', '(   )', 'x'])}\r\n"
                  f"{rng.choice(['NAME', 'AGE', 'RAGE', 'nil'])}\r\n{rng.randint(0, 1)}\r\n"
                  f"{rng.randint(0, 12)}\r\nREPORT.TXT\r\nDR/ {rng.randint(0, 30)}\r\n"
                  f"A/ {rng.randint(0, 40)}\r\nB/ {rng.randint(0, 40)}\r\n")
        with open(os.path.join(root, "CONFIG.AC"), "wb") as f:
            f.write(config.encode())
        status, transcript = run(exe, root)
        refused = "NOTHING WAS CHANGED!!!" in transcript
        if status != (3 if refused else 1 if FAILURE.search(transcript) else 0):
            fails.append(f"number {number}: exited {status}")
        if SANITIZER.search(transcript):
            fails.append(f"number {number}: sanitizer report:\n{transcript[-3000:]}")
        killed = {k.upper() for k in re.findall(r"killing file <([^>]*)> -done\.", transcript)}
        for d, n in created:
            here = os.path.join(root, d, n)
            there = os.path.join(root, "DR", n)
            if not os.path.exists(here) and not os.path.exists(there) and n.upper() not in killed:
                fails.append(f"number {number}: {d}/{n} lost")
        for d in ("A", "B", "DR"):
            if not os.path.exists(os.path.join(root, d, "FILES.BBS")):
                fails.append(f"number {number}: {d}/FILES.BBS missing")
        counts = (transcript.count("moving file <"), len(killed),
                  transcript.count("line skipped"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return fails, counts


def main():
    exe = os.path.abspath(sys.argv[1])
    fails = hostile_names(exe)
    exe = os.path.abspath(sys.argv[2])
    iterations = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    base = int(os.environ.get("AREACULL_FUZZ_FIRST", "1"))
    with concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 2)) as pool:
        results = list(pool.map(lambda s: fuzz_one(exe, s), range(base, base + iterations)))
    bad = [f for r, _ in results for f in r]
    moves, kills, skipped = (sum(c[i] for _, c in results) for i in range(3))
    print(f"whole-run fuzzing: {iterations} boards (numbers {base}-{base + iterations - 1}), "
          f"{moves} moves, {kills} deletions, {skipped} lines skipped, "
          f"{sum(1 for r, _ in results if r)} failed")
    fails += bad
    for f in fails[:40]:
        print("FAIL", f)
    if fails:
        return 1
    print("all hostile-input checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
