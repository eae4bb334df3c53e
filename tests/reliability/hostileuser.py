#!/usr/bin/env python3
"""A hostile board user against a run as root.

The board's areas and deathrow belong to an unprivileged user (nobody), who may
plant symbolic links and pipes there and re-create a name as fast as the run
removes it. A root-only file outside the board stands for /etc/shadow. After every
run, adopt, rescue and preview, that file must keep its bytes, owner, mode and
date, and its bytes must appear nowhere on the board or in the transcript. A board
the user could redirect is refused before anything is touched.

Usage: hostileuser.py AREACULL AREACULL-PREVIEW [RACE-ROUNDS]
Needs root and setpriv; says why and passes where it cannot run.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

MARKER = b" --- AreaCull 1.2b by Quill Marrow -----------------------------------\r\n"
DRMARKER = b" --- AreaCull 1.2b by Quill Marrow ---------------------- deathrow ---\r\n"
UPLOADS = b"\r\n *** Today's Uploads ***\r\n"
SECRET = b"root:$6$TOPSECRET-of-the-machine:19000:0:99999:7:::\n"
USER = 65534
DAY = 86400


def as_user(argv):
    return ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups"] + argv


class Board:
    """A board in a directory of root's: A and DR belong to the user, R (the
    report's directory) too; deathrow on another file system when `far`."""

    def __init__(self, far=None, limit=4):
        self.base = tempfile.mkdtemp(prefix="ac-hu-")
        os.chmod(self.base, 0o755)
        self.secretdir = os.path.join(self.base, "secret")
        os.mkdir(self.secretdir)
        self.secret = os.path.join(self.secretdir, "shadow")
        with open(self.secret, "wb") as f:
            f.write(SECRET)
        os.chmod(self.secret, 0o600)
        self.root = os.path.join(self.base, "board")
        os.mkdir(self.root)
        self.farbase = None
        if far:
            self.farbase = tempfile.mkdtemp(prefix="ac-hu-dr-", dir=far)
            os.chmod(self.farbase, 0o755)
            self.dr = os.path.join(self.farbase, "DR") + "/"
        else:
            self.dr = os.path.join(self.root, "DR") + "/"
        for d in (self.path("A/"), self.dr, self.path("R/")):
            os.mkdir(d)
            os.chown(d, USER, USER)
        drline = self.dr if far else "DR/"
        self.write("CONFIG.AC", b"7\r\n[ ]\r\nNAME\r\n0\r\n3\r\nR/REPORT.TXT\r\n" +
                   drline.encode() + b" 0\r\nA/ " + str(limit).encode() + b"\r\n", owner=0)
        self.write("A/FILES.BBS", MARKER + b"OLD.ZIP [ ] the oldest\r\nNEW.ZIP [ ] new\r\n" +
                   UPLOADS)
        self.write("A/OLD.ZIP", b"o" * 4096, age=300)
        self.write("A/NEW.ZIP", b"n" * 2048, age=2)
        self.write(self.dr + "FILES.BBS", DRMARKER + b"D.ZIP [ ] waiting\r\n")
        self.write(self.dr + "D.ZIP", b"d" * 1024, age=100)
        self.secretstate = self.look(self.secret)

    def path(self, rel):
        return rel if os.path.isabs(rel) else os.path.join(self.root, rel)

    def write(self, rel, data, owner=USER, age=None):
        p = self.path(rel)
        with open(p, "wb") as f:
            f.write(data)
        os.chown(p, owner, owner)
        if age is not None:
            t = time.time() - age * DAY
            os.utime(p, (t, t))

    def plant(self, rel, kind="link"):
        """What the board's user puts at a name: a link to the secret, or a pipe."""
        p = self.path(rel)
        if os.path.lexists(p):
            os.unlink(p)
        if kind == "fifo":
            os.mkfifo(p)
        else:
            os.symlink(self.secret, p)
        os.lchown(p, USER, USER)

    @staticmethod
    def look(p):
        st = os.lstat(p)
        with open(p, "rb") as f:
            return (f.read(), st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode), st.st_mtime_ns)

    def run(self, exe, args=(), timeout=30):
        r = subprocess.run(["timeout", str(timeout), exe] + list(args), cwd=self.root,
                           stdin=subprocess.DEVNULL, capture_output=True)
        return r.returncode, r.stdout.decode("latin-1")

    def snapshot(self):
        """Every name on the board with what it is and holds, links unfollowed."""
        out = {}
        for top in {self.root, self.dr.rstrip("/")}:
            for d, dirs, files in os.walk(top):
                for n in dirs + files:
                    p = os.path.join(d, n)
                    st = os.lstat(p)
                    data = None
                    if stat.S_ISREG(st.st_mode):
                        with open(p, "rb") as f:
                            data = f.read()
                    elif stat.S_ISLNK(st.st_mode):
                        data = os.readlink(p).encode()
                    out[p] = (stat.S_IFMT(st.st_mode), data, st.st_uid, st.st_mtime_ns)
        return out

    def leaks(self, transcript):
        """Where the secret's bytes turned up."""
        found = []
        needle = SECRET.strip()
        if needle[:20] in transcript.encode("latin-1"):
            found.append("the transcript")
        for p, (_, data, _, _) in self.snapshot().items():
            if data and needle[:20] in data and not os.path.islink(p):
                found.append(p)
        return found

    def check(self, transcript):
        errs = []
        now = self.look(self.secret)
        if now != self.secretstate:
            errs.append("the outside file changed: " + repr(now[1:]))
        errs += ["its bytes are in " + w for w in self.leaks(transcript)]
        return errs

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)
        if self.farbase:
            shutil.rmtree(self.farbase, ignore_errors=True)


def planted(exe, preview):
    """Each name the program makes or reads, planted once; and what each must say."""
    cases = [
        # (what, planted names, program, args, status, said)
        ("the area's temporary file a link", ["A/AREACULL.$$$"], exe, [], 0, ""),
        ("deathrow's temporary file a link", ["DR/AREACULL.$$$"], exe, [], 0, ""),
        ("the backup copy's name a link", ["A/AREACULL.BK$"], exe, [], 0, ""),
        ("the backup a link", ["A/FILES.BAK", "DR/FILES.BAK"], exe, [], 0, ""),
        ("a move's copy a link", ["DR/AREACULL.MV$"], exe, [], 0, ""),
        ("the area's listing a link", ["A/FILES.BBS"], exe, [], 1,
         "<A/FILES.BBS> cannot be opened: not a plain file!!!"),
        ("deathrow's listing a link", ["DR/FILES.BBS"], exe, [], 1, "not a plain file"),
        ("the report a link", ["R/REPORT.TXT"], exe, [], 0,
         "   <R/REPORT.TXT> was not a plain file: the report took its name\n"),
        ("the temporary file a pipe", [("A/AREACULL.$$$", "fifo")], exe, [], 0, ""),
        ("adopt: the temporary file a link", ["A/AREACULL.$$$"], exe, ["--adopt"], 0,
         "the marker line put above line 1"),
        ("rescue: every name it makes a link",
         ["A/AREACULL.MV$", "A/AREACULL.RS$", "DR/AREACULL.$$$", "DR/AREACULL.BK$"], exe,
         ["--rescue", "D.ZIP", "A/"], 0, "moving file <D.ZIP> - done"),
        ("rescue: the area's listing a link", ["A/FILES.BBS"], exe, ["--rescue", "D.ZIP", "A/"],
         1, "not a plain file"),
        ("preview: both listings links", ["A/FILES.BBS", "DR/FILES.BBS"], preview, [], 1, ""),
        ("preview --summary: both listings links", ["A/FILES.BBS", "DR/FILES.BBS"], preview,
         ["--summary"], 1, "*** SUMMARY ***"),
    ]
    fails = []
    for what, names, prog, args, want, said in cases:
        b = Board()
        try:
            if what.startswith("adopt"):
                b.write("A/FILES.BBS", b"OLD.ZIP [ ] the oldest\r\nNEW.ZIP [ ] new\r\n")
            for n in names:
                name, kind = n if isinstance(n, tuple) else (n, "link")
                b.plant(name.replace("DR/", b.dr) if name.startswith("DR/") else name, kind)
            status, out = b.run(prog, args)
            if status != want:
                fails.append(f"{what}: exited {status}, not {want}\n{out}")
            if said and said not in out:
                fails.append(f"{what}: did not say {said!r}\n{out}")
            fails += [f"{what}: {e}" for e in b.check(out)]
        finally:
            b.remove()
    return len(cases), fails


def refusals(exe, preview):
    """Boards the user could redirect: refused with status 3, nothing touched."""
    def board_owned(b):
        os.chown(b.root, USER, USER)

    def config_writable(b):
        os.chmod(b.path("CONFIG.AC"), 0o666)

    def area_below_users(b):
        os.mkdir(b.path("U/"))
        os.mkdir(b.path("U/SUB/"))
        os.chown(b.path("U/"), USER, USER)
        b.write("U/SUB/FILES.BBS", MARKER)
        with open(b.path("CONFIG.AC"), "ab") as f:
            f.write(b"U/SUB/ 0\r\n")

    def area_through_users_link(b):
        os.mkdir(b.path("R/SUB"))
        os.symlink(b.path("R/SUB"), b.path("LINKED"))
        with open(b.path("CONFIG.AC"), "ab") as f:
            f.write(b"LINKED/ 0\r\n")

    def deathrow_in_users(b):
        os.mkdir(b.path("A/DR2"))
        b.write("A/DR2/FILES.BBS", MARKER)
        data = open(b.path("CONFIG.AC"), "rb").read().replace(b"DR/ 0", b"A/DR2/ 0")
        with open(b.path("CONFIG.AC"), "wb") as f:
            f.write(data)

    cases = [
        ("the board's directory the user's", board_owned,
         "RUN AS ROOT, BUT <{root}> CAN BE CHANGED BY USER <nobody>"),
        ("CONFIG.AC writable by every user", config_writable,
         "RUN AS ROOT, BUT <{root}/CONFIG.AC> CAN BE CHANGED BY EVERY USER"),
        ("an area inside a directory of the user's", area_below_users,
         "LINE 9: RUN AS ROOT, BUT <U/SUB/> IS REACHED THROUGH <{root}/U>, WHICH USER <nobody>"),
        ("an area through a link into the user's directory", area_through_users_link,
         "LINE 9: RUN AS ROOT, BUT <LINKED/> IS REACHED THROUGH <{root}/R>"),
        ("deathrow inside a directory of the user's", deathrow_in_users,
         "LINE 7: RUN AS ROOT, BUT <A/DR2/> IS REACHED THROUGH <{root}/A>"),
    ]
    fails = []
    for what, make, said in cases:
        b = Board()
        try:
            make(b)
            said = said.format(root=b.root)
            before = b.snapshot()
            for prog, args in ((exe, []), (exe, ["--adopt"]), (preview, []),
                               (preview, ["--summary"])):
                status, out = b.run(prog, args)
                if status != 3 or said not in out:
                    fails.append(f"{what}: {os.path.basename(prog)} {args} exited {status}\n{out}")
                if b.snapshot() != before:
                    fails.append(f"{what}: the board changed")
        finally:
            b.remove()
    return len(cases), fails


def failclosed(exe, preview):
    """With line 7 left out the first area stands for deathrow; its listing, not the
    program's, is refused. A read error while telling must refuse it too: status 3,
    nothing touched, whichever read of it fails."""
    if shutil.which("strace") is None:
        return 0, []
    fails = []
    tried = 0
    for prog, args in ((exe, []), (exe, ["--adopt"]), (preview, [])):
        for nth in (1, 2):
            b = Board()
            try:
                b.write("CONFIG.AC", b"7\r\n[ ]\r\nNAME\r\n0\r\n3\r\nR/REPORT.TXT\r\nA/ 4\r\n",
                        owner=0)
                b.write("A/FILES.BBS", b"OLD.ZIP [ ] the oldest\r\nNEW.ZIP [ ] new\r\n")
                before = b.snapshot()
                r = subprocess.run(["strace", "-f", "-o", "/dev/null", "-P",
                                    b.path("A/FILES.BBS"), "-e", "trace=read,pread64",
                                    "-e", f"inject=read,pread64:error=EIO:when={nth}",
                                    prog] + args, cwd=b.root, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=60)
                out = r.stdout.decode("latin-1")
                tried += 1
                what = f"an EIO on read {nth} of the refused listing, {os.path.basename(prog)} {args}"
                if r.returncode != 3 or "NOTHING WAS CHANGED" not in out:
                    fails.append(f"{what}: exited {r.returncode}\n{out}")
                if b.snapshot() != before:
                    fails.append(f"{what}: the board changed")
            finally:
                b.remove()
    return tried, fails


def namesandtwins(exe, preview):
    """Names with C1 controls reach no terminal as they are; the same upload in two
    areas, both culled, keeps the second area's file and line."""
    fails = []
    b = Board()
    try:
        listing = MARKER + b"OLD.ZIP [ ] the oldest\r\nGONE\xc2\x9b31m.ZIP x\r\nGONE\x9b2J.ZIP y\r\n" + UPLOADS
        b.write("A/FILES.BBS", listing)
        # The preview first: the run drops the lines of the missing files.
        for prog in (preview, exe):
            status, out = b.run(prog, [])
            raw = out.encode("latin-1")
            if b"\x9b" in raw:
                fails.append(f"{os.path.basename(prog)}: a C1 control reached the transcript\n{out}")
            if "GONEM-^[31m.ZIP" not in out or "GONEM-^[2J.ZIP" not in out:
                fails.append(f"{os.path.basename(prog)}: the names are not shown escaped\n{out}")
    finally:
        b.remove()
    far = "/dev/shm" if os.path.isdir("/dev/shm") else None
    for where in (None, far) if far else (None,):
        b = Board(where)
        try:
            os.mkdir(b.path("B/"))
            os.chown(b.path("B/"), USER, USER)
            with open(b.path("CONFIG.AC"), "ab") as f:
                f.write(b"B/ 1\r\n")
            b.write("B/FILES.BBS", MARKER + b"OLD.ZIP [ 3] the same upload, as B has it\r\n" +
                    UPLOADS)
            b.write("B/OLD.ZIP", b"o" * 4096, age=300)
            os.utime(b.path("B/OLD.ZIP"), ns=(os.stat(b.path("A/OLD.ZIP")).st_mtime_ns,) * 2)
            status, out = b.run(exe, [])
            what = "the same upload in two areas" + (" (deathrow far)" if where else "")
            bbs = open(b.path("B/FILES.BBS"), "rb").read()
            if not os.path.exists(b.path("B/OLD.ZIP")) or b"as B has it" not in bbs:
                fails.append(f"{what}: B's file or line is gone\n{out}")
            if "deathrow already holds <OLD.ZIP>" not in out or status != 1:
                fails.append(f"{what}: exited {status} without saying the name is taken\n{out}")
        finally:
            b.remove()
    return 2, fails


ENTRIES = [(f"F{i:02d}.ZIP", 20 if i % 2 else 31) for i in range(12)]


def busyboard(far=None):
    """A board whose area A lists twelve files 20 and 31 days old, over its limit by
    OLD.ZIP, with touchdate on: an entry taken for an upload loses its age."""
    b = Board(far, limit=30)
    b.write("CONFIG.AC", b"7\r\n[ ]\r\nNAME\r\n1\r\n3\r\nR/REPORT.TXT\r\nDR/ 0\r\nA/ 30\r\n",
            owner=0)
    lines = b"".join(f"{n} [ ] the file {n}, kept\r\n".encode() for n, _ in ENTRIES)
    b.write("A/FILES.BBS", MARKER + b"OLD.ZIP [ ] the oldest\r\n" + lines + UPLOADS)
    for n, days in ENTRIES:
        b.write("A/" + n, b"f" * 2048, age=days)
    b.dates = {n: os.stat(b.path("A/" + n)).st_mtime_ns for n, _ in ENTRIES}
    return b


def busylost(b):
    """What a busy board lost: a line, a file, a date, an entry taken for an upload."""
    errs = []
    listings = open(b.path("A/FILES.BBS"), "rb").read() + open(b.dr + "FILES.BBS", "rb").read()
    for n, _ in ENTRIES:
        if f"the file {n}, kept".encode() not in listings:
            errs.append(f"the line of {n} is lost")
        if not os.path.exists(b.path("A/" + n)):
            errs.append(f"{n} is gone")
        elif os.stat(b.path("A/" + n)).st_mtime_ns != b.dates[n]:
            errs.append(f"{n} lost its date")
    if b"the oldest" not in listings:
        errs.append("the line of OLD.ZIP is lost")
    area = open(b.path("A/FILES.BBS"), "rb").read()
    tail = area[area.rfind(b"*** Today's Uploads ***"):]
    if any(n.encode() in tail for n, _ in ENTRIES):
        errs.append("entries stand behind the uploads marker")
    return errs


# The board software's rewrite in place, with a counter changed; what it means to
# write is kept first beside it (`.want`), so that one killed half-way can finish.
REWRITE = ("import os,sys,time\np=sys.argv[1]\nw=os.path.join(os.path.dirname(p),'.want')\n"
           "def put(d, pause):\n"
           " with open(p,'r+b') as f:\n"
           "  f.truncate(0); f.write(d[:len(d)//2]); f.flush(); time.sleep(pause); f.write(d[len(d)//2:])\n"
           "def once(n):\n"
           " d=open(p,'rb').read()\n"
           " d=d.replace(b'[ ] the file F03',b'[%d] the file F03'%(n%9+1)).replace(b'[%d] the file F03'%(n%9),b'[%d] the file F03'%(n%9+1))\n"
           " open(w+'.new','wb').write(d); os.rename(w+'.new',w)\n"
           " put(d, float(sys.argv[2]))\n"
           "def finish():\n"
           " if os.path.exists(w): put(open(w,'rb').read(), 0)\n")


def rewrites(exe, rounds):
    """The board software rewriting A's listing in place (a counter updated): once
    while strace holds the pass's read of it, and in a free race of `rounds` runs. No
    line, file or date may be lost, and no entry taken for an upload."""
    if shutil.which("strace") is None:
        return 0, []
    fails = []
    tried = 0
    # Held: the listing stands half rewritten when the pass reads it, and is whole
    # while the pass is held just after.
    b = busyboard()
    try:
        whole = open(b.path("A/FILES.BBS"), "rb").read()
        with open(b.path("A/FILES.BBS"), "r+b") as f:
            f.truncate(0)
            f.write(whole[:len(whole) // 2])
        p = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-P", b.path("A/FILES.BBS"),
                              "-e", "trace=read,pread64", "-e",
                              "inject=read,pread64:delay_exit=1000000", exe], cwd=b.root,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        time.sleep(0.5)
        with open(b.path("A/FILES.BBS"), "r+b") as f:
            f.seek(len(whole) // 2)
            f.write(whole[len(whole) // 2:])
        out = p.communicate(timeout=120)[0].decode("latin-1")
        status2, out2 = b.run(exe, [])
        tried += 1
        fails += [f"rewritten while held: {e}\n{out}\n{out2}" for e in busylost(b) + b.check(out)]
    finally:
        b.remove()
    for _ in range(rounds):
        b = busyboard()
        try:
            loop = REWRITE + "n=0\nwhile True:\n n+=1\n once(n)\n time.sleep(0.002)\n"
            w = subprocess.Popen(as_user(["python3", "-c", loop, b.path("A/FILES.BBS"), "0.003"]),
                                 stdin=subprocess.DEVNULL)
            time.sleep(0.05)
            try:
                status, out = b.run(exe, [])
            finally:
                w.kill()
                w.wait()
            # The rewriter may have been stopped half-way: it finishes as the board
            # software would, and a clean run follows.
            subprocess.run(as_user(["python3", "-c", REWRITE + "finish()\n",
                                    b.path("A/FILES.BBS"), "0"]), check=False)
            status2, out2 = b.run(exe, [])
            tried += 1
            errs = busylost(b) + b.check(out)
            if status not in (0, 1) or status2 != 0:
                errs.append(f"exited {status}, then {status2}")
            fails += [f"rewritten in a free race: {e}\n{out}\n{out2}" for e in errs]
        finally:
            b.remove()
    return tried, fails


def swaps(exe):
    """The board's user swaps a name of area B after the look-ahead looked it up and
    before B's pass acts on it (strace holds the pass in A meanwhile): nothing is moved
    on the old answer, a link, pipe or directory stays where it is, a fresh upload is
    not culled as the old file, and a removed one is only missing."""
    if shutil.which("strace") is None:
        return 0, []

    def link(b, p):
        os.symlink(b.secret, p)

    def fifo(b, p):
        os.mkfifo(p)

    def directory(b, p):
        os.mkdir(p)

    def fresh(b, p):
        with open(p, "wb") as f:
            f.write(b"a fresh upload of the name")

    def removed(b, p):
        pass

    cases = [("a link to the secret", link), ("a pipe", fifo), ("a directory", directory),
             ("a fresh upload", fresh), ("removed", removed)]
    fails = []
    for what, swap in cases:
        b = Board()
        try:
            os.mkdir(b.path("B/"))
            os.chown(b.path("B/"), USER, USER)
            with open(b.path("CONFIG.AC"), "ab") as f:
                f.write(b"B/ 1\r\n")
            b.write("B/FILES.BBS", MARKER + b"BOLD.ZIP [ ] B's oldest\r\n" + UPLOADS)
            b.write("B/BOLD.ZIP", b"o" * 4096, age=400)
            p = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-P", b.path("A/FILES.BBS"),
                                  "-e", "trace=read,pread64", "-e",
                                  "inject=read,pread64:delay_exit=1500000:when=1", exe],
                                 cwd=b.root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
            time.sleep(0.75)
            target = b.path("B/BOLD.ZIP")
            os.unlink(target)
            swap(b, target)
            if os.path.lexists(target):
                os.lchown(target, USER, USER)
            out = p.communicate(timeout=120)[0].decode("latin-1")
            errs = b.check(out)
            if p.returncode != 0:
                errs.append(f"exited {p.returncode}")
            if os.path.lexists(b.dr + "BOLD.ZIP"):
                errs.append("B's swapped name was moved into deathrow")
            if swap is not removed and not os.path.lexists(target):
                errs.append("B's swapped name is gone")
            if swap is removed and "missing <BOLD.ZIP>" not in out:
                errs.append("the removed file is not said missing")
            fails += [f"swapped after the look-up, {what}: {e}\n{out}" for e in errs]
        finally:
            b.remove()
    return len(cases), fails


HARDLINKS = "/proc/sys/fs/protected_hardlinks"


def hardlinks(exe, preview):
    """Where the kernel lets a user link files not theirs, a root run refuses to start:
    the secret linked as each name the run reads or writes changes nothing. The
    setting is turned off for the test and restored; skipped where it cannot be."""
    try:
        with open(HARDLINKS) as f:
            was = f.read().strip()
        with open(HARDLINKS, "w") as f:
            f.write("0")
    except OSError:
        return 0, []
    fails = []
    tried = 0
    try:
        for target, prog, args in (("A/FILES.BBS", exe, []), ("A/FILES.BBS", exe, ["--adopt"]),
                                   ("DR/FILES.BBS", exe, []),
                                   ("A/FILES.BBS", exe, ["--rescue", "D.ZIP", "A/"]),
                                   ("A/NEW.ZIP", exe, []), ("A/FILES.BBS", preview, [])):
            b = Board()
            try:
                p = b.dr + target[3:] if target.startswith("DR/") else b.path(target)
                os.unlink(p)
                os.link(b.secret, p)
                b.secretstate = b.look(b.secret)
                before = b.snapshot()
                status, out = b.run(prog, args)
                tried += 1
                what = f"the secret linked as {target}, {os.path.basename(prog)} {args}"
                if status != 3 or "fs.protected_hardlinks" not in out:
                    fails.append(f"{what}: exited {status}\n{out}")
                if b.snapshot() != before:
                    fails.append(f"{what}: the board changed")
                # The linked name is the secret itself; anywhere else is a leak.
                fails += [f"{what}: {e}" for e in b.check(out) if not e.endswith(" " + p)]
            finally:
                b.remove()
    finally:
        with open(HARDLINKS, "w") as f:
            f.write(was)
    return tried, fails


def races(exe, rounds):
    """A loop of the user's that keeps re-creating a name as a link while the run
    makes it: deathrow on another file system (the move's copy), and the rescue's
    copy and note."""
    far = "/dev/shm" if os.path.isdir("/dev/shm") else None
    cases = [("a cull's copy into deathrow", "DR/AREACULL.MV$", []),
             ("the rescue's copy", "A/AREACULL.MV$", ["--rescue", "D.ZIP", "A/"]),
             ("the rescue's note", "A/AREACULL.RS$", ["--rescue", "D.ZIP", "A/"])]
    fails = []
    tried = 0
    for what, name, args in cases:
        for _ in range(rounds):
            b = Board(far)
            try:
                target = b.dr + name[3:] if name.startswith("DR/") else b.path(name)
                loop = ("import os,sys\nt,s=sys.argv[1],sys.argv[2]\nwhile True:\n"
                        " try: os.symlink(s,t)\n except OSError: pass\n")
                p = subprocess.Popen(as_user(["python3", "-c", loop, target, b.secret]),
                                     stdin=subprocess.DEVNULL)
                time.sleep(0.05)
                try:
                    status, out = b.run(exe, args)
                finally:
                    p.kill()
                    p.wait()
                tried += 1
                errs = b.check(out)
                if status not in (0, 1):
                    errs.append(f"exited {status}")
                fails += [f"{what}: {e}\n{out}" for e in errs]
            finally:
                b.remove()
    return tried, fails


def main():
    exe = os.path.abspath(sys.argv[1])
    preview = os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("hostile board user: skipped (needs root and setpriv)")
        return 0
    n1, f1 = planted(exe, preview)
    print(f"  planted links and pipes: {n1} cases, {len(f1)} failures")
    n2, f2 = refusals(exe, preview)
    print(f"  refused boards: {n2} cases, {len(f2)} failures")
    n3, f3 = races(exe, rounds)
    print(f"  races: {n3} runs, {len(f3)} failures")
    n4, f4 = failclosed(exe, preview)
    print(f"  read errors while refusing: {n4} runs, {len(f4)} failures")
    n5, f5 = namesandtwins(exe, preview)
    print(f"  control names and twin uploads: {n5} boards, {len(f5)} failures")
    n6, f6 = rewrites(exe, rounds)
    print(f"  listings rewritten in place: {n6} runs, {len(f6)} failures")
    n8, f8 = swaps(exe)
    print(f"  names swapped after the look-ahead: {n8} runs, {len(f8)} failures")
    n7, f7 = hardlinks(exe, preview)
    print(f"  unprotected hard links: {n7} runs, {len(f7)} failures")
    fails = f1 + f2 + f3 + f4 + f5 + f6 + f7 + f8
    for f in fails:
        print("FAIL " + f)
    print("all hostile-user checks passed" if not fails else f"{len(fails)} failures")
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
