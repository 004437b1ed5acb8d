#!/usr/bin/env python3
"""TALY benchmark: builds a synthetic BBS deterministically and prints, each as the
median of runs measured side by side, three ratios:

  scan         a forced counting run (/f) over a large log that sends few distinct
               files, against `grep -F -c` with the same search strings
  incremental  a second run over the same unchanged 1 MB log, against the same grep
  memory       peak resident memory of a run whose logs hold N sent-file lines,
               against the total bytes of the names on the download list

Usage: bench/taly_bench.py [--taly build/taly] [--scan-mb 200] [--memory-lines 1000000] [--runs 5]
"""
import argparse
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

MAILER_STRINGS = ["Sending", "Sent-Zmodem", "File sent:"]
BUILTIN = "DL-"


def write_bbs(root, areas=8, files_per_area=40):
    """Areas in an ASCII area file, each with a FILES.BBS; gives the file names."""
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


def write_control(root, logs, statistics_file=True):
    lines = ["CounterStyle 1", "CounterLength 5", "AsciiAreaFile c:\\areas.txt", "IgnoreTic Yes"]
    lines += [f"MailerString {s}" for s in MAILER_STRINGS]
    lines += [f"BBSLog {log}" for log in logs]
    if statistics_file:
        lines.append("Statistics c:\\taly.sta")
    with open(os.path.join(root, "taly.ctl"), "w") as out:
        out.write("\r\n".join(lines) + "\r\n")


def write_log(path, size_bytes=None, sent_lines=None, names=(), sent_share=0.05, seed=1):
    """A mailer/BBS log of about size_bytes, or with exactly sent_lines sent-file lines."""
    rng = random.Random(seed)
    filler = [
        "+ 21 Dec 20:01:12 BINK Begin, BinkleyTerm 2.60",
        "= 21 Dec 20:01:40 BINK Incoming call from 2:280/1027",
        ": 21 Dec 20:02:10 BINK CPS: 2345 (12345 bytes) efficiency 96%",
        "  21 Dec 20:02:11 BINK Session with 2:280/1027 ended",
        "# 21 Dec 20:02:12 BINK Mail packet 0000FFFE.PKT received",
    ]
    sent_forms = [
        "+ 21 Dec 20:03:10 BINK Sending {}",
        ": 21 Dec 20:03:10 MAX  DL-Z {}",
        "+ 21 Dec 20:03:10 BINK Sent-Zmodem {}; 12345 bytes",
        "+ 21 Dec 20:03:10 BINK File sent: {}",
    ]
    written = 0
    sent = 0
    name_bytes = 0
    chunk = []
    with open(path, "wb") as out:
        while True:
            if sent_lines is not None and sent >= sent_lines:
                break
            if size_bytes is not None and written >= size_bytes:
                break
            if rng.random() < sent_share:
                name = rng.choice(names)
                line = rng.choice(sent_forms).format(name)
                sent += 1
                name_bytes += len(name)
            else:
                line = rng.choice(filler)
            chunk.append(line)
            written += len(line) + 2
            if len(chunk) >= 10000:
                out.write(("\r\n".join(chunk) + "\r\n").encode())
                chunk = []
        if chunk:
            out.write(("\r\n".join(chunk) + "\r\n").encode())
    return sent, name_bytes


def timed(cmd, cwd, env):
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


def grep_cmd(log):
    cmd = ["grep", "-F", "-c"]
    for s in MAILER_STRINGS + [BUILTIN]:
        cmd += ["-e", s]
    return cmd + [log]


def median_ratio(pairs):
    return statistics.median(a / b for a, b in pairs)


def side_by_side(taly_cmd, log, root, env, runs):
    """Times taly and grep on the log in turns; gives the median ratio and the pairs."""
    pairs = []
    for _ in range(runs):
        t, _, rc = timed(taly_cmd, root, env)
        g, _, _ = timed(grep_cmd(log), root, env)
        if rc != 0:
            sys.exit(f"taly failed with exit code {rc}")
        pairs.append((t, g))
    return median_ratio(pairs), pairs


def bench_scan(taly, root, env, mb, runs, names):
    log = os.path.join(root, "big.log")
    write_log(log, size_bytes=mb * 1024 * 1024, names=names[:20], sent_share=0.02, seed=2)
    write_control(root, ["c:\\big.log"], statistics_file=False)
    return side_by_side([taly, "/cc:\\taly.ctl", "/f"], log, root, env, runs)


def bench_incremental(taly, root, env, runs, names):
    log = os.path.join(root, "small.log")
    write_log(log, size_bytes=1024 * 1024, names=names, sent_share=0.05, seed=3)
    write_control(root, ["c:\\small.log"], statistics_file=False)
    timed([taly, "/cc:\\taly.ctl"], root, env)  # the first run reads it all and remembers
    return side_by_side([taly, "/cc:\\taly.ctl"], log, root, env, runs)


def bench_memory(taly, root, env, lines, names):
    log = os.path.join(root, "many.log")
    sent, name_bytes = write_log(log, sent_lines=lines, names=names, sent_share=0.5, seed=4)
    write_control(root, ["c:\\many.log"])
    _, rss, rc = timed([taly, "/cc:\\taly.ctl", "/f"], root, env)
    if rc != 0:
        sys.exit(f"taly failed with exit code {rc}")
    return rss / name_bytes, rss, name_bytes, sent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--taly", default=os.path.join(os.path.dirname(__file__), "..", "build", "taly"))
    parser.add_argument("--scan-mb", type=int, default=200)
    parser.add_argument("--memory-lines", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    taly = os.path.abspath(args.taly)
    root = tempfile.mkdtemp(prefix="taly-bench-")
    env = dict(os.environ, TALY_DRIVE_C=root)
    try:
        names = write_bbs(root)
        scan, pairs = bench_scan(taly, root, env, args.scan_mb, args.runs, names)
        print(f"scan:        {scan:.2f}  (target <= 2.0; taly {statistics.median(p[0] for p in pairs):.3f}s,"
              f" grep {statistics.median(p[1] for p in pairs):.3f}s, {args.scan_mb} MB log)")
        incremental, pairs = bench_incremental(taly, root, env, args.runs, names)
        print(f"incremental: {incremental:.2f}  (target <= 1.5; taly {statistics.median(p[0] for p in pairs)*1000:.1f}ms,"
              f" grep {statistics.median(p[1] for p in pairs)*1000:.1f}ms, 1 MB log)")
        memory, rss, name_bytes, sent = bench_memory(taly, root, env, args.memory_lines, names)
        print(f"memory:      {memory:.2f}  (target <= 4; peak {rss/1e6:.1f} MB for {sent} names of"
              f" {name_bytes/1e6:.1f} MB)")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
