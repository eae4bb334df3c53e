#!/usr/bin/env python3
"""Kills a run at every step, fails every step with injected errors, audits the
order of flushes and renames, and fills a real disk, checking after each that no
file or listing line was lost and that every listing is whole.

usage: crash.py AREACULL [--quick]
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board as B  # noqa: E402

MUTATING = ["openat", "write", "fsync", "fdatasync", "rename", "renameat", "renameat2",
            "link", "linkat", "unlink", "unlinkat", "utimensat", "ftruncate", "fchown", "fchmod"]
# Reading a directory changes nothing, so it is only failed, never killed at; so is
# opening one.
READING = ["getdents64"]
TRACED = MUTATING + READING + ["close"]
ERRNOS = ["EIO", "ENOSPC", "EACCES", "EXDEV"]
LINE = re.compile(r"^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")
FDPATH = re.compile(r"^(\d+)<([^>]*)>")
STRARG = re.compile(r'"((?:[^"\\]|\\.)*)"')


UNFINISHED = re.compile(r"^(\d+)\s+(\w+)\((.*) <unfinished \.\.\.>$")
RESUMED = re.compile(r"^(\d+)\s+<\.\.\. (\w+) resumed>(.*)$")


def calls(trace, threads=None):
    """The traced calls of every thread in the order they ended: (name, nth of that
    name in its thread, args, result), as strace counts them for an injection, which
    takes effect in each thread that reaches its nth. `threads`, where given,
    receives each call's thread, the first being the run's own. A call another
    thread interrupted is put together again."""
    seen = {}
    out = []
    pending = {}
    for line in trace:
        u = UNFINISHED.match(line)
        if u:
            pending[u.group(1)] = (u.group(2), u.group(3))
            continue
        r = RESUMED.match(line)
        if r and r.group(1) in pending:
            name, head = pending.pop(r.group(1))
            line = f"{r.group(1)} {name}({head}{r.group(3)}"
        m = LINE.match(line)
        if not m:
            continue
        tid, name, args, result = m.group(1), m.group(2), m.group(3), m.group(4)
        seen[tid, name] = seen.get((tid, name), 0) + 1
        out.append((name, seen[tid, name], args, result))
        if threads is not None:
            threads.append(tid)
    return out


def fdof(args):
    m = FDPATH.match(args)
    return m.group(2) if m else None


def isreport(clean, args):
    """Whether a call works on the report's temporary file, AREACULL.$$$ in the
    run's own directory."""
    path = fdof(args)
    if path is None or not path.endswith("AREACULL.$$$"):
        paths = resolved(clean, args)
        path = paths[0] if paths else ""
    return os.path.basename(path) == "AREACULL.$$$" and label(clean, path) == ""


# A path argument, with the directory it is relative to when it follows one
# (openat, unlinkat, renameat, linkat and utimensat name a directory first).
ATPATH = re.compile(r'(?:(?:\d+|AT_FDCWD)<([^>]*)>,\s*)?"((?:[^"\\]|\\.)*)"')


def resolved(clean, args):
    """The call's path arguments as absolute paths, each taken relative to the
    directory it follows, or to the run's own directory."""
    out = []
    for base, s in ATPATH.findall(args):
        if not os.path.isabs(s):
            s = os.path.join(base or clean["root"], s)
        out.append(os.path.normpath(s))
    return out


def strings(args):
    return STRARG.findall(args)


def label(clean, path):
    """The board directory a path is in ("A/", "DR/"), "" for the run's own
    directory, None outside the board."""
    root, dr = clean["root"], clean["dr"]
    if not os.path.isabs(path):
        path = os.path.join(root, path)
    path = os.path.normpath(path)
    if os.path.isabs(dr) and (path + "/").startswith(os.path.normpath(dr) + "/"):
        return "DR/"
    if not (path + "/").startswith(root + "/"):
        return None
    rest = os.path.relpath(path, root)
    return rest.split("/")[0] + "/" if "/" in rest else ""


def placedarea(clean, fdpath, args):
    """The area a call of a thread that puts a listing in place works in, or None."""
    paths = [fdpath] if fdpath else resolved(clean, args)[:1]
    where = label(clean, paths[0]) if paths else None
    return where if where in B.AREAS else None


def points(trace, clean, errors):
    """The calls to kill or fail: (name, nth, args, the area whose listing must stay,
    whether the call removes a spent temporary file)."""
    out = []
    area = None
    lastop = {}  # descriptor -> the last call made on it
    threads = []
    seq = calls(trace, threads)
    # An injection at the nth call of a name takes effect in every thread that makes
    # one: where more than one does, which fails first is a race, and no area's
    # listing can be named as the one that must stay; where any of them is not to be
    # failed (the loader's, say), the point is not tried.
    makers = {}
    for (name, nth, _, _), tid in zip(seq, threads):
        makers.setdefault((name, nth), set()).add(tid)
    skipped = set()
    main = threads[0] if threads else None
    for (name, nth, args, result), tid in zip(seq, threads):
        strs = strings(args)
        fdnum = args.split("<", 1)[0]
        previous = lastop.get(fdnum)
        lastop[fdnum] = name
        if name == "openat":
            lastop[result] = name
        # An area's listing is opened for reading and writing; deathrow's, opened
        # by the same pass for appending, is not the one its failures must leave.
        if (tid == main and name == "openat" and strs and strs[0].upper().endswith("FILES.BBS")
                and "O_NONBLOCK" in args and "O_APPEND" not in args):
            area = label(clean, resolved(clean, args)[0])
        # The report is written as AREACULL.$$$ in the run's own directory, then
        # renamed to its name: no listing is put in place there.
        if name == "openat" and strs and strs[0] == "AREACULL.$$$" and label(
                clean, resolved(clean, args)[0]) == "":
            area = None
        fdpath = fdof(args)
        inboard = fdpath is None or label(clean, fdpath) is not None or fdpath.startswith("pipe:")
        if ((name in READING and not errors)
                or (name == "openat" and not re.search(r"O_CREAT|O_TRUNC", args)
                    and not (errors and "O_DIRECTORY" in args))
                or (name == "close"
                    and (not errors or fdpath is None or label(clean, fdpath) is None))
                or (not inboard and not (name == "write" and args.startswith("1<")))):
            skipped.add((name, nth))
            continue
        hit = None
        touched = (fdpath or "") + " " + " ".join(strs)
        # Listings are put in place on threads of their own: such a call's area is
        # the one its paths are in.
        current = area if tid == main else placedarea(clean, fdpath, args)
        # A failed link of the backup falls back to a copy, so only the other steps
        # of putting a listing in place must leave the old one.
        # Removing a temporary file that has served is not a step of putting the
        # listing in place; a failure leaves it for the next run to reuse.
        cleanup = name.startswith("unlink") and any(s.endswith(B.TEMPS) for s in strs)
        if current is not None and not name.startswith("link") and not cleanup and (
                "AREACULL.$$$" in touched or "FILES.BAK" in touched.upper()
                or (name.startswith("rename") and touched.upper().endswith("FILES.BBS"))):
            if name not in ("write", "fsync", "close") or "AREACULL.$$$" in (fdpath or ""):
                # Closing the copy's source, only read from, may fail harmlessly.
                if name != "close" or previous in ("write", "fsync"):
                    hit = current
        if len(makers[name, nth]) > 1:
            hit = None
        out.append((name, nth, args, hit, cleanup))
    taken = set()
    tried = []
    for p in out:
        if (p[0], p[1]) not in skipped and (p[0], p[1]) not in taken:
            taken.add((p[0], p[1]))
            tried.append(p)
    return tried


KILLED = re.compile(r"killing file <([^>]*)> -done\.")


def settle(b, clean, strict=True):
    """A complete run after a broken one; its errors. After an injected failure the
    runs may decide differently, and the files they say they deleted count as
    deleted."""
    status, transcript = b.run(EXE)
    errs = [] if settled(status, transcript) else [f"completing run exited {status}"]
    if not strict:
        clean = dict(clean, killed=clean["killed"] | set(KILLED.findall(transcript)))
    errs += B.check_files(b, clean, complete=True)
    return errs


def same_as_clean(b, clean):
    return b.listings() == clean["listings"] and not B.check_files(b, clean, complete=True)


FAILURE = re.compile(r"error|cannot be opened|cannot be created|cannot be looked at|file not found|"
                     r"changed while the pass ran|deathrow already holds")
# A board the run cannot tell deathrow of is refused whole, nothing touched.
REFUSED = "NOTHING WAS CHANGED!!!"


def settled(status, transcript):
    """A run that reports no failure but the case twin deathrow refuses, with the status
    that refusal gives."""
    if FAILURE.search(transcript.replace(B.TWIN, "")):
        return False
    return status == (1 if B.TWIN in transcript else 0)


def wrongstatus(status, transcript):
    """The exit status is 1 exactly when the transcript reports a failure, and 3 when
    it refuses the board."""
    want = 3 if REFUSED in transcript else 1 if FAILURE.search(transcript) else 0
    return [] if status == want else [f"exited {status}, but {want} fits the transcript"]


def unnamed(transcript):
    """Error messages that do not name their file on their line. The report's are
    printed right after the line that names the report."""
    return [f"message names no file: {line!r}" for line in transcript.splitlines()
            if "error" in line and "<" not in line and not line.endswith("report file!")]


def trykill(clean, far, point):
    name, nth, args = point[:3]
    b = B.Board(far)
    try:
        before = b.listings()
        status, _ = b.run(EXE, ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name,
                                "-e", f"inject={name}:signal=KILL:when={nth}"])
        if status not in (-9, 137):
            return [f"run was not killed (exit {status})"]
        errs = B.check_listings(b, before, clean) + B.check_files(b, clean, complete=False)
        return errs + settle(b, clean)
    finally:
        b.remove()


def tryerror(clean, far, point, errno):
    name, nth, args, hit, cleanup = point
    b = B.Board(far)
    try:
        before = b.listings()
        status, transcript = b.run(
            EXE, ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name,
                  "-e", f"inject={name}:error={errno}:when={nth}"])
        errs = []
        clean = dict(clean, killed=clean["killed"] | set(KILLED.findall(transcript)))
        report = "REPORT.TXT" in args or isreport(clean, args)
        # A write of the twin's refusal to standard output that failed loses the line
        # that the status 1 stands for.
        lost = args.startswith("1<") and "deathrow already" in args
        if not (report and status == 3) and not lost:
            errs += wrongstatus(status, transcript)
        errs += B.check_files(b, clean, complete=False)
        errs += B.check_listings(b, before, clean, None if errno == "EXDEV" else hit, strict=False)
        errs += unnamed(transcript)
        # Failures that are ignored by design: a stamp that does not take, the
        # transcript, and a temporary file left for the next run.
        quiet = name == "utimensat" or args.startswith("1<") or cleanup
        said = FAILURE.search(transcript.replace(B.TWIN, "")) or REFUSED in transcript
        if not quiet and not said and not same_as_clean(b, clean):
            errs.append("the failure changed the outcome without a message")
        return errs + settle(b, clean, strict=False)
    finally:
        b.remove()


def audit(trace, clean):
    """Freshly written data is flushed before it is renamed into place, the
    directory is flushed after, and a file copied across file systems is removed at
    its source only after its copy is flushed in place."""
    errs = []
    seq = calls(trace)
    dirty, synced = {}, set()
    renames = unlinks = 0

    for i, (name, nth, args, result) in enumerate(seq):
        fd = fdof(args)
        if name == "write" and fd and result != "-1" and not args.startswith("1<"):
            dirty[fd] = True
        elif name == "fsync" and fd and result == "0":
            dirty[fd] = False
            synced.add(fd)
        elif name.startswith("rename") and result == "0":
            s = strings(args)
            src, dst = resolved(clean, args)[:2]
            if src in dirty:
                renames += 1
                if dirty[src] or src not in synced:
                    errs.append(f"{s[0]} renamed before it was flushed")
                later = [a for (n, _, a, r) in seq[i + 1:] if n == "fsync" and r == "0"]
                if not any(fdof(a) == os.path.dirname(dst) for a in later):
                    errs.append(f"directory of {s[1]} not flushed after the rename")
                dirty[dst] = dirty.pop(src)
                synced.add(dst)
        elif name in ("unlink", "unlinkat") and result == "0":
            p = resolved(clean, args)[0]
            where = label(clean, p)
            base = os.path.basename(p)
            if where in B.AREAS and base not in ("FILES.BAK",) and base not in B.TEMPS:
                unlinks += 1
                prior = [(n, a) for (n, _, a, r) in seq[:i] if r == "0"]
                moved = [k for k, (n, a) in enumerate(prior) if n.startswith("rename")
                         and resolved(clean, a)[-1].endswith("/" + base)
                         and resolved(clean, a)[0].endswith("AREACULL.MV$")]
                if not moved:
                    errs.append(f"{p} removed with no copy put in place")
                    continue
                k = moved[-1]
                copy = os.path.join(os.path.dirname(resolved(clean, prior[k][1])[0]),
                                    "AREACULL.MV$")
                if copy not in synced:
                    errs.append(f"{p} removed before its copy was flushed")
                if not any(n == "fsync" and fdof(a) == os.path.dirname(resolved(clean, prior[k][1])[1])
                           for (n, a) in prior[k:]):
                    errs.append(f"{p} removed before deathrow's directory was flushed")
    return errs, renames, unlinks


def fulldisk():
    """Deathrow on a tiny file system with no room left: moves into it fail, the
    run says so, and every file stays where it was."""
    b = B.Board(None)
    mnt = os.path.join(b.root, "DR")
    keep = os.path.join(b.root, "keep")
    try:
        os.rename(mnt, keep)
        os.mkdir(mnt)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mnt],
                           capture_output=True)
        if r.returncode != 0:
            return None, "cannot mount a small tmpfs here: " + r.stderr.decode().strip()
        try:
            for n in os.listdir(keep):
                shutil.copy2(os.path.join(keep, n), os.path.join(mnt, n))
            fd = os.open(os.path.join(mnt, "FILLER"), os.O_WRONLY | os.O_CREAT, 0o644)
            try:
                while os.write(fd, b"\0" * 512) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
            status, transcript = b.run(EXE)
            errs = wrongstatus(status, transcript)
            for rel in b.files:
                if not rel.startswith("DR/") and not B.places(b, rel):
                    errs.append(f"{rel} is lost")
            errs += unnamed(transcript)
            if not FAILURE.search(transcript.replace(B.TWIN, "")):
                errs.append("no error reported on a full disk")
            for d in B.AREAS:
                if b.listings()[d + "FILES.BBS"] is None:
                    errs.append(f"{d}FILES.BBS is missing")
            return errs, transcript
        finally:
            subprocess.run(["umount", "-l", mnt], capture_output=True)
    finally:
        b.remove()


def suite(far, quick):
    """The clean run, the audit, every kill and every injected fault; failures."""
    where = "another file system (" + far + ")" if far else "the same file system"
    print(f"deathrow on {where}{', every 7th point' if quick else ''}:")
    clean, trace = B.cleanrun(EXE, far, TRACED)
    failures = []
    if not settled(clean["status"], clean["transcript"]) or B.TWIN not in clean["transcript"]:
        print(clean["transcript"])
        return [("clean run", f"exited {clean['status']}")]
    # The clean run itself leaves everything in order.
    check = B.Board(far)
    check.run(EXE)
    failures += [("clean run", e) for e in B.check_files(check, clean, complete=True)]
    check.remove()

    errs, renames, unlinks = audit(trace, clean)
    failures += [("durability", e) for e in errs]
    print(f"  durability audit: {renames} renames of fresh data, {unlinks} cross-file-system "
          f"removals checked, {len(errs)} faults")

    kills = points(trace, clean, errors=False)
    faults = [(p, e) for p in points(trace, clean, errors=True) for e in ERRNOS
              if e != "EXDEV" or p[0].startswith(("rename", "link"))]
    if quick:
        kills, faults = kills[::7], faults[::7]
    workers = max(2, os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        done = list(pool.map(lambda p: (p, trykill(clean, far, p)), kills))
        killfail = 0
        for p, errs in done:
            if errs:
                killfail += 1
                failures += [(f"kill at {p[0]} #{p[1]} ({p[2][:60]})", e) for e in errs]
        print(f"  crash points tried: {len(kills)}, passed: {len(kills) - killfail}")
        done = list(pool.map(lambda pe: (pe, tryerror(clean, far, pe[0], pe[1])), faults))
        faultfail = 0
        for (p, e), errs in done:
            if errs:
                faultfail += 1
                failures += [(f"{e} at {p[0]} #{p[1]} ({p[2][:60]})", x) for x in errs]
        print(f"  injected faults tried: {len(faults)}, passed: {len(faults) - faultfail}")
    return failures


RESCUED = "D5.ZIP"  # a file of deathrow's, brought back into B/ by the rescue
RESCUE = ["--rescue", RESCUED, "B/"]


def listings_naming(b, name):
    """How many lines of B's and deathrow's listings name `name`, by listing."""
    counts = {}
    for d in ("B/", "DR/"):
        data = B.readbytes(os.path.join(b.dirpath(d), "FILES.BBS")) or b""
        counts[d] = sum(1 for line in data.split(b"\n")
                        if line.split(b" ", 1)[0].upper() == name.encode())
    return counts


def rescued_whole(b, after_run, transcript=""):
    """The rescued file is whole in exactly one place and listed there: under its
    name in B/ or deathrow, or (only before a run) in B/ as the copy its note names,
    with its date. After a run it is listed exactly once, or deleted by deathrow's
    pass, and no temporary file is left."""
    where = [d for d in ("B/", "DR/") if os.path.isfile(os.path.join(b.dirpath(d), RESCUED))]
    counts = listings_naming(b, RESCUED)
    paths = {d: os.path.join(b.dirpath(d), RESCUED) for d in where}
    note = B.readbytes(os.path.join(b.dirpath("B/"), "AREACULL.RS$"))
    copy = os.path.join(b.dirpath("B/"), "AREACULL.MV$")
    if not where and not after_run and note == RESCUED.encode() + b"\r\n" and os.path.isfile(copy):
        where, paths = ["B/"], {"B/": copy}
    if not where:
        if after_run and f"killing file <{RESCUED}> -done." in transcript:
            return []
        return [f"{RESCUED} is lost"]
    if len(where) > 1:
        return [f"{RESCUED} is in {where}"]
    # A run dates the rescued file as a new upload.
    data, mtime = b.files[b.dr + RESCUED]
    if B.readbytes(paths[where[0]]) != data or (
            not after_run and int(os.stat(paths[where[0]]).st_mtime) != mtime):
        return [f"{paths[where[0]]} is not the whole file with its date"]
    if counts[where[0]] < 1:
        return [f"{RESCUED} is in {where[0]} but not listed there: {counts}"]
    if after_run and sum(counts.values()) != 1:
        return [f"{RESCUED} is listed {counts} after the run"]
    if after_run:
        for d in ("B/", "DR/"):
            for t in B.TEMPS:
                if os.path.exists(os.path.join(b.dirpath(d), t)):
                    return [f"{d}{t} left behind"]
    return []


def tryrescue(far, point, inject):
    """A rescue killed (or failed) at `point`, then a completing run; the errors."""
    name, nth = point[:2]
    b = B.Board(far)
    try:
        b.run(EXE, ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name,
                    "-e", f"inject={name}:{inject}:when={nth}"], RESCUE)
        errs = rescued_whole(b, after_run=False)
        status, transcript = b.run(EXE)
        if FAILURE.search(transcript.replace(B.TWIN, "")):
            errs.append(f"the run after the rescue reports a failure (exit {status})")
        return errs + rescued_whole(b, after_run=True, transcript=transcript)
    finally:
        b.remove()


def rescueaudit(trace, clean):
    """Across file systems a rescue removes deathrow's original only after the area's
    listing holds its lines, its copy and the note naming it are flushed, and the
    area's directory is flushed; the copy is renamed into place only after that."""
    seq = calls(trace)
    root = clean["root"]
    area = os.path.join(root, "B")
    flushed = set()
    errs = []
    removed = False
    for name, _, args, result in seq:
        if name == "fsync" and result == "0":
            flushed.add(fdof(args))
        elif (name in ("unlink", "unlinkat") and result == "0"
              and resolved(clean, args)[0].endswith("/" + RESCUED)):
            removed = True
            for what in ("FILES.BBS", "AREACULL.MV$", "AREACULL.RS$", ""):
                if os.path.join(area, what).rstrip("/") not in flushed:
                    errs.append(f"{RESCUED} removed from deathrow before B/{what} was flushed")
        elif name.startswith("rename") and result == "0":
            s = strings(args)
            if s[0].endswith("AREACULL.MV$") and not removed:
                errs.append(f"the copy renamed to {s[1]} before deathrow's original was removed")
    if not removed:
        errs.append(f"{RESCUED} never removed from deathrow")
    return errs


def rescuesuite(far):
    """The rescue killed and failed at each of its mutating calls; failures."""
    b = B.Board(far)
    trace = os.path.join(b.root, "rescue.trace")
    try:
        status, transcript = b.run(EXE, ["strace", "-f", "-qq", "-y", "-o", trace,
                                         "-e", "trace=" + ",".join(TRACED)], RESCUE)
        with open(trace) as f:
            lines = f.readlines()
        clean = {"root": os.path.realpath(b.root), "dr": b.dr if os.path.isabs(b.dr) else "DR/"}
        failures = [] if status == 0 else [("rescue", f"exited {status}:\n{transcript}")]
        failures += [("rescue", e) for e in rescued_whole(b, after_run=False)]
        if far:
            errs = rescueaudit(lines, clean)
            failures += [("rescue's durability", e) for e in errs]
            print(f"  rescue's durability audit: {len(errs)} faults")
    finally:
        b.remove()
    kills = points(lines, clean, errors=False)
    faults = [(p, e) for p in points(lines, clean, errors=True) for e in ERRNOS
              if e != "EXDEV" or p[0].startswith(("rename", "link"))]
    with concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 2)) as pool:
        done = list(pool.map(lambda p: (p, tryrescue(far, p, "signal=KILL")), kills))
        done += list(pool.map(lambda pe: (pe[0], tryrescue(far, pe[0], "error=" + pe[1])), faults))
    bad = 0
    for p, errs in done:
        if errs:
            bad += 1
            failures += [(f"rescue stopped at {p[0]} #{p[1]} ({p[2][:60]})", e) for e in errs]
    where = "across file systems" if far else "on one file system"
    print(f"  rescue {where}: {len(kills)} kill points and {len(faults)} injected faults, "
          f"{len(done) - bad} passed")
    return failures


def main():
    global EXE
    EXE = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    if shutil.which("strace") is None:
        print("strace is not installed: crash and fault tests skipped")
        return 0
    far = B.farplace()
    failures = suite(far, quick)
    failures += rescuesuite(None)
    if far:
        failures += rescuesuite(far)
    if far:
        # Deathrow beside the areas takes the other paths: hard links, plain renames.
        failures += suite(None, True)
    errs, info = fulldisk()
    if errs is None:
        print("full disk: skipped,", info)
    else:
        print(f"full disk (64 KiB tmpfs as deathrow): {'passed' if not errs else 'FAILED'}")
        failures += [("full disk", e) for e in errs]
        if errs:
            print(info)

    for where, e in failures[:60]:
        print(f"FAIL {where}: {e}")
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("all crash, fault and durability checks passed")
    return 0


EXE = None
if __name__ == "__main__":
    sys.exit(main())
