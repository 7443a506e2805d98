#!/usr/bin/python3
"""Times full reads of the program's accessible tree, as a screen reader makes them from its
own process over the accessibility bus, while the walk animation plays (and before it, idle).

Run it where an X server and an accessibility bus are up, e.g.
    xvfb-run -a -s "-screen 0 1280x1024x24" tests/with-accessibility-bus.sh \
        bench/accessible_read.py build/bin/Vortelan TRACK [--reads N] [--speed 1..5]

A read asks every object for its name, role and states and walks into its children, except
the cells of tables (as a reader does not read a whole table at once). Prints the median and
the largest of the reads, idle and while playing, with the animation steps made meanwhile.
Needs python3-pyatspi.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

import pyatspi


def find_app(pid, timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.5)
    raise SystemExit("the program did not appear on the accessibility bus")


def walk(node, found):
    """Every object below node, tables not entered; found(node) may return True to stop."""
    stack = [node]
    count = 0
    while stack:
        n = stack.pop()
        if n is None:
            continue
        count += 1
        n.name
        role = n.getRole()
        n.getState()
        if found and found(n):
            return n
        if role == pyatspi.ROLE_TABLE:
            continue
        for i in range(n.childCount):
            stack.append(n.getChildAtIndex(i))
    return None if found else count


def by_name(app, names, roles=None):
    return walk(app, lambda n: n.name in names and (roles is None or n.getRole() in roles))


def step_label(app):
    label = walk(app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and "/" in (n.name or "")
                 and n.name.split("/")[0].isdigit())
    return int(label.name.split("/")[0]) if label else None


def timed_reads(app, count):
    times = []
    for _ in range(count):
        start = time.monotonic()
        objects = walk(app, None)
        times.append(time.monotonic() - start)
    return times, objects


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("track")
    parser.add_argument("--reads", type=int, default=5)
    parser.add_argument("--speed", type=int, default=5)
    args = parser.parse_args()

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([args.program, args.track], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = find_app(program.pid, 60)
        time.sleep(8)  # the track's views and the browser engine come up
        show = by_name(app, ["View track", "Ver Track"])
        if show is None:
            raise SystemExit("no command that shows the diagram")
        show.queryAction().doAction(0)
        time.sleep(2)
        idle, objects = timed_reads(app, args.reads)
        speed = by_name(app, ["Anim. speed:", "Vel. Anim:"], [pyatspi.ROLE_SCROLL_BAR])
        if speed is not None:
            speed.queryValue().currentValue = args.speed
        play = by_name(app, ["Start/resume the animation", "Comenzar/reanudar la animación"], [pyatspi.ROLE_PUSH_BUTTON])
        if play is None:
            raise SystemExit("no play button")
        play.queryAction().doAction(0)
        time.sleep(1)
        first = step_label(app)
        start = time.monotonic()
        playing, _ = timed_reads(app, args.reads)
        elapsed = time.monotonic() - start
        last = step_label(app)
        print(f"objects read: {objects}")
        print(f"idle read: median {statistics.median(idle):.3f} s, largest {max(idle):.3f} s")
        print(f"read while playing: median {statistics.median(playing):.3f} s, "
              f"largest {max(playing):.3f} s, all {' '.join(f'{t:.2f}' for t in playing)}")
        if first is not None and last is not None:
            print(f"animation steps during the reads: {last - first} in {elapsed:.1f} s")
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()


if __name__ == "__main__":
    sys.exit(main())
