"""A scripted board for the reliability tests, and checks of what a run left.

The board has three areas and deathrow. A is over its limit and lists two of its
files twice (once in another case), B has no limit and new uploads, C is over its
limit and has uploads, one of them listed in another case than it has on disk, and
its oldest file too, whose listed name deathrow holds as a file of its own: a case
twin that deathrow never takes in (TWIN). Deathrow
starts with old files and goes over its own limit once the areas' culls arrive. Every file has the same size and every age is
distinct, so which files a run moves or deletes depends on counts alone: a run
that completes an interrupted one never moves or deletes a file that an
uninterrupted run would have kept.
"""

import os
import shutil
import subprocess
import tempfile
import time

SIZE = 2048
DAY = 86400
TEMPS = ("AREACULL.$$$", "AREACULL.MV$", "AREACULL.BK$", "AREACULL.RS$")
MARKER = " --- AreaCull 1.2b by Quill Marrow -----------------------------------\r\n"
DRMARKER = " --- AreaCull 1.2b by Quill Marrow ---------------------- deathrow ---\r\n"
UPLOADS = " *** Today's Uploads ***\r\n"
AREAS = ("A/", "B/", "C/")
# C's oldest file is c7.zip, listed as C7.ZIP; deathrow holds a C7.ZIP of its own, so
# every run that culls it refuses the move with this line and ends with status 1.
def ondisk(label, name):
    """The name a listing or its backup has in the directory `label`: C's, made on a
    board kept where case counts, is in lower case."""
    return name.lower() if label == "C/" else name


TWIN = "   moving file <C7.ZIP> - deathrow already holds <C7.ZIP>!\n"


def _content(name):
    # Each file's bytes differ, so a swapped or truncated file is seen.
    stem = name.encode()
    return (stem + b":" + bytes(range(256))) * (SIZE // (len(stem) + 257) + 1)


def farplace():
    """A directory on another file system for deathrow, or None."""
    here = os.stat(tempfile.gettempdir()).st_dev
    for cand in ("/dev/shm",):
        try:
            if os.path.isdir(cand) and os.access(cand, os.W_OK) and os.stat(cand).st_dev != here:
                return cand
        except OSError:
            pass
    return None


class Board:
    """One board laid out in fresh directories; `root` is the run's directory."""

    def __init__(self, far=None):
        self.root = tempfile.mkdtemp(prefix="ac-board-")
        if far:
            self.drbase = tempfile.mkdtemp(prefix="ac-dr-", dir=far)
            self.dr = os.path.join(self.drbase, "DR") + "/"
        else:
            self.drbase = None
            self.dr = "DR/"
        self.files = {}  # path relative to root, or absolute in deathrow -> (bytes, mtime)
        self._lay()

    def path(self, p):
        return p if os.path.isabs(p) else os.path.join(self.root, p)

    def dirs(self):
        """The labels of the board's directories; deathrow's is "DR/"."""
        return list(AREAS) + ["DR/"]

    def dirpath(self, label):
        return self.path(self.dr if label == "DR/" else label)

    def _put(self, rel, days):
        data = _content(os.path.basename(rel))
        p = self.path(rel)
        with open(p, "wb") as f:
            f.write(data[:SIZE])
        t = int(time.time()) - days * DAY
        os.utime(p, (t, t))
        self.files[rel] = (data[:SIZE], t)

    def _lay(self):
        for d in AREAS:
            os.makedirs(self.path(d))
        os.makedirs(self.path(self.dr))
        with open(self.path("CONFIG.AC"), "wb") as f:
            f.write(
                (
                    "7\r\n[  ]\r\nNAME\r\n1\r\n99\r\nREPORT.TXT\r\n"
                    f"{self.dr} 20\r\nA/ 16\r\nB/ 0\r\nC/ 12\r\n"
                ).encode()
            )
        # Rules by name: A's oldest file kept whatever the limit, B's oldest of four gone.
        with open(self.path("RULES.AC"), "wb") as f:
            f.write(b"; the test board's rules\r\nA11.ZIP keep A/\r\nB?.ZIP newest 3 B/\r\n")
        head = " ==== Test board ====\r\n"
        # A: 12 files, 4 over the limit, and a line whose file is gone.
        lines = [head, MARKER, " old statistics line\r\n", " ---\r\n", "\r\n"]
        for i in range(12):
            name = f"A{i:02d}.ZIP"
            self._put("A/" + name, 100 + 10 * i)
            lines.append(f"{name:<12} [  ]area A file {i}\r\n")
        lines.append("GONE.ZIP     [ 3]no such file\r\n")
        lines.append("A03.ZIP      [ 9]the same file listed twice\r\n")
        lines.append("a05.zip      [ 9]the same file in another case\r\n")
        lines += ["\r\n", UPLOADS]
        self._write("A/FILES.BBS", lines)
        # B: no limit, counters, two uploads (stamped); its lines end in LF alone, as a
        # board kept on Linux has them, and stay so.
        lines = [head, MARKER]
        for i in range(4):
            name = f"B{i}.ZIP"
            self._put("B/" + name, 40 + 3 * i)
            lines.append(f"{name:<12} [ {i}]area B file {i}\r\n")
        lines += ["\r\n", UPLOADS]
        for i in range(2):
            name = f"BUP{i}.ZIP"
            self._put("B/" + name, 5 + i)
            lines.append(f"{name} uploaded to B\r\n")
        # A re-upload of a file listed above: its new line stands.
        lines.append("B1.ZIP [ 5]B1 uploaded again, its new line\r\n")
        self._write("B/FILES.BBS", [line.replace("\r\n", "\n") for line in lines])
        # C: without a marker yet (first run), two uploads, one listed in other case.
        lines = [" C area, never managed\r\n", MARKER]
        for i in range(8):
            name = f"C{i}.ZIP"
            self._put("C/" + (name.lower() if i == 7 else name), 105 + 10 * i)
            lines.append(f"{name} area C file {i}\r\n")
        lines.append(UPLOADS)
        self._put("C/CUP0.ZIP", 2)
        self._put("C/Cup1.zip", 3)
        lines.append("CUP0.ZIP new in C\r\nCUP1.ZIP new in C, other case on disk\r\n")
        self._write("C/" + ondisk("C/", "FILES.BBS"), lines)
        # Deathrow: 8 old files, one line without its file, under deathrow's marker
        # line, which its listing always has on top.
        lines = [DRMARKER]
        for i in range(8):
            name = f"D{i}.ZIP"
            self._put(self.dr + name, 300 + 10 * i)
            lines.append(f"{name:<12} [  ]waiting in deathrow {i}\r\n")
        lines.append("DGONE.ZIP    [  ]already gone\r\n")
        # A twin of C's c7.zip in another case, deathrow's own.
        self._put(self.dr + "C7.ZIP", 290)
        lines.append("C7.ZIP       [  ]deathrow's own\r\n")
        self._write(self.dr + "FILES.BBS", lines)

    def _write(self, rel, lines):
        with open(self.path(rel), "wb") as f:
            f.write("".join(lines).encode())

    def listings(self):
        """Each directory's FILES.BBS and FILES.BAK bytes (None when absent), read
        under the names they have on disk (C's are files.bbs and files.bak)."""
        out = {}
        for d in self.dirs():
            for n in ("FILES.BBS", "FILES.BAK"):
                out[d + n] = readbytes(os.path.join(self.dirpath(d), ondisk(d, n)))
        return out

    def run(self, exe, prefix=(), args=()):
        """Runs the program in the board; (exit status, transcript)."""
        p = subprocess.run(
            list(prefix) + [exe] + list(args),
            cwd=self.root,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL,
            timeout=120,
        )
        return p.returncode, p.stdout.decode("latin-1")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
        if self.drbase:
            shutil.rmtree(self.drbase, ignore_errors=True)


def readbytes(p):
    try:
        with open(p, "rb") as f:
            return f.read()
    except OSError:
        return None


def places(board, rel):
    """Where the file that began at `rel` is now: its area path and deathrow."""
    name = os.path.basename(rel)
    out = []
    for p in dict.fromkeys((rel, board.dr + name)):
        if os.path.isfile(board.path(p)) and not os.path.islink(board.path(p)):
            out.append(p)
    return out


def check_files(board, clean, complete):
    """Every file of the board before the run is whole in one of its places.

    `clean` holds what an uninterrupted run did: `killed` (names it deleted from
    deathrow) and `stamped` (names it dated as new uploads). With `complete`, each
    file must also be in exactly one place and listed there, and no temporary file
    may be left.
    """
    errors = []
    for rel, (data, mtime) in board.files.items():
        name = os.path.basename(rel)
        where = places(board, rel)
        if not where:
            if name not in clean["killed"]:
                errors.append(f"{rel} is lost")
            continue
        if complete and len(where) > 1:
            errors.append(f"{rel} is in {len(where)} places")
        for p in where:
            if readbytes(board.path(p)) != data:
                errors.append(f"{p} has other bytes")
            t = int(os.stat(board.path(p)).st_mtime)
            if t != mtime and name not in clean["stamped"]:
                errors.append(f"{p} has another date")
    if complete:
        for d in board.dirs():
            listing = readbytes(os.path.join(board.dirpath(d), ondisk(d, "FILES.BBS"))) or b""
            listed = set()
            for line in listing.replace(b"\r\n", b"\n").split(b"\n"):
                if line[:1] not in (b" ", b"\t", b""):
                    listed.add(line.split()[0].upper())
            for n in os.listdir(board.dirpath(d)):
                if n.upper() in ("FILES.BBS", "FILES.BAK") or n in TEMPS:
                    continue
                if n.encode().upper() not in listed:
                    errors.append(f"{d}{n} is not listed in {d}FILES.BBS")
        for d in [""] + board.dirs():
            for t in TEMPS:
                if os.path.lexists(os.path.join(board.dirpath(d) if d else board.root, t)):
                    errors.append(f"temporary file {d}{t} left")
    return errors


def check_listings(board, before, clean, hit=None, strict=True):
    """Every listing is one its directory had or one the program wrote whole.

    An ordinary area's FILES.BBS is its previous listing or the one the
    uninterrupted run wrote; deathrow's is its previous one with some of the lines
    the run appends, or the one the run wrote. FILES.BAK, where present, is an
    earlier listing. `hit` names an area whose listing must still be the old one.
    """
    errors = []
    now = board.listings()
    for d in board.dirs():
        bbs, bak = now[d + "FILES.BBS"], now[d + "FILES.BAK"]
        old, oldbak = before[d + "FILES.BBS"], before[d + "FILES.BAK"]
        new = clean["listings"][d + "FILES.BBS"]
        if bbs is None:
            errors.append(f"{d}FILES.BBS is missing")
            continue
        if not strict:
            # After a failure the run's decisions differ; a listing is still either
            # the old one or one the program wrote to its end.
            if d == "DR/":
                whole = bbs.startswith(old) or bbs.startswith(DRMARKER.encode())
            else:
                # In the listing's own line ends.
                eol = b"\n" if b"\r" not in old else b"\r\n"
                whole = bbs.endswith(eol + UPLOADS.encode().replace(b"\r\n", eol))
            if bbs != old and not (whole and bbs.endswith(eol if d != "DR/" else b"\r\n")):
                errors.append(f"{d}FILES.BBS is torn")
            continue
        if d == "DR/":
            grown = clean["listings"][d + "FILES.BAK"]
            partial = bbs.startswith(old) and grown.startswith(bbs) and bbs.endswith(b"\r\n")
            if bbs != new and not partial:
                errors.append(f"{d}FILES.BBS is torn")
            if bak is not None and bak not in (oldbak, grown):
                errors.append(f"{d}FILES.BAK is not an earlier listing")
        else:
            if bbs not in (old, new):
                errors.append(f"{d}FILES.BBS is torn")
            if bak is not None and bak not in (oldbak, old):
                errors.append(f"{d}FILES.BAK is not an earlier listing")
    # Deathrow's listing grows during the run; before its own pass it is the old one
    # with lines appended.
    kept = (lambda a, b: a is not None and a.startswith(b)) if hit == "DR/" else (
        lambda a, b: a == b)
    if hit and not kept(now[hit + "FILES.BBS"], before[hit + "FILES.BBS"]):
        errors.append(f"{hit}FILES.BBS was replaced after a failed write")
    return errors


def cleanrun(exe, far, trace_calls=None):
    """An uninterrupted run: what it did, and optionally its system call trace."""
    board = Board(far)
    before = board.listings()
    tracefile = None
    prefix = ()
    if trace_calls:
        fd, tracefile = tempfile.mkstemp(prefix="ac-trace-")
        os.close(fd)
        prefix = ("strace", "-f", "-y", "-qq", "-o", tracefile, "-e", "trace=" + ",".join(trace_calls))
    status, transcript = board.run(exe, prefix)
    killed = set()
    for rel in board.files:
        if not places(board, rel):
            killed.add(os.path.basename(rel))
    stamped = set()
    for rel, (_, mtime) in board.files.items():
        for p in places(board, rel):
            if int(os.stat(board.path(p)).st_mtime) != mtime:
                stamped.add(os.path.basename(rel))
    clean = {
        "status": status,
        "transcript": transcript,
        "killed": killed,
        "stamped": stamped,
        "listings": board.listings(),
        "before": before,
        "root": board.root,
        "dr": board.dr,
    }
    trace = None
    if tracefile:
        with open(tracefile, encoding="latin-1") as f:
            trace = f.read().splitlines()
        os.remove(tracefile)
    board.remove()
    return clean, trace
