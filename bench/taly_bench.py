#!/usr/bin/env python3
"""TALY benchmark: builds synthetic BBS trees deterministically in a temporary
directory and prints, for each scenario, the median ratio of pairs of runs
measured side by side (see bench/README.md for what each one compares):

  scan         forced counting run over a 200 MB log sending 20 files, vs grep -F -c
  incremental  second run over an unchanged 1 MB log, vs the same grep on it
  counting     forced counting run, 200 MB log with 10% sent-file lines, 1,000
               distinct files in 200 lists of 100 entries (farea.dat), vs grep -F -c
  second-run   second run of that tree on its unchanged 200 MB log vs on a 1 MB log
  distinct     1,000 vs 10 distinct files downloaded from one list of 20,000 lines
  list-copy    the 1,000-file run of that list vs one `cp` of the list
  init-date    /i with SortBy date over 100 areas of 1,000 entries vs `ls -l` of them
  memory       peak resident memory of a run whose log holds N sent-file lines,
               against the bytes of the names on the download list

The trees keep their names on disk in upper case (FILES/AREA001/FILES.BBS) while
the control file and farea.dat name them in lower case, as a DOS-era BBS has them.

Usage: bench/taly_bench.py [--taly build/taly] [--runs 5] [--quick] [--only NAME[,NAME]]
"""
import argparse
import datetime
import os
import random
import shutil
import statistics
import struct
import sys
import tempfile
import time

MAILER_STRINGS = ["Sending", "Sent-Zmodem", "File sent:"]
BUILTIN = "DL-"
SENT_FORMS = [
    "+ 21 Dec 20:03:10 BINK Sending {}",
    ": 21 Dec 20:03:10 MAX  DL-Z {}",
    "+ 21 Dec 20:03:10 BINK Sent-Zmodem {}; 12345 bytes",
    "+ 21 Dec 20:03:10 BINK File sent: {}",
]
FILLER = [
    "+ 21 Dec 20:01:12 BINK Begin, BinkleyTerm 2.60",
    "= 21 Dec 20:01:40 BINK Incoming call from 2:280/1027",
    ": 21 Dec 20:02:10 BINK CPS: 2345 (12345 bytes) efficiency 96%",
    "  21 Dec 20:02:11 BINK Session with 2:280/1027 ended",
    "# 21 Dec 20:02:12 BINK Mail packet 0000FFFE.PKT received",
]
MB = 1024 * 1024


# ---------------------------------------------------------------- tree writers

def write_bbs(root, areas=8, files_per_area=40):
    """The small tree of the scan scenarios: areas in an ASCII area file, each with
    a lower-case files.bbs; gives the file names as the log spells them."""
    names = []
    area_lines = []
    for a in range(areas):
        directory = f"c:\\files\\area{a}\\"
        host = os.path.join(root, "files", f"area{a}")
        os.makedirs(host, exist_ok=True)
        area_lines.append(f"Area{a} {directory}")
        with open(os.path.join(host, "files.bbs"), "wb") as lst:
            for f in range(files_per_area):
                name = f"FILE{a:02d}{f:03d}.ZIP"
                names.append(directory.upper() + name)
                lst.write(f"{name:<14} [  0] Description of {name}\r\n".encode())
    with open(os.path.join(root, "areas.txt"), "w") as out:
        out.write("\r\n".join(area_lines) + "\r\n")
    return names


def farea_record(name, download_dir, fixed_length=80):
    """One farea.dat record: fixed part, no entries, string heap."""
    heap = b"\xcc" + name.encode() + b"\0" + download_dir.encode() + b"\0" + b"\0"
    name_offset = 1
    download_offset = name_offset + len(name) + 1
    list_offset = download_offset + len(download_dir) + 1
    fixed = struct.pack("<HHH4sHH2sH14sH30s", fixed_length, 0, len(heap), b"\xcc" * 4, name_offset,
                        download_offset, b"\xcc" * 2, list_offset, b"\xcc" * 14, 0, b"\xcc" * 30)
    return fixed + b"\xcc" * (fixed_length - 64) + heap


def write_farea(root, areas):
    """MAX/FAREA.DAT and MAX/FAREA.IDX for (name, download directory) pairs."""
    os.makedirs(os.path.join(root, "MAX"), exist_ok=True)
    dat = bytearray(struct.pack("<I", 0x1A01953A))
    idx = bytearray()
    for name, download_dir in areas:
        idx += b"\xcc" * 20 + struct.pack("<I", len(dat))
        dat += farea_record(name, download_dir)
    with open(os.path.join(root, "MAX", "FAREA.DAT"), "wb") as out:
        out.write(dat)
    with open(os.path.join(root, "MAX", "FAREA.IDX"), "wb") as out:
        out.write(idx)


def entry_base(a, f, areas, files_per_area):
    """An 8-character base name, unique in the tree: the area's number, then the file's."""
    area_digits = max(3, len(str(areas - 1)))
    file_digits = max(5, len(str(files_per_area - 1)))
    if area_digits + file_digits > 8:
        return f"{a * files_per_area + f:08d}"
    return f"{a:0{area_digits}d}{f:0{8 - area_digits}d}"


def write_upper_tree(root, areas, files_per_area, with_files=True, stamp_seed=None):
    """Areas AREA000.. under FILES/ with a FILES.BBS of files_per_area entries each
    (and the files themselves, empty, when with_files), named in farea.dat in lower
    case. Gives the areas as lists of the file names the log spells (upper-case
    full paths)."""
    rng = random.Random(stamp_seed)
    area_records = []
    area_names = []
    for a in range(areas):
        area = f"AREA{a:03d}"
        host = os.path.join(root, "FILES", area)
        os.makedirs(host, exist_ok=True)
        area_records.append((area, f"c:\\files\\{area.lower()}\\"))
        names = []
        lines = []
        for f in range(files_per_area):
            name = entry_base(a, f, areas, files_per_area) + ".ZIP"
            names.append(f"C:\\FILES\\{area}\\{name}")
            lines.append(f"{name:<14} [    0] Description of {name} (bench)")
            if with_files:
                path = os.path.join(host, name)
                open(path, "wb").close()
                if stamp_seed is not None:
                    when = 1_600_000_000 + rng.randrange(100_000_000)
                    os.utime(path, (when, when))
        with open(os.path.join(host, "FILES.BBS"), "wb") as lst:
            lst.write(("\r\n".join(lines) + "\r\n").encode())
        area_names.append(names)
    write_farea(root, area_records)
    return area_names


def write_control(root, logs, statistics_file=True, farea=False, extra=(), name="taly.ctl"):
    lines = ["CounterStyle 1", "CounterLength 5", "IgnoreTic Yes"]
    lines.append("FArea c:\\max\\farea.dat" if farea else "AsciiAreaFile c:\\areas.txt")
    lines += [f"MailerString {s}" for s in MAILER_STRINGS]
    lines += [f"BBSLog {log}" for log in logs]
    if statistics_file:
        lines.append("Statistics c:\\taly.sta")
    lines += list(extra)
    with open(os.path.join(root, name.upper()), "w") as out:
        out.write("\r\n".join(lines) + "\r\n")


def write_log(path, size_bytes=None, sent_lines=None, names=(), sent_share=0.05, seed=1, every_name=False):
    """A mailer/BBS log of about size_bytes, or with exactly sent_lines sent-file
    lines; gives the number of sent-file lines and the bytes of their names. With
    every_name the names are sent in turn (in a shuffled order), so that each one
    is sent once the log holds as many sends as names."""
    rng = random.Random(seed)
    written = 0
    sent = 0
    name_bytes = 0
    chunk = []
    if every_name:
        names = list(names)
        rng.shuffle(names)
    with open(path, "wb") as out:
        while True:
            if sent_lines is not None and sent >= sent_lines:
                break
            if size_bytes is not None and written >= size_bytes:
                break
            if rng.random() < sent_share:
                name = names[sent % len(names)] if every_name else rng.choice(names)
                line = rng.choice(SENT_FORMS).format(name)
                sent += 1
                name_bytes += len(name)
            else:
                line = rng.choice(FILLER)
            chunk.append(line)
            written += len(line) + 2
            if len(chunk) >= 10000:
                out.write(("\r\n".join(chunk) + "\r\n").encode())
                chunk = []
        if chunk:
            out.write(("\r\n".join(chunk) + "\r\n").encode())
    return sent, name_bytes


# ---------------------------------------------------------------- timing

def timed(cmd, cwd, env):
    """Runs cmd in cwd, its output to a file; gives seconds, peak RSS bytes, exit code."""
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        # Not /dev/null: GNU grep stops at the first match when its output goes there.
        pid = os.posix_spawnp(cmd[0], cmd, env, file_actions=[
            (os.POSIX_SPAWN_OPEN, 1, os.path.join(cwd, "bench.out"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
            (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        _, status, usage = os.wait4(pid, 0)
    finally:
        os.chdir(old)
    elapsed = time.perf_counter() - start
    return elapsed, usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status)


class Job:
    """One side of a pair: a command in a directory, with an optional step before
    each run that is not timed (to put a list back as it was)."""

    def __init__(self, cmd, cwd, env, prepare=None, must_succeed=True):
        self.cmd, self.cwd, self.env, self.prepare, self.must_succeed = cmd, cwd, env, prepare, must_succeed

    def run(self):
        if self.prepare:
            self.prepare()
        elapsed, rss, rc = timed(self.cmd, self.cwd, self.env)
        if rc != 0 and self.must_succeed:
            sys.exit(f"{self.cmd[0]} failed with exit code {rc}: {' '.join(self.cmd)}")
        return elapsed, rss

    def peak_rss(self):
        """The peak resident memory of one run, as /usr/bin/time has it from the
        kernel for its own child: a child spawned from this script would start with
        the script's peak, which the kernel carries across exec."""
        if self.prepare:
            self.prepare()
        report = os.path.join(self.cwd, "bench.rss")
        _, _, rc = timed(["/usr/bin/time", "-f", "%M", "-o", report] + self.cmd, self.cwd, self.env)
        if rc != 0 and self.must_succeed:
            sys.exit(f"{self.cmd[0]} failed with exit code {rc}: {' '.join(self.cmd)}")
        with open(report) as lines:
            return int(lines.read().split()[-1]) * 1024


class Spread:
    """The pair ratios of one comparison, and the machine's load while it ran."""
    last = None  # of the latest side_by_side: min, max and load go onto its line

    def __init__(self, ratios, loads):
        self.low, self.high = min(ratios), max(ratios)
        self.load = max(loads)

    def text(self):
        return f"min {self.low:.2f}, max {self.high:.2f}, load {self.load:.1f}"


def load_now():
    return os.getloadavg()[0]


def side_by_side(a, b, runs):
    """Runs a then b, runs times; gives the median ratio a/b, the median times and
    a's peak RSS (which includes this script's own: see Job.peak_rss)."""
    pairs = []
    loads = [load_now()]
    peak = 0
    for _ in range(runs):
        ta, rss = a.run()
        tb, _ = b.run()
        peak = max(peak, rss)
        pairs.append((ta, tb))
        loads.append(load_now())
    ratios = [x / y for x, y in pairs]
    Spread.last = Spread(ratios, loads)
    ratio = statistics.median(ratios)
    return ratio, statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs), peak


def peak_memory(job, runs):
    """The median peak RSS of runs runs of job (and its spread, as ratios to the median)."""
    loads = [load_now()]
    peaks = []
    for _ in range(runs):
        peaks.append(job.peak_rss())
        loads.append(load_now())
    middle = statistics.median(peaks)
    Spread.last = Spread([p / middle for p in peaks], loads)
    return middle


def grep_cmd(log):
    cmd = ["grep", "-F", "-c"]
    for s in MAILER_STRINGS + [BUILTIN]:
        cmd += ["-e", s]
    return cmd + [log]


def seconds(t):
    return f"{t * 1000:.1f}ms" if t < 1 else f"{t:.3f}s"


def restorer(pristine, target):
    return lambda: shutil.copyfile(pristine, target)


def grep_pattern_args():
    args = []
    for s in MAILER_STRINGS + [BUILTIN]:
        args += ["-e", repr(s)]
    return " ".join(args)


def count_and_copy_job(log, lists, root, env):
    """What the counting run does, done by the shell's tools: the sent-file lines
    found, their names counted (sort | uniq -c), the touched lists copied and the
    copies flushed to disk together."""
    copy = os.path.join(root, "COPY")
    os.makedirs(copy, exist_ok=True)
    with open(os.path.join(root, "TOUCHED.TXT"), "w") as out:
        out.write("\n".join(os.path.relpath(path, root) for path in lists) + "\n")
    script = (f"grep -F -h {grep_pattern_args()} {log} | LC_ALL=C sort | uniq -c > NAMES.OUT && "
              f"xargs cp --parents -t COPY < TOUCHED.TXT && sync -f COPY")
    return Job(["sh", "-c", script], root, env)


def copy_lists_job(lists, root, env):
    """cp of the lists (each to a copy of its own) and one flush of the copies."""
    copy = os.path.join(root, "COPY")
    os.makedirs(copy, exist_ok=True)
    with open(os.path.join(root, "TOUCHED.TXT"), "w") as out:
        out.write("\n".join(os.path.relpath(path, root) for path in lists) + "\n")
    return Job(["sh", "-c", "xargs cp --parents -t COPY < TOUCHED.TXT && sync -f COPY"], root, env)


def list_paths(root, areas):
    return [os.path.join(root, "FILES", f"AREA{a:03d}", "FILES.BBS") for a in range(areas)]


# ---------------------------------------------------------------- scenarios

class Bench:
    def __init__(self, taly, base, runs, quick):
        self.taly, self.base, self.runs, self.quick = taly, base, runs, quick
        self._small = None
        self._counting = None
        self._single = None

    def tree(self, name):
        root = os.path.join(self.base, name)
        os.makedirs(root, exist_ok=True)
        return root, dict(os.environ, TALY_DRIVE_C=root)

    def taly_job(self, root, env, *args, **kw):
        return Job([self.taly, "/cc:\\" + kw.pop("ctl", "taly.ctl")] + list(args), root, env, **kw)

    # The small lower-case tree of the scan scenarios.
    def small_tree(self):
        if self._small is None:
            root, env = self.tree("small")
            self._small = (root, env, write_bbs(root))
        return self._small

    def scan(self):
        root, env, names = self.small_tree()
        mb = 20 if self.quick else 200
        log = os.path.join(root, "big.log")
        write_log(log, size_bytes=mb * MB, names=names[:20], sent_share=0.02, seed=2)
        write_control(root, ["c:\\big.log"], statistics_file=False)
        ratio, t, g, _ = side_by_side(self.taly_job(root, env, "/f"), Job(grep_cmd(log), root, env), self.runs)
        return ratio, 2.0, f"taly {seconds(t)}, grep {seconds(g)}, {mb} MB log"

    def incremental(self):
        root, env, names = self.small_tree()
        log = os.path.join(root, "small.log")
        write_log(log, size_bytes=MB, names=names, sent_share=0.05, seed=3)
        write_control(root, ["c:\\small.log"], statistics_file=False)
        first = self.taly_job(root, env)
        first.run()  # reads it all and remembers where it ended
        ratio, t, g, _ = side_by_side(first, Job(grep_cmd(log), root, env), self.runs)
        return ratio, 1.5, f"taly {seconds(t)}, grep {seconds(g)}, 1 MB log"

    # 200 areas of 100 entries in farea.dat; a log with 10% sent-file lines naming
    # 1,000 distinct files.
    def counting_tree(self):
        if self._counting is None:
            root, env = self.tree("counting")
            areas = write_upper_tree(root, 200, 100)
            every = [n for area in areas for n in area]
            sent_names = random.Random(5).sample(every, 1000)
            mb = 20 if self.quick else 200
            big = os.path.join(root, "BIG.LOG")
            sends, name_bytes = write_log(big, size_bytes=mb * MB, names=sent_names, sent_share=0.10, seed=6)
            write_log(os.path.join(root, "SMALL.LOG"), size_bytes=MB, names=sent_names, sent_share=0.10, seed=7)
            write_control(root, ["c:\\big.log"], farea=True)
            write_control(root, ["c:\\small.log"], farea=True, name="small.ctl")
            self._counting = (root, env, big, mb, sends, name_bytes)
        return self._counting

    def counting(self):
        root, env, big, mb, sends, name_bytes = self.counting_tree()
        taly = self.taly_job(root, env, "/f")
        ratio, t, g, _ = side_by_side(taly, Job(grep_cmd(big), root, env), self.runs)
        rss = taly.peak_rss()
        return ratio, 2.0, (f"taly {seconds(t)}, grep {seconds(g)}; {mb} MB log, {sends} sends of 1,000 files "
                            f"in 200 lists; peak {rss / 1e6:.1f} MB = {rss / name_bytes:.2f} x names")

    def second_run(self):
        root, env, _, mb, _, _ = self.counting_tree()
        big = self.taly_job(root, env)
        small = self.taly_job(root, env, ctl="small.ctl")
        big.run()  # each log is read once and its end remembered
        small.run()
        ratio, t, s, _ = side_by_side(big, small, self.runs)
        return ratio, 1.2, f"{mb} MB log {seconds(t)}, 1 MB log {seconds(s)}"

    # One area whose FILES.BBS has 20,000 lines, and two logs of the same number
    # of sends: one of 1,000 distinct files, one of 10.
    def single_list_tree(self):
        if self._single is None:
            root, env = self.tree("single")
            names = write_upper_tree(root, 1, 20000)[0]
            listing = os.path.join(root, "FILES", "AREA000", "FILES.BBS")
            pristine = os.path.join(root, "PRISTINE.BBS")
            shutil.copyfile(listing, pristine)
            chosen = random.Random(8).sample(names, 1000)
            write_log(os.path.join(root, "MANY.LOG"), sent_lines=5000, names=chosen, sent_share=0.5, seed=9)
            write_log(os.path.join(root, "FEW.LOG"), sent_lines=5000, names=chosen[:10], sent_share=0.5, seed=9)
            write_control(root, ["c:\\many.log"], farea=True, name="many.ctl")
            write_control(root, ["c:\\few.log"], farea=True, name="few.ctl")
            self._single = (root, env, listing, pristine)
        return self._single

    def distinct(self):
        root, env, listing, pristine = self.single_list_tree()
        many = self.taly_job(root, env, "/f", ctl="many.ctl", prepare=restorer(pristine, listing))
        few = self.taly_job(root, env, "/f", ctl="few.ctl", prepare=restorer(pristine, listing))
        ratio, m, f, _ = side_by_side(many, few, self.runs)
        size = os.path.getsize(listing)
        return ratio, 1.5, f"1,000 files {seconds(m)}, 10 files {seconds(f)}; list of 20,000 lines, {size / 1e6:.2f} MB"

    def list_copy(self):
        root, env, listing, pristine = self.single_list_tree()
        many = self.taly_job(root, env, "/f", ctl="many.ctl", prepare=restorer(pristine, listing))
        copy = Job(["cp", listing, os.path.join(root, "COPY.BBS")], root, env)
        ratio, m, c, _ = side_by_side(many, copy, self.runs)
        return ratio, 10.0, f"taly {seconds(m)}, cp {seconds(c)}"

    def init_date(self):
        root, env = self.tree("init")
        areas = 10 if self.quick else 100
        write_upper_tree(root, areas, 1000, stamp_seed=10)
        write_control(root, [], statistics_file=False, farea=True, extra=["SortBy date", "SortOrder descending"])
        dirs = [os.path.join(root, "FILES", f"AREA{a:03d}") for a in range(areas)]
        ratio, t, ls, _ = side_by_side(self.taly_job(root, env, "/i", "*"), Job(["ls", "-l"] + dirs, root, env),
                                       self.runs)
        return ratio, 2.0, f"taly {seconds(t)}, ls -l {seconds(ls)}; {areas} areas of 1,000 entries"

    def memory(self):
        root, env, names = self.small_tree()
        lines = 1000000  # the bound is about the names: fewer would measure the program's own size
        log = os.path.join(root, "many.log")
        sent, name_bytes = write_log(log, sent_lines=lines, names=names, sent_share=0.5, seed=4)
        write_control(root, ["c:\\many.log"])
        rss = self.taly_job(root, env, "/f").peak_rss()
        return rss / name_bytes, 4.0, f"peak {rss / 1e6:.1f} MB for {sent} names of {name_bytes / 1e6:.1f} MB"


    # 100,000 distinct files over 1,000 lists of 100 entries, a 100 MB log with 10%
    # sent-file lines, every file sent about twice.
    def many_distinct_tree(self):
        root, env = self.tree("many-distinct")
        areas, per_area = (100, 100) if self.quick else (1000, 100)
        names = [n for area in write_upper_tree(root, areas, per_area, with_files=False) for n in area]
        mb = 10 if self.quick else 100
        log = os.path.join(root, "BIG.LOG")
        write_log(log, size_bytes=mb * MB, names=names, sent_share=0.10, seed=11, every_name=True)
        write_control(root, ["c:\\big.log"], farea=True)
        return root, env, log, areas, len(names), mb

    def many_distinct(self):
        root, env, log, areas, distinct, mb = self.many_distinct_tree()
        taly = self.taly_job(root, env, "/f")
        shown = f"{mb} MB log, {distinct:,} distinct files in {areas:,} lists"
        ratio, t, c, _ = side_by_side(taly, count_and_copy_job(log, list_paths(root, areas), root, env), self.runs)
        first = (ratio, 2.0, f"vs grep + sort | uniq -c + cp + sync: taly {seconds(t)}, tools {seconds(c)}; {shown}",
                 Spread.last)
        ratio, t, g, _ = side_by_side(taly, Job(grep_cmd(log), root, env), self.runs)
        return [first, (ratio, 6.0, f"vs grep -F -c: taly {seconds(t)}, grep {seconds(g)}", Spread.last)]

    # 10,000 lists of 300 entries; the log sends two files of each list once.
    def touched_lists(self):
        root, env = self.tree("touched")
        areas = 1000 if self.quick else 10000
        trees = write_upper_tree(root, areas, 300, with_files=False)
        chosen = [n for area in trees for n in random.Random(a_seed(area)).sample(area, 2)]
        log = os.path.join(root, "SENT.LOG")
        write_log(log, sent_lines=len(chosen), names=chosen, sent_share=0.5, seed=12, every_name=True)
        write_control(root, ["c:\\sent.log"], farea=True)
        lists = list_paths(root, areas)
        size = sum(os.path.getsize(p) for p in lists)
        ratio, t, c, _ = side_by_side(self.taly_job(root, env, "/f"), copy_lists_job(lists, root, env), self.runs)
        return ratio, 2.5, (f"taly {seconds(t)}, cp + sync {seconds(c)}; {areas:,} lists of 300 entries, "
                            f"{size / 1e6:.0f} MB, 2 downloads each")

    # One list of 1,000,000 entries; the log sends 10 of its files.
    def big_list(self):
        root, env = self.tree("big-list")
        entries = 100000 if self.quick else 1000000
        names = write_upper_tree(root, 1, entries, with_files=False)[0]
        chosen = random.Random(13).sample(names, 10)
        log = os.path.join(root, "SENT.LOG")
        write_log(log, sent_lines=10, names=chosen, sent_share=0.5, seed=14, every_name=True)
        write_control(root, ["c:\\sent.log"], farea=True)
        lists = list_paths(root, 1)
        size = os.path.getsize(lists[0])
        ratio, t, c, _ = side_by_side(self.taly_job(root, env, "/f"), copy_lists_job(lists, root, env), self.runs)
        return ratio, 3.0, f"taly {seconds(t)}, cp + sync {seconds(c)}; one list of {entries:,} entries, {size / 1e6:.0f} MB"

    # 10,000 distinct files in 200 lists of 50 entries, all of them sent.
    def ten_thousand_tree(self):
        root, env = self.tree("ten-thousand")
        names = [n for area in write_upper_tree(root, 200, 50, with_files=False) for n in area]
        return root, env, names

    def small_log(self):
        root, env, names = self.ten_thousand_tree()
        log = os.path.join(root, "LOG20.LOG")
        write_log(log, size_bytes=20 * MB, names=names, sent_share=0.10, seed=15, every_name=True)
        write_control(root, ["c:\\log20.log"], farea=True, name="log20.ctl")
        ratio, t, g, _ = side_by_side(self.taly_job(root, env, "/f", ctl="log20.ctl"), Job(grep_cmd(log), root, env),
                                      self.runs)
        return ratio, 4.0, f"taly {seconds(t)}, grep {seconds(g)}; 20 MB log, 10,000 distinct files in 200 lists"

    # 1,000,000 distinct names in 1,000 lists of 1,000 entries, each sent once.
    def memory_distinct(self):
        root, env = self.tree("memory-distinct")
        areas = 100 if self.quick else 1000
        names = [n for area in write_upper_tree(root, areas, 1000, with_files=False) for n in area]
        log = os.path.join(root, "SENT.LOG")
        sent, name_bytes = write_log(log, sent_lines=len(names), names=names, sent_share=0.5, seed=16,
                                     every_name=True)
        write_control(root, ["c:\\sent.log"], farea=True)
        rss = peak_memory(self.taly_job(root, env, "/f"), min(self.runs, 3))
        return rss / name_bytes, 4.0, f"peak {rss / 1e6:.1f} MB for {sent:,} distinct names of {name_bytes / 1e6:.1f} MB"

    # The 10,000 names of the small-log tree sent over 200 MB, then over 2 GB of log
    # (the 200 MB log ten times over).
    def memory_sends(self):
        root, env, names = self.ten_thousand_tree()
        mb = 20 if self.quick else 200
        small = os.path.join(root, "LOG1.LOG")
        sends, _ = write_log(small, size_bytes=mb * MB, names=names, sent_share=0.10, seed=17, every_name=True)
        large = os.path.join(root, "LOG10.LOG")
        with open(large, "wb") as out:
            for _ in range(10):
                with open(small, "rb") as part:
                    shutil.copyfileobj(part, out, 16 * MB)
        write_control(root, ["c:\\log1.log"], farea=True, name="log1.ctl")
        write_control(root, ["c:\\log10.log"], farea=True, name="log10.ctl")
        runs = min(self.runs, 3)
        one = peak_memory(self.taly_job(root, env, "/f", ctl="log1.ctl"), runs)
        ten = peak_memory(self.taly_job(root, env, "/f", ctl="log10.ctl"), runs)
        os.remove(large)
        return ten / one, 1.2, (f"peak {one / 1e6:.1f} MB over {mb} MB of log ({sends:,} sends), "
                                f"{ten / 1e6:.1f} MB over {mb * 10} MB ({sends * 10:,} sends); 10,000 names")

    # ------------------------------------------------------------ download history

    def history_counting(self):
        """The counting tree's forced run with History set, against the same run
        without; the history in place is the report scenario's ten years of a
        busy BBS, as a counting run meets it on such a BBS."""
        root, env, big, mb, _, _ = self.counting_tree()
        path = os.path.join(root, "HISTORY.TSV")
        lines = write_history(path, 365 if self.quick else 3650)
        size = os.path.getsize(path)
        write_control(root, ["c:\\big.log"], farea=True, extra=("History c:\\history.tsv",), name="history.ctl")
        with_history = self.taly_job(root, env, "/f", ctl="history.ctl")
        ratio, t, w, rss = side_by_side(with_history, self.taly_job(root, env, "/f"), self.runs)
        os.remove(path)
        return ratio, 1.05, (f"with History {seconds(t)}, without {seconds(w)}; {mb} MB log, a history of "
                             f"{lines:,} day lines ({size / MB:.0f} MB); peak {rss / 1e6:.1f} MB")

    def history_report(self):
        """A report run over a ten-year history of a busy BBS (3,650 days of about
        1,000 files each, of 20,000 distinct files), against awk summing the same
        file by name; and the report's peak memory against the bytes of the
        distinct names."""
        root, env = self.tree("history")
        path = os.path.join(root, "HISTORY.TSV")
        lines = write_history(path, 365 if self.quick else 3650)
        write_control(root, [], statistics_file=False, extra=(
            "History c:\\history.tsv", "TextOut c:\\top.txt", "TextLine @RANK@ @NAME@ @DLS@ @SHARE@ @LAST@",
            "RecentTextOut c:\\week.txt", "MonthTextOut c:\\month.txt"))
        awk = Job(["awk", "-F", "\t", "NR > 1 { n[$4] += $2 } END { for (f in n) print n[f], f }", path], root, env)
        taly = self.taly_job(root, env, "/s", "/!")
        ratio, t, a, _ = side_by_side(taly, awk, self.runs)
        rss = taly.peak_rss()
        size = os.path.getsize(path)
        return ratio, 2.0, (f"taly {seconds(t)}, awk {seconds(a)}; {lines:,} day lines ({size / MB:.0f} MB), "
                            f"{HISTORY_FILES:,} files; peak {rss / 1e6:.1f} MB")


HISTORY_FILES = 20000


def write_history(path, days):
    """A download history of a busy BBS: each day from 2017-01-01 on, 1,000 files
    of 20,000 downloaded; gives the number of day lines."""
    names = [f"c:\\files\\area{i % 200:03d}\\file{i:05d}.zip" for i in range(HISTORY_FILES)]
    pick = random.Random(11)
    start = datetime.date(2017, 1, 1)
    lines = 0
    with open(path, "w", newline="\n") as out:
        out.write("day\tcount\tarea\tname\n")
        for d in range(days):
            day = (start + datetime.timedelta(days=d)).isoformat()
            chosen = sorted(pick.sample(range(HISTORY_FILES), 1000))
            out.write("".join(f"{day}\t{1 + (i * 7 + d) % 13}\tArea{i % 200:03d}\t{names[i]}\n" for i in chosen))
            lines += len(chosen)
    return lines


def a_seed(area):
    return len(area) * 7919 + sum(map(ord, area[0]))


SCENARIOS = ["scan", "incremental", "counting", "second-run", "distinct", "list-copy", "init-date", "memory",
             "many-distinct", "touched-lists", "big-list", "small-log", "memory-distinct", "memory-sends",
             "history-counting", "history-report"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--taly", default=os.path.join(os.path.dirname(__file__), "..", "build", "taly"))
    parser.add_argument("--runs", type=int, default=None, help="pairs a scenario (default 5; 3 with --quick)")
    parser.add_argument("--quick", action="store_true",
                        help="smaller logs (20 MB) and 10 areas for init-date: a check that every scenario runs")
    parser.add_argument("--only", default=",".join(SCENARIOS), help="comma-separated scenarios to run")
    parser.add_argument("--keep", action="store_true", help="keep the temporary trees and say where")
    args = parser.parse_args()
    chosen = [s.strip() for s in args.only.split(",") if s.strip()]
    unknown = [s for s in chosen if s not in SCENARIOS]
    if unknown:
        sys.exit(f"unknown scenario(s): {', '.join(unknown)}; known: {', '.join(SCENARIOS)}")
    runs = args.runs or (3 if args.quick else 5)
    base = tempfile.mkdtemp(prefix="taly-bench-")
    bench = Bench(os.path.abspath(args.taly), base, runs, args.quick)
    try:
        for name in chosen:
            Spread.last = None
            results = getattr(bench, name.replace("-", "_"))()
            for ratio, target, detail, *spread in results if isinstance(results, list) else [results]:
                spread = spread[0] if spread else Spread.last
                verdict = "ok" if ratio <= target else "OVER"
                around = f"; {spread.text()}" if spread else ""
                print(f"{name + ':':<16}{ratio:8.2f}  (target <= {target:g}, {verdict}{around}; {detail})", flush=True)
    finally:
        if args.keep:
            print(f"trees kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
