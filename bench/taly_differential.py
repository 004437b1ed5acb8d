#!/usr/bin/env python3
"""Differential check of two builds of TALY over random BBS trees: each tree is
copied, both builds run the same counting runs on their own copy, and every file
of the two trees (lists, backups, stat file, position files, journal, activity
log) and the console output of every run must be the same, byte for byte.

The clock is held still for both builds (a small library preloaded in front of
the C library's time functions, built here with the system's C compiler), so
that the activity log's times and the stat file's dates compare too.

Usage: bench/taly_differential.py --reference /path/to/old/taly [--taly build/taly]
                                  [--trees 200] [--seed 1] [--keep]
"""
import argparse
import filecmp
import os
import random
import shutil
import subprocess
import sys
import tempfile

# The log lines of the benchmark's trees: the sent-file forms of each mailer and
# the lines between them.
from taly_bench import FILLER, SENT_FORMS

FIXED_TIME = 1_766_000_000  # a Saturday evening in December 2025

CLOCK_SHIM = r"""
#include <sys/time.h>
#include <time.h>
static const time_t kFixed = %d;
time_t time(time_t* out) { if (out) *out = kFixed; return kFixed; }
int gettimeofday(struct timeval* tv, void* tz) { (void)tz; if (tv) { tv->tv_sec = kFixed; tv->tv_usec = 0; } return 0; }
int clock_gettime(clockid_t id, struct timespec* ts) {
  (void)id; if (ts) { ts->tv_sec = kFixed; ts->tv_nsec = 0; } return 0;
}
""" % FIXED_TIME

EXTENSIONS = ["ZIP", "ARJ", "LZH", "TXT", "TIC", "RAR"]


def build_shim(directory):
    source = os.path.join(directory, "clock.c")
    library = os.path.join(directory, "clock.so")
    with open(source, "w") as out:
        out.write(CLOCK_SHIM)
    subprocess.run(["cc", "-shared", "-fPIC", "-O1", "-o", library, source], check=True)
    return library


def random_case(rng, text):
    choice = rng.random()
    if choice < 0.6:
        return text
    if choice < 0.8:
        return text.lower()
    return "".join(c.lower() if rng.random() < 0.5 else c for c in text)


def counter_text(rng):
    """A counter field as a list may hold one, or nothing."""
    form = rng.random()
    if form < 0.15:
        return ""
    width = rng.choice([2, 3, 4, 5])
    value = rng.choice([0, 1, 7, 99, 65534, 65535, rng.randrange(10 ** width)])
    text = f"{value:{rng.choice(['', '0'])}{width}d}"
    return rng.choice(["[{}]", "({})", "<{}>", "{}"]).format(text)


def list_bytes(rng, names):
    """A FILES.BBS holding the names, with descriptions, continuation lines,
    comments, a wildcard entry now and then, and mixed line ends."""
    lines = []
    for name in names:
        if rng.random() < 0.1:
            lines.append(rng.choice(["", "-" * 30, "; a comment", " Area header"]))
        counter = counter_text(rng)
        gap = " " * rng.randrange(1, 4)
        description = "Description" + ("\xff" if rng.random() < 0.1 else "") + " of " + name
        lines.append(f"{name:<{rng.choice([12, 13, 14])}}{gap}{counter}{' ' if counter else ''}{description}")
        if rng.random() < 0.2:
            lines.append(" " * rng.randrange(1, 32) + "| more about it")
    if rng.random() < 0.1:
        lines.append("*.TXT        [  0] every text file")
    end = rng.choice(["\r\n", "\n", "\r\n"])
    text = end.join(lines) + (end if rng.random() < 0.9 else "")
    if rng.random() < 0.05:
        text += "\x1a"
    return text.encode("latin-1")


def write_tree(root, rng):
    """A random tree; gives the names a log can spell."""
    areas = rng.randrange(1, 7)
    area_lines = []
    spelt = []
    for a in range(areas):
        folder = f"area{a}"
        os.makedirs(os.path.join(root, "files", folder), exist_ok=True)
        area_lines.append(f"Area{a} c:\\files\\{folder}\\")
        names = [f"F{a}{i:03d}.{rng.choice(EXTENSIONS)}" for i in range(rng.randrange(1, 25))]
        names = list(dict.fromkeys(names))
        if rng.random() < 0.9:
            with open(os.path.join(root, "files", folder, "files.bbs"), "wb") as out:
                out.write(list_bytes(rng, names))
        spelt += [f"C:\\FILES\\AREA{a}\\{n}" for n in names]
        spelt.append(f"C:\\FILES\\AREA{a}\\NOTLISTED.ZIP")
    # Names the confinement changes (dots inside the drive) or refuses (above the
    # root, an unmapped drive).
    spelt += [n.replace("\\FILES\\", "\\FILES\\X\\..\\", 1) for n in rng.sample(spelt, min(3, len(spelt)))]
    spelt += ["C:\\ELSEWHERE\\LOST.ZIP", "D:\\CDROM\\DISC1\\FOUND.ARJ", "C:\\..\\..\\ETC\\PASSWD"]
    if rng.random() < 0.8:
        area_lines.append("Ghost c:\\files\\ghost\\")
    with open(os.path.join(root, "areas.txt"), "w") as out:
        out.write("\r\n".join(area_lines) + "\r\n")
    return spelt


def log_lines(rng, names, count):
    lines = []
    for _ in range(count):
        if rng.random() < 0.4:
            lines.append(rng.choice(FILLER))
            continue
        name = random_case(rng, rng.choice(names))
        if rng.random() < 0.1:
            name = name.rsplit(".", 1)[0] + ".tic"
        lines.append(rng.choice(SENT_FORMS).format(name))
    return lines


def write_control(root, rng):
    lines = [f"CounterStyle {rng.randrange(1, 5)}", f"CounterLength {rng.randrange(2, 6)}",
             "AsciiAreaFile c:\\areas.txt", "LogFile c:\\taly.log",
             "MailerString Sending", "MailerString Sent-Zmodem", "MailerString File sent:",
             "BBSLog c:\\one.log"]
    if rng.random() < 0.5:
        lines.append("MailerLog c:\\two.log")
    for keyword, chance in [("ZeroPadd Yes", 0.3), ("IgnoreTic Yes", 0.5), ("TicFile 1", 0.3),
                            ("KillHardSpace Yes", 0.3), ("Debug Yes", 0.3), ("Statistics c:\\taly.sta", 0.7),
                            (f"SkipLines {rng.randrange(1, 3)}", 0.2), ("History c:\\history.tsv", 0.3)]:
        if rng.random() < chance:
            lines.append(keyword)
    with open(os.path.join(root, "TALY.CTL"), "w") as out:
        out.write("\r\n".join(lines) + "\r\n")


def append_logs(root, rng, names):
    for log in ["one.log", "two.log"]:
        with open(os.path.join(root, log), "a", newline="") as out:
            out.write("".join(line + "\r\n" for line in log_lines(rng, names, rng.randrange(0, 60))))


def run(taly, root, switches, shim):
    env = dict(os.environ, TALY_DRIVE_C=root, LD_PRELOAD=shim)
    done = subprocess.run([taly, "/cc:\\taly.ctl"] + switches, cwd=root, env=env, capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def run_in_place(taly, tree, work, switches, shim):
    """Runs a build on a tree moved to the one path both builds run at, since
    messages name host paths."""
    os.rename(tree, work)
    try:
        return run(taly, work, switches, shim)
    finally:
        os.rename(work, tree)


def differences(a, b):
    """The paths under a and b whose bytes differ, or that only one of them holds."""
    found = []
    compare = filecmp.dircmp(a, b)
    found += [os.path.join(os.path.relpath(compare.left, a), n) for n in compare.left_only + compare.right_only]
    stack = [compare]
    while stack:
        node = stack.pop()
        for name in node.common_files:
            left, right = os.path.join(node.left, name), os.path.join(node.right, name)
            if not filecmp.cmp(left, right, shallow=False):
                found.append(os.path.relpath(left, a))
        found += [os.path.relpath(os.path.join(node.left, n), a) for n in node.left_only + node.right_only]
        stack += node.subdirs.values()
    return sorted(set(found))


def check_tree(number, rng, args, base, shim):
    old = os.path.join(base, f"t{number}-old")
    new = os.path.join(base, f"t{number}-new")
    os.makedirs(old)
    names = write_tree(old, rng)
    write_control(old, rng)
    steps = []
    for _ in range(rng.randrange(1, 4)):
        steps.append((rng.random(), [s for s, chance in [("/f", 0.3), ("ns", 0.2)] if rng.random() < chance]))
    shutil.copytree(old, new)
    work = os.path.join(base, "tree")
    for step, (seed, switches) in enumerate(steps):
        append_logs(old, random.Random(seed), names)
        append_logs(new, random.Random(seed), names)
        reference = run_in_place(args.reference, old, work, switches, shim)
        candidate = run_in_place(args.taly, new, work, switches, shim)
        where = f"tree {number} (seed {args.seed}), run {step + 1} {' '.join(switches)}"
        if reference != candidate:
            return f"{where}: exit code or console differs"
        args.raised += b"Incremented DLC" in reference[2]
        changed = differences(old, new)
        if changed:
            return f"{where}: files differ: {', '.join(changed)}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--taly", default=os.path.join(os.path.dirname(__file__), "..", "build", "taly"))
    parser.add_argument("--reference", required=True, help="the build whose behaviour is the reference")
    parser.add_argument("--trees", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", action="store_true", help="keep the trees and say where")
    args = parser.parse_args()
    args.taly, args.reference = os.path.abspath(args.taly), os.path.abspath(args.reference)
    args.raised = 0
    base = tempfile.mkdtemp(prefix="taly-diff-")
    failures = []
    try:
        shim = build_shim(base)
        rng = random.Random(args.seed)
        for number in range(args.trees):
            failure = check_tree(number, rng, args, base, shim)
            if failure:
                failures.append(failure)
                print(failure, flush=True)
        print(f"{args.trees - len(failures)} of {args.trees} trees gave the same bytes; "
              f"{args.raised} runs raised counters")
        if args.raised == 0:
            failures.append("no run raised a counter: the trees test nothing")
            print(failures[-1])
    finally:
        if args.keep:
            print(f"trees kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
