#!/usr/bin/env python3
"""The whole load of a track as the user meets it, for the whole process tree (the program
and the browser engine's processes), beside gpsbabel reading and converting the same file.

Each program folder is run by turns with no track and with the track, --runs times, on the
current display (run it under xvfb-run), with map tiles from a tile server on 127.0.0.1 and
every other service pointed at a closed port on 127.0.0.1 (the map script is the
program's own, from its folder). Idle is the last moment the
tree's CPU time grew before it stayed unchanged for --quiet seconds. Printed, as medians:
the views built (the engine's first process appears: the map page is loaded after the
views), the tree idle and its CPU, the tree's peak (summed resident memory) and the engine's
share, each net of the bare start-up where it says so; then gpsbabel's time and peak.

    map_tree.py [--runs N] [--quiet S] TRACK FOLDER [FOLDER...]   (FOLDER: a build's bin)
"""
import argparse
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zlib
import struct


def png(r, g, b, size=256):
    """A picture of one colour, as a tile."""
    raw = b"".join(b"\0" + bytes((r, g, b)) * size for _ in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


TILE = png(70, 180, 70)


class Tiles(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(len(TILE)))
        self.end_headers()
        self.wfile.write(TILE)

    def log_message(self, *args):
        pass


def tree(root):
    """The process ids of root and all below it."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(name))
            except (OSError, ValueError, IndexError):
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def sample(pid):
    """(CPU ticks, resident kB, is an engine process) of one process, or None"""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        with open(f"/proc/{pid}/statm") as f:
            rss = int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024
        return int(fields[11]) + int(fields[12]), rss, name.startswith("QtWebEngine")
    except (OSError, ValueError, IndexError):
        return None


def run(command, quiet, timeout):
    """(idle s, tree CPU s, tree peak MB, engine peak MB, engine CPU s, engine start s or None)"""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    gone = {}  # CPU ticks of processes of the tree that have ended
    last_ticks, last_change = -1, start
    peak = engine_peak = 0
    engine_ticks = 0
    engine_at = None
    seen = {}
    try:
        while True:
            time.sleep(0.02)
            now = time.monotonic()
            if process.poll() is not None:
                raise RuntimeError(f"{command[0]} ended ({process.returncode})")
            ticks = rss = engine_rss = engine_now = 0
            current = {}
            for pid in tree(process.pid):
                s = sample(pid)
                if s:
                    current[pid] = s
            for pid, s in seen.items():
                if pid not in current:
                    gone[pid] = s
            seen.update(current)
            for pid, (t, r, engine) in current.items():
                ticks += t
                rss += r
                if engine:
                    engine_rss += r
                    engine_now += t
                    if engine_at is None:
                        engine_at = now - start
            ticks += sum(s[0] for p, s in gone.items() if p not in current)
            engine_ticks = max(engine_ticks, engine_now)
            peak, engine_peak = max(peak, rss), max(engine_peak, engine_rss)
            if ticks != last_ticks:
                last_ticks, last_change = ticks, now
            elif now - last_change >= quiet or now - start > timeout:
                break
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
            process.wait()
    hz = os.sysconf("SC_CLK_TCK")
    return (last_change - start, last_ticks / hz, peak / 1024, engine_peak / 1024,
            engine_ticks / hz, engine_at)


def program_copy(folder, work):
    """A program folder of its own (settings and cache written there)."""
    copy = tempfile.mkdtemp(dir=work)
    shutil.copytree(folder, copy, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns("cache", "Vortelan.ini"))
    return os.path.join(copy, "Vortelan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quiet", type=float, default=1.5)
    parser.add_argument("--timeout", type=float, default=600.0)
    parser.add_argument("track")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tiles)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    tiles = f"http://127.0.0.1:{server.server_address[1]}/{{z}}/{{x}}/{{y}}.png Tiles"
    os.environ.update({"VORTELAN_MAP_TILES_PHYSICAL": tiles, "VORTELAN_MAP_TILES_NORMAL": tiles,
                       "VORTELAN_UPDATE_HOST": "127.0.0.1:1",
                       "VORTELAN_IBPINDEX_BASE": "http://127.0.0.1:1/"})
    # The map script stays the program's own (the "mapapi" folder beside it, a file address).
    os.environ.pop("VORTELAN_MAP_VENDOR_URL", None)
    work = tempfile.mkdtemp()
    try:
        programs = [program_copy(f, work) for f in args.folders]
        results = {f: ([], []) for f in args.folders}
        babel = []
        for _ in range(args.runs):  # by turns, so that the machine's load falls alike
            for folder, program in zip(args.folders, programs):
                bare, loaded = results[folder]
                bare.append(run([program], args.quiet, args.timeout))
                loaded.append(run([program, args.track], args.quiet, args.timeout))
            t0 = time.monotonic()
            out = subprocess.run(["/usr/bin/time", "-f", "%M", "gpsbabel", "-t", "-i", "gpx",
                                  "-f", args.track, "-o", "ozi", "-F",
                                  os.path.join(work, "out.plt")],
                                 capture_output=True, text=True)
            babel.append((time.monotonic() - t0, int(out.stderr.split()[-1]) / 1024))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        server.shutdown()

    med = statistics.median
    b_time, b_peak = med(x[0] for x in babel), med(x[1] for x in babel)
    print(f"gpsbabel GPX to PLT: {b_time:.2f} s, peak {b_peak:.0f} MB")
    for folder in args.folders:
        bare, loaded = results[folder]
        start = med(b[0] for b in bare)
        idle = med(l[0] - b[0] for l, b in zip(loaded, bare))
        built = [l[5] - b[0] for l, b in zip(loaded, bare) if l[5] is not None]
        print(f"{folder}: bare start-up {start:.2f} s; views built "
              f"{med(built) if built else float('nan'):.2f} s; tree idle {idle:.2f} s "
              f"({idle / b_time:.2f}x gpsbabel), tree CPU {med(l[1] for l in loaded):.1f} s "
              f"(engine {med(l[4] for l in loaded):.1f} s); tree peak "
              f"{med(l[2] for l in loaded):.0f} MB (engine {med(l[3] for l in loaded):.0f} MB) "
              f"(medians of {args.runs}, net of the bare start-up where it says so)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
