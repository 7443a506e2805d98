#!/usr/bin/env python3
"""Times a program from its command line until it goes idle, as seen from outside.

Idle is the last moment its CPU time (all threads) grew before it stayed unchanged for
--quiet seconds; the program is then ended. With a track, the program is run alone and with
the track by turns, --runs times each, and the medians are printed: the bare start-up (time
to idle, CPU, resident memory then, peak) and the whole load (time to idle minus the bare
start-up's, peak). The program starts its browser engine once the track's views are built;
that start shows as the engine's library pages coming in (file-backed resident memory more
than 2 MB above the bare start-up's): the load until then (time and peak just before) is
printed too.

    until_idle.py [--runs N] [--quiet S] [--label TEXT] PROGRAM [TRACK]
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of the whole process


def memory_kb(pid):
    """(resident, peak, file-backed resident) in kB"""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssFile"):
                values[key] = int(rest.split()[0])
    return values.get("VmRSS", 0), values.get("VmHWM", 0), values.get("RssFile", 0)


ENGINE_PAGES_KB = 2 * 1024


def run_until_idle(command, quiet, timeout, bare_file_kb=None):
    """(seconds to idle, CPU seconds, resident MB at idle, peak MB, seconds to the engine's
    start or None, peak MB before it, file-backed resident kB at idle)"""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last_ticks, last_change = -1, start
    rss = peak = file_kb = 0
    engine_at, engine_peak = None, 0
    try:
        while True:
            time.sleep(0.005)
            now = time.monotonic()
            if process.poll() is not None:
                raise RuntimeError(f"{command[0]} ended ({process.returncode})")
            ticks = cpu_ticks(process.pid)
            previous_peak = peak
            rss, peak, file_kb = memory_kb(process.pid)
            if (engine_at is None and bare_file_kb is not None
                    and file_kb > bare_file_kb + ENGINE_PAGES_KB):
                engine_at, engine_peak = now - start, previous_peak
            if ticks != last_ticks:
                last_ticks, last_change = ticks, now
            elif now - last_change >= quiet or now - start > timeout:
                break
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
            process.wait()
    return (last_change - start, last_ticks / os.sysconf("SC_CLK_TCK"), rss / 1024, peak / 1024,
            engine_at, engine_peak / 1024, file_kb)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quiet", type=float, default=1.5)
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--label", default="Vortelan")
    parser.add_argument("program")
    parser.add_argument("track", nargs="?")
    args = parser.parse_args()

    bare, loaded = [], []
    for _ in range(args.runs):
        bare.append(run_until_idle([args.program], args.quiet, args.timeout))
        if args.track:
            loaded.append(run_until_idle([args.program, args.track], args.quiet, args.timeout,
                                         bare[-1][6]))

    def median(runs, i):
        return statistics.median(r[i] for r in runs)

    print(f"{args.label} start-up, no track: idle after {median(bare, 0):.3f} s, "
          f"cpu {median(bare, 1):.2f} s, memory {median(bare, 2):.0f} MB, "
          f"peak {median(bare, 3):.0f} MB (medians of {args.runs})")
    if loaded and all(l[4] is not None for l in loaded):
        built = [l[4] - b[0] for l, b in zip(loaded, bare)]
        print(f"{args.label} load until the views are built (the browser engine starts): "
              f"{statistics.median(built):.3f} s ({min(built):.3f}-{max(built):.3f}) after the "
              f"start-up, peak {median(loaded, 5):.0f} MB (medians of {args.runs})")
    if loaded:
        whole = [l[0] - b[0] for l, b in zip(loaded, bare)]
        print(f"{args.label} whole load: {statistics.median(whole):.3f} s "
              f"({min(whole):.3f}-{max(whole):.3f}) after the start-up, idle after "
              f"{median(loaded, 0):.3f} s, cpu {median(loaded, 1):.2f} s, "
              f"peak {median(loaded, 3):.0f} MB, with the engine (medians of {args.runs})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
