#!/usr/bin/env python3
"""Measures what the main window costs while the overview shows its insight ticker.

Starts the real application on a private X server (Xvfb, Mesa's software
OpenGL as on a machine without a GPU) under openbox, on a year of generated
usage that ends today (scripts/generate-usage.py, kept in --cache with the
roll-ups the application builds on its first start), in a private HOME and
XDG world with onboarding done, so the main window opens on the overview of
today. Qt and the application choose the renderer as they would for a user
(nothing is forced from outside unless --env says so). Then, in turn:

- shown: the window open, the ticker scrolling (the window's picture is
  checked to change within half a second);
- minimised: iconified through the window manager;
- shown again: restored (checked to move again; not measured);
- hidden: closed with Alt+F4, which hides the window (Kelvra keeps running).

For each it reads the CPU time of the whole application process (user +
system, all threads, from /proc) over --seconds, --phase-settle seconds
after the change (a change of focus stores a session and the snapshot
writer follows; those are one-offs, not the window's cost), and prints it
as a percentage of one CPU; the X server's share is printed beside it. --runs
starts the application afresh for each run; --cpu pins the application to
one CPU with taskset.

Usage: measure_window_cpu.py KELVRA_BINARY [--seconds 30] [--settle 45]
           [--phase-settle 15] [--runs 3] [--cpu N] [--days 365] [--cache DIR] [--demo]
           [--env KEY=VALUE]... [--preference KEY=JSON]... [--json FILE] [--keep-logs DIR]
           [--shown-only] [--max-shown 15] [--max-hidden 0.5]

Exits 1 when a phase is above its limit (shown: --max-shown; minimised and
hidden: --max-hidden), or when the ticker did not move while shown.
"""
import argparse
import ctypes
import datetime as dt
import hashlib
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
sys.path.insert(0, os.path.join(HERE, "..", "stall"))
from measure_idle import (CLK_TCK, application_command, application_environment, cpu_ticks,  # noqa: E402
                          find_application, make_world, read, start_xvfb, stop_application)
from measure_stalls import year_database  # noqa: E402

PHASES = ("shown", "minimised", "hidden")


class Screen:
    """Reads a window's picture from the X server (libX11 through ctypes)."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # An unmapped window answers BadMatch; Xlib's default handler would end this script.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.handler = handler_type(lambda _display, _event: 0)
        self.x11.XSetErrorHandler(self.handler)
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open the X display {display}")

    def picture(self, window, width, height):
        """A digest of the window's pixels, or None when the window cannot be read (unmapped)."""
        image = self.x11.XGetImage(self.display, window, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        contents = image.contents
        return hashlib.sha1(ctypes.string_at(contents.data, contents.bytes_per_line * contents.height)).hexdigest()

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Session:
    """One application run in a private world on its own X server and window manager."""

    def __init__(self, binary, database, args, preferences):
        self.root = tempfile.mkdtemp(prefix="kelvra-window-cpu.")
        self.folders = make_world(self.root)
        settings = os.path.join(self.folders["config"], "kelvra", "preferences.json")
        with open(settings, encoding="utf-8") as handle:
            stored = json.load(handle)
        stored.update(preferences)
        with open(settings, "w", encoding="utf-8") as handle:
            json.dump(stored, handle)
        self.data = os.path.join(self.folders["data"], "kelvra")
        if database:
            os.makedirs(self.data, mode=0o700, exist_ok=True)
            shutil.copyfile(database, os.path.join(self.data, "screentime.db"))
        self.xvfb, self.display = start_xvfb(self.root)
        self.env = application_environment(self.folders, self.root, self.display)
        for assignment in args.env:
            key, _, value = assignment.partition("=")
            self.env[key] = value
        self.window_manager = None
        if shutil.which("openbox"):
            self.window_manager = subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wrap = ["taskset", "-c", str(args.cpu)] if args.cpu is not None else []
        command = application_command(binary, wrap, root=self.root)
        if args.demo:
            command.append("--demo")
        self.log_path = os.path.join(self.root, "kelvra.log")
        self.log = open(self.log_path, "w", encoding="utf-8")
        self.app = subprocess.Popen(command, env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        self.pid = find_application(self.app.pid, os.path.basename(binary))
        self.screen = None
        self.window = None

    def alive(self):
        return self.app.poll() is None

    def cpu(self, seconds):
        """CPU % of one CPU of the application and of the X server over `seconds`."""
        app_before = cpu_ticks(f"/proc/{self.pid}/stat")
        x_before = cpu_ticks(f"/proc/{self.xvfb.pid}/stat")
        started = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - started
        app_after = cpu_ticks(f"/proc/{self.pid}/stat")
        x_after = cpu_ticks(f"/proc/{self.xvfb.pid}/stat")
        return (100.0 * (app_after - app_before) / CLK_TCK / elapsed,
                100.0 * (x_after - x_before) / CLK_TCK / elapsed, elapsed)

    def wait_quiet(self, timeout, limit=3.0):
        """Waits until two 3-second windows in a row stay under `limit` % (the first loads done)."""
        deadline = time.monotonic() + timeout
        quiet = 0
        while time.monotonic() < deadline and self.alive():
            quiet = quiet + 1 if self.cpu(3)[0] < limit else 0
            if quiet == 2:
                return True
        return False

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True).stdout

    def find_window(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--pid", str(self.pid), "--name", "^Kelvra$").split()
            if found:
                self.window = int(found[0])
                geometry = self.xdotool("getwindowgeometry", str(self.window))
                size = re.search(r"Geometry: (\d+)x(\d+)", geometry)
                self.size = (int(size[1]), int(size[2])) if size else (1360, 860)
                self.screen = Screen(self.display)
                return True
            time.sleep(0.5)
        return False

    def mapped(self):
        visible = self.xdotool("search", "--onlyvisible", "--pid", str(self.pid), "--name", "^Kelvra$").split()
        return str(self.window) in visible

    def moving(self, gap=0.5):
        """Whether the window's picture changes within `gap` seconds (the ticker scrolls)."""
        first = self.screen.picture(self.window, *self.size)
        time.sleep(gap)
        second = self.screen.picture(self.window, *self.size)
        return first is not None and second is not None and first != second

    def minimise(self):
        self.xdotool("windowminimize", "--sync", str(self.window))

    def restore(self):
        self.xdotool("windowactivate", "--sync", str(self.window))

    def close_window(self):
        # Through the window manager, as a user closes it: WM_DELETE_WINDOW.
        self.xdotool("windowactivate", "--sync", str(self.window))
        self.xdotool("key", "--clearmodifiers", "alt+F4")

    def renderer_line(self):
        self.log.flush()
        lines = [line for line in read(self.log_path).splitlines() if "renderer" in line.lower()]
        return lines[0] if lines else "(the log names no renderer)"

    def stop(self, keep_database=None, keep_log=None):
        try:
            if self.screen:
                self.screen.close()
            stop_application(self.app, self.pid)
            if keep_database:
                copy_database(os.path.join(self.data, "screentime.db"), keep_database)
        finally:
            if keep_log:
                self.log.flush()
                shutil.copyfile(self.log_path, keep_log)
            if self.window_manager:
                self.window_manager.terminate()
                self.window_manager.wait()
            self.xvfb.terminate()
            self.xvfb.wait()
            self.log.close()
            shutil.rmtree(self.root, ignore_errors=True)


def copy_database(source, target):
    """Copies a database with what its write-ahead log still holds, into one checked file."""
    for suffix in ("", "-wal"):
        if os.path.exists(source + suffix):
            shutil.copyfile(source + suffix, target + suffix)
    connection = sqlite3.connect(target)
    try:
        connection.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        check = connection.execute("PRAGMA quick_check").fetchone()[0]
    finally:
        connection.close()
    if check != "ok":
        sys.exit(f"the prepared database is damaged: {check}")


def prepared_database(binary, args, year=None):
    """The year ending today, opened once by the application so that its roll-ups exist.

    `year`: (name, make) for a year of another generator, where make() returns the database's path;
    scripts/generate-usage.py's year when None."""
    today = dt.date.today().isoformat()
    name = f"screentime-{args.days}d-to-{today}" if year is None else f"{year[0]}-{args.days}d-to-{today}"
    prepared = os.path.join(args.cache, f"{name}-prepared.db")
    if os.path.exists(prepared):
        return prepared
    database = year_database(args.cache, args.days, end=today) if year is None else year[1]()
    print("preparing the roll-ups of the generated year (once per day and size)...", flush=True)
    session = Session(binary, database, args, {"insightTickerAutoScroll": False})
    try:
        if not session.wait_quiet(timeout=900):
            sys.exit("the application did not settle on the generated year; log:\n" + read(session.log_path)[-4000:])
    finally:
        session.stop(keep_database=prepared + ".part")
    os.replace(prepared + ".part", prepared)
    return prepared


def run_once(binary, database, args, preferences, number):
    session = Session(binary, database, args, preferences)
    result = {"problems": []}
    try:
        time.sleep(args.settle)
        if not session.alive() or not session.find_window():
            sys.exit("the main window did not open; log:\n" + read(session.log_path)[-4000:])
        result["renderer"] = session.renderer_line()
        result["ticker moving"] = session.moving()
        if not result["ticker moving"]:
            result["problems"].append("the window did not change while shown (no ticker, or it stands still)")
        result["shown"] = session.cpu(args.seconds)
        if args.shown_only:
            pass
        elif session.window_manager:
            session.minimise()
            time.sleep(args.phase_settle)
            if session.mapped():
                result["problems"].append("the window manager did not minimise the window")
            result["minimised"] = session.cpu(args.seconds)
            session.restore()
            time.sleep(2)
            result["moving again"] = session.moving()
            if result["ticker moving"] and not result["moving again"]:
                result["problems"].append("the ticker did not move again after the window was restored")
            session.close_window()
            time.sleep(args.phase_settle)
            if session.mapped():
                result["problems"].append("the window did not hide on close")
            result["hidden"] = session.cpu(args.seconds)
        else:
            result["problems"].append("no openbox: minimised and hidden not measured")
        if not session.alive():
            result["problems"].append("the application ended during the run")
    finally:
        session.stop(keep_log=os.path.join(args.keep_logs, f"run-{number}.log") if args.keep_logs else None)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=30, help="length of each measured phase")
    parser.add_argument("--settle", type=float, default=45,
                        help="seconds from the start to the first phase (the first loads, the prefetch 10 s after "
                             "start, the first snapshot write 30 s after)")
    parser.add_argument("--phase-settle", type=float, default=15,
                        help="seconds between a change of the window and its measurement: the focus change stores "
                             "a session, and the snapshot writer follows 10 s later")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cpu", type=int, help="pin the application to this CPU (taskset -c)")
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "kelvra-window-cpu-bench"))
    parser.add_argument("--demo", action="store_true", help="the demo's sample data instead of a generated year")
    parser.add_argument("--env", action="append", default=[], help="KEY=VALUE set for the application")
    parser.add_argument("--preference", action="append", default=[], help="KEY=JSON stored before the start")
    parser.add_argument("--shown-only", action="store_true", help="measure the shown window only")
    parser.add_argument("--max-shown", type=float, default=15.0, help="percent of one CPU")
    parser.add_argument("--max-hidden", type=float, default=0.5, help="percent of one CPU")
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--keep-logs", metavar="DIR", help="keep each run's application log here")
    args = parser.parse_args()
    if not shutil.which("xdotool"):
        sys.exit("xdotool is needed")

    preferences = {}
    for assignment in args.preference:
        key, _, value = assignment.partition("=")
        preferences[key] = json.loads(value)
    database = None if args.demo else prepared_database(args.binary, args)

    if args.keep_logs:
        os.makedirs(args.keep_logs, exist_ok=True)
    runs = [run_once(args.binary, database, args, preferences, number) for number in range(1, args.runs + 1)]

    pinned = f"pinned to CPU {args.cpu}" if args.cpu is not None else "not pinned"
    print(f"{len(runs)} run(s) of {args.seconds:.0f} s per phase after {args.settle:.0f} s of settling; "
          f"{'demo data' if args.demo else f'{args.days} days of generated usage ending today'}; {pinned}; "
          f"extra environment: {' '.join(args.env) or 'none'}")
    print(f"renderer: {runs[0].get('renderer', '?')}")
    print(f"{'run':<5}" + "".join(f"{phase + ' %':>14}{'(X server)':>12}" for phase in PHASES))
    for number, run in enumerate(runs, 1):
        cells = []
        for phase in PHASES:
            if phase in run:
                cells.append(f"{run[phase][0]:>14.2f}{run[phase][1]:>12.2f}")
            else:
                cells.append(f"{'-':>14}{'':>12}")
        print(f"{number:<5}" + "".join(cells))
    summary = {}
    for phase in PHASES:
        values = [run[phase][0] for run in runs if phase in run]
        if values:
            summary[phase] = {"median": statistics.median(values), "min": min(values), "max": max(values),
                              "runs": values}
            print(f"{phase}: median {summary[phase]['median']:.2f} % of one CPU "
                  f"(min {summary[phase]['min']:.2f}, max {summary[phase]['max']:.2f})")

    status = 0
    for number, run in enumerate(runs, 1):
        for problem in run["problems"]:
            print(f"run {number}: {problem}")
            status = 1
    if "shown" in summary and summary["shown"]["median"] > args.max_shown:
        print(f"FAIL: shown {summary['shown']['median']:.2f} % above {args.max_shown} %")
        status = 1
    for phase in ("minimised", "hidden"):
        if phase in summary and summary[phase]["median"] > args.max_hidden:
            print(f"FAIL: {phase} {summary[phase]['median']:.2f} % above {args.max_hidden} %")
            status = 1
    if args.json:
        with open(args.json, "w", encoding="utf-8") as handle:
            json.dump({"summary": summary, "runs": runs, "seconds": args.seconds, "cpu": args.cpu,
                       "env": args.env, "demo": args.demo}, handle, indent=2)
    return status


if __name__ == "__main__":
    sys.exit(main())
