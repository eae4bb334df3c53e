#!/usr/bin/env python3
"""Times areacull against the floor program on generated boards.

Each timed run gets a freshly generated board (a run changes it), flushed to disk
first with sync so that no earlier writing is paid for by the timed run. The two
programs alternate, A B A B ..., after one warm-up pair. Timing is by GNU time
(/usr/bin/time -v): wall clock, user + system CPU, peak resident set.

usage: driver.py BUILD-DIR WORK-DIR [--pairs N] [--scaling-pairs N] [--no-scaling]
                 [--areas N] [--entries M] [--lookahead]

With --lookahead it times, instead, a steady board (every listed file there, no area
over its limit, so that runs repeat on one tree) cold and warm: areacull against the
sequential floor and the floor with its areas shared among 8 threads.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time


def measure(argv, board):
    """(wall s, cpu s, peak RSS KiB) of one run of `argv` in `board`. The wall time is
    the driver's own clock around the run (GNU time gives it to the hundredth of a
    second only), which counts GNU time's start as well, the same for every program."""
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + argv, cwd=board, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    clock = time.perf_counter() - start
    out = p.stderr
    if p.returncode != 0:
        sys.exit(f"{argv} failed:\n{out}")

    def field(name):
        return re.search(re.escape(name) + r": (.*)", out).group(1).strip()

    wall = clock
    cpu = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    rss = int(field("Maximum resident set size (kbytes)"))
    return wall, cpu, rss


DESC = 0  # descriptions written to at least this length; 0: a few words


def fresh(gen, work, areas, entries, number):
    board = os.path.join(work, "board")
    shutil.rmtree(board, ignore_errors=True)
    subprocess.run([gen, board, str(areas), str(entries), str(number), str(DESC)], check=True)
    subprocess.run(["sync"], check=True)
    return board


def compare(build, work, areas, entries, pairs, number=1, rules=False):
    """Medians of areacull and the floor (and, with `rules`, of the floor with the
    reads the program's rules add), run in turn on fresh boards."""
    floor = os.path.join(build, "floor")
    argv = {"areacull": [os.path.join(build, "areacull")], "floor": [floor],
            "rules": [floor, "rules"]}
    names = ["areacull", "floor"] + (["rules"] if rules else [])
    gen = os.path.join(build, "genboard")
    runs = {name: [] for name in names}
    for i in range(pairs + 1):
        for name in names:
            board = fresh(gen, work, areas, entries, number)
            m = measure(argv[name], board)
            if i > 0:  # the first round warms the caches up
                runs[name].append(m)

    def med(name, k):
        return statistics.median(m[k] for m in runs[name])

    def ratios(base):
        wall = [a[0] / f[0] for a, f in zip(runs["areacull"], runs[base])]
        cpu = [a[1] / max(f[1], 0.01) for a, f in zip(runs["areacull"], runs[base])]
        return statistics.median(wall), statistics.median(cpu), wall

    r = {
        "wall": (med("areacull", 0), med("floor", 0)),
        "cpu": (med("areacull", 1), med("floor", 1)),
        "rss": (max(m[2] for m in runs["areacull"]), max(m[2] for m in runs["floor"])),
    }
    r["ratio_wall"], r["ratio_cpu"], r["pairs"] = ratios("floor")
    if rules:
        r["rules"] = (med("rules", 0), med("rules", 1)) + ratios("rules")[:2]
    return r


DROP = "/proc/sys/vm/drop_caches"


def cooler():
    """How caches are dropped before a cold run here, and what to say of it."""
    try:
        with open(DROP, "w") as f:
            f.write("3\n")
        return "drop", "page, inode and dentry caches dropped before every cold run"
    except OSError as e:
        return "fadvise", (f"{DROP} cannot be written here ({e.strerror}): cold runs drop "
                           "only the board's pages (posix_fadvise DONTNEED); its inodes and "
                           "directory entries stay cached, so cold figures understate the wait")


def cool(how, board):
    """Drops what can be dropped of the caches before a cold run."""
    subprocess.run(["sync"], check=True)
    if how == "drop":
        with open(DROP, "w") as f:
            f.write("3\n")
        return
    for top, _, files in os.walk(board):
        for name in files:
            try:
                fd = os.open(os.path.join(top, name), os.O_RDONLY | os.O_NOFOLLOW)
            except OSError:
                continue
            try:
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)


def alternate(progs, board, pairs, modes, how):
    """Medians of wall time and the largest peak RSS of each program in each mode
    ("cold": caches dropped first), run in turn, `pairs` rounds after a settling run."""
    for argv in progs.values():  # the first runs settle the board: uploads listed, stamped
        measure(argv, board)
    runs = {(p, mode): [] for p in progs for mode in modes}
    for _ in range(pairs):
        for mode in modes:
            for p, argv in progs.items():
                if mode == "cold":
                    cool(how, board)
                runs[(p, mode)].append(measure(argv, board))
    return {k: (statistics.median(m[0] for m in v), max(m[2] for m in v) / 1024)
            for k, v in runs.items()}


def lookahead_bench(build, work, pairs, threads=8):
    """Cold and warm medians on steady boards against the sequential floor and the
    floor with its areas (on a board of one area, its names) shared among 8 threads;
    prints them and whether the targets hold."""
    gen = os.path.join(build, "genboard")
    floor = os.path.join(build, "floor")
    progs = {"areacull": [os.path.join(build, "areacull")], "floor": [floor],
             "parallel": [floor, "threads", str(threads)]}
    how, said = cooler()
    print(said)
    print("| steady board | mode | areacull wall s | sequential floor s | parallel floor s "
          "(8 threads) | areacull / sequential | areacull / parallel | areacull peak RSS MiB |")
    print("|---|---|---|---|---|---|---|---|")
    results = {}
    boards = [("100 x 1001", "100", "1001", ("cold", "warm")),
              ("500 x 1001", "500", "1001", ("warm",)),
              ("500 x 2002 (a million files)", "500", "2002", ("warm",)),
              ("1 x 200000", "1", "200000", ("cold", "warm"))]
    for label, areas, entries, modes in boards:
        board = os.path.join(work, "steady")
        shutil.rmtree(board, ignore_errors=True)
        subprocess.run([gen, board, areas, entries, "1", "0", "steady"], check=True)
        listing = os.path.getsize(os.path.join(board, "AREA000", "FILES.BBS")) / (1 << 20)
        r = alternate(progs, board, pairs if areas != "1" else 3 * pairs, modes, how)
        shutil.rmtree(board, ignore_errors=True)
        for mode in modes:
            a, rss = r[("areacull", mode)]
            f, par = r[("floor", mode)][0], r[("parallel", mode)][0]
            results[(label, mode)] = (a / f, a / par, rss, listing)
            print(f"| {label} | {mode} | {a:.3f} | {f:.3f} | {par:.3f} | {a / f:.2f} | "
                  f"{a / par:.2f} | {rss:.1f} |")
    one = results[("1 x 200000", "warm")]
    checks = [
        ("100 x 1001 cold <= 1.1x the parallel floor", results[("100 x 1001", "cold")][1] <= 1.1),
        ("100 x 1001 warm <= 1.5x the parallel floor", results[("100 x 1001", "warm")][1] <= 1.5),
        ("500 x 2002 warm <= 1.5x the parallel floor",
         results[("500 x 2002 (a million files)", "warm")][1] <= 1.5),
        ("one area cold <= 1.3x its parallel floor", results[("1 x 200000", "cold")][1] <= 1.3),
        ("one area warm <= the sequential floor", one[0] <= 1.0),
        (f"one area peak RSS <= 2.7x its listing ({one[2]:.1f} MiB, {one[2] / one[3]:.2f}x)",
         max(one[2], results[("1 x 200000", "cold")][2]) <= 2.7 * one[3]),
        ("peak RSS flat from 100 to 500 areas of 1001 (within 1 MiB)",
         results[("500 x 1001", "warm")][2] <= results[("100 x 1001", "warm")][2] + 1)]
    for text, ok in checks:
        print(f"target {text}: {'met' if ok else 'NOT met'}")


def share_bench(build, work, pairs, delay, inflight):
    """The steady board of 100 areas x 1001 on the delaying share: areacull against the
    floor with as many threads as the run keeps calls in flight."""
    if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
        print("share: skipped, it needs root and /dev/fuse to mount the delaying share")
        return
    delayfs = os.path.join(build, "delayfs")
    if not os.path.exists(delayfs):
        print("share: skipped, delayfs was not built (Debian: libfuse3-dev)")
        return
    back, mnt = os.path.join(work, "share-back"), os.path.join(work, "share")
    shutil.rmtree(back, ignore_errors=True)
    os.makedirs(back)
    os.makedirs(mnt, exist_ok=True)
    subprocess.run([os.path.join(build, "genboard"), os.path.join(back, "steady"), "100", "1001",
                    "1", "0", "steady"], check=True)
    daemon = subprocess.Popen([delayfs, back, mnt, str(delay)])
    try:
        for _ in range(50):
            if os.path.ismount(mnt):
                break
            time.sleep(0.1)
        if not os.path.ismount(mnt):
            print("share: skipped, the delaying share would not mount here")
            return
        floor = os.path.join(build, "floor")
        progs = {"areacull": [os.path.join(build, "areacull")],
                 "parallel": [floor, "threads", str(inflight)]}
        r = alternate(progs, os.path.join(mnt, "steady"), pairs, ("warm",), "none")
        a, rss = r[("areacull", "warm")]
        par = r[("parallel", "warm")][0]
        print(f"| share, {delay} us a call, 100 x 1001 | areacull wall s | parallel floor s "
              f"({inflight} threads) | areacull / parallel |")
        print("|---|---|---|---|")
        print(f"| steady | {a:.2f} | {par:.2f} | {a / par:.2f} |")
        print(f"target share <= 1.3x the parallel floor with {inflight} threads: "
              f"{'met' if a / par <= 1.3 else 'NOT met'}")
    finally:
        subprocess.run(["umount", mnt], capture_output=True)
        daemon.wait(timeout=30)
        shutil.rmtree(back, ignore_errors=True)


def row(label, r):
    return (f"| {label} | {r['wall'][0]:.2f} | {r['wall'][1]:.2f} | {r['ratio_wall']:.2f} | "
            f"{r['cpu'][0]:.2f} | {r['cpu'][1]:.2f} | {r['ratio_cpu']:.2f} | "
            f"{r['rss'][0] / 1024:.1f} | {r['rss'][1] / 1024:.1f} |")


HEAD = ("| board | areacull wall s | floor wall s | wall ratio | areacull CPU s | floor CPU s "
        "| CPU ratio | areacull peak RSS MiB | floor peak RSS MiB |\n"
        "|---|---|---|---|---|---|---|---|---|")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("work")
    ap.add_argument("--pairs", type=int, default=5)
    ap.add_argument("--scaling-pairs", type=int, default=3)
    ap.add_argument("--no-scaling", action="store_true")
    ap.add_argument("--areas", type=int, default=500, help="areas of the main board")
    ap.add_argument("--entries", type=int, default=1001, help="entries per area of the main board")
    ap.add_argument("--lookahead", action="store_true",
                    help="time the steady board cold and warm against both floors instead")
    ap.add_argument("--share", action="store_true",
                    help="time the steady board on the delaying share (needs root and FUSE)")
    ap.add_argument("--delay", type=int, default=1000,
                    help="the share's delay per call in microseconds (default 1000)")
    ap.add_argument("--inflight", type=int, default=8,
                    help="calls the run keeps in flight: the floor's threads on the share")
    ap.add_argument("--desc", type=int, default=0,
                    help="descriptions of at least this many characters (default: a few words)")
    a = ap.parse_args()
    global DESC
    DESC = a.desc
    a.build, a.work = os.path.abspath(a.build), os.path.abspath(a.work)
    os.makedirs(a.work, exist_ok=True)
    if a.share:
        print(f"timing with GNU time (/usr/bin/time -v); {a.pairs} rounds after a settling run;"
              f" medians")
        share_bench(a.build, a.work, a.pairs, a.delay, a.inflight)
        return 0
    if a.lookahead:
        print(f"timing with GNU time (/usr/bin/time -v); {a.pairs} rounds after a settling run;"
              f" medians")
        lookahead_bench(a.build, a.work, a.pairs)
        return 0
    print(f"timing with GNU time (/usr/bin/time -v); {a.pairs} pairs after a warm-up pair;"
          f" medians")
    # The targets hold on the main board and on 100 areas of 1001 entries.
    boards = [(a.areas, a.entries)]
    if (100, 1001) not in boards:
        boards.append((100, 1001))
    results = {b: compare(a.build, a.work, b[0], b[1], a.pairs, rules=True) for b in boards}
    main_board = results[boards[0]]
    print(HEAD)
    for b in boards:
        print(row(f"{b[0]} areas x {b[1]} entries", results[b]))
    for b in boards:
        print(f"pairwise wall ratios, {b[0]} x {b[1]}: " +
              ", ".join(f"{x:.2f}" for x in results[b]["pairs"]))
    for b in boards:
        wall, cpu, rwall, rcpu = results[b]["rules"]
        print(f"against the floor with the rules' reads ({b[0]} x {b[1]}): floor wall {wall:.2f} s,"
              f" CPU {cpu:.2f} s; areacull's wall ratio {rwall:.2f}, CPU ratio {rcpu:.2f}")
    for b in boards:
        r = results[b]
        ok = r["ratio_wall"] <= 1.15 and r["ratio_cpu"] <= 1.3 and r["rss"][0] <= 4 * 1024
        print(f"targets on {b[0]} x {b[1]} (wall <= 1.15x, CPU <= 1.3x, peak RSS <= 4 MiB): "
              f"{'met' if ok else 'NOT met'}")
    if not a.no_scaling:
        print(f"\nscaling ({a.scaling_pairs} pairs each):")
        print(HEAD)
        for n in (50, 100, 200):
            r = results.get((n, 1001)) or compare(a.build, a.work, n, 1001, a.scaling_pairs)
            print(row(f"{n} areas x 1001", r))
        print(row(f"{a.areas} areas x {a.entries}", main_board))
        for m in (100, 300):
            print(row(f"500 areas x {m}", compare(a.build, a.work, 500, m, a.scaling_pairs)))
    shutil.rmtree(os.path.join(a.work, "board"), ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
