#!/usr/bin/env python3
"""Checks that no password character is stored when the password field's focus report comes late.

Starts the real application with input tracking on at Full content, on a private X server with openbox
and a private session bus that offers the real accessibility bus (at-spi2-core). In each run it opens a
GTK 3 login form (gtk_login_form.py: name, password, a button), types "alice" at 150 ms a key, Tab and
an 8-letter password (new each run) at a pace drawn from 150-600 ms a key, while the password field's
focus report is held up in one of three ways, by DELAY seconds from the Tab:

  handler  the form is busy in the name field's focus-out handler
  form     the form's process is stopped (SIGSTOP) while the keys reach the X server
  bus      the accessibility bus's daemon is stopped, so the report waits in the bus
  clock+   (1 s late, by the handler) and the application's wall clock set an hour ahead at the Tab
  clock-   the same, an hour back

The clock cases preload wall_clock_shim.c into the application (compiled here with cc). After the runs
the application quits and the script reads input-tracking.db: a run leaks when any key after its Tab
kept a character, or when a typed word holds its password. Then, with --editor, it types an editing
session into a GTK text view (text, Return, Tab, arrows, Backspace, clicks, pauses) and counts the
characters the database kept of those typed: what an editor session loses.

Usage: check_late_focus.py KELVRA_BINARY [--runs 20] [--cases handler:2.5,form:4,...] [--editor]
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import string
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
sys.path.insert(0, HERE)
from check_password_race import end_world, start_desktop, xdotool  # noqa: E402

NAME = "alice"
TAB = 48  # the stored key code of Tab
FORM = os.path.join(HERE, "gtk_login_form.py")
SYSTEM_PYTHON = "/usr/bin/python3"  # has the GObject bindings
DEFAULT_CASES = ["none:0"] + [f"{how}:{delay}" for how in ("handler", "form", "bus") for delay in (2.5, 4, 8)] + [
    "clock+:1", "clock-:1"]


def key(env, name):
    subprocess.run(["xdotool", "key", name], env=env, capture_output=True, timeout=20)


def type_slowly(env, text, interval):
    for ch in text:
        subprocess.run(["xdotool", "type", "--delay", "0", "--", ch], env=env, capture_output=True, timeout=20)
        time.sleep(interval)


def accessibility_bus_daemon(env):
    """The dbus-daemon that this world's bus launcher started for the accessibility bus."""
    reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                            "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.a11y.Bus"],
                           env=env, capture_output=True, text=True, timeout=20).stdout.split()
    launcher = reply[-1] if reply else None
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat", encoding="utf-8") as handle:
                stat = handle.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        if comm == "dbus-daemon" and stat[stat.rindex(")") + 2:].split()[1] == launcher:
            return int(pid)
    sys.exit("no accessibility bus daemon in this world")


def stop_for(pid, seconds):
    os.kill(pid, signal.SIGSTOP)
    timer = threading.Timer(seconds, lambda: os.kill(pid, signal.SIGCONT))
    timer.start()
    return timer


class WallClock:
    def __init__(self, root):
        self.path = os.path.join(root, "wall-offset")
        self.set(0)

    def set(self, seconds):
        with open(self.path, "r+b" if os.path.exists(self.path) else "wb") as handle:
            handle.write(struct.pack("q", int(seconds * 1e9)))


def open_window(env, title, arguments):
    window = subprocess.Popen([SYSTEM_PYTHON, FORM, *arguments], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    found = xdotool(env, "search", "--sync", "--onlyvisible", "--name", f"^{title}$")
    if found:
        xdotool(env, "windowactivate", "--sync", found[0])
    return window, found


def one_run(env, how, delay, clock, password, interval):
    handler = delay if how in ("handler", "clock+", "clock-") else 0
    form, found = open_window(env, "Login", ["--slow-focus-out", str(handler)] if handler else [])
    timer = None
    try:
        if not found:
            return False
        time.sleep(1)  # the name field takes the focus and says so
        type_slowly(env, NAME, 0.15)
        if how == "form":
            timer = stop_for(form.pid, delay)
        elif how == "bus":
            timer = stop_for(accessibility_bus_daemon(env), delay)
        key(env, "Tab")
        if how == "clock+":
            clock.set(3600)
        elif how == "clock-":
            clock.set(-3600)
        time.sleep(interval)
        type_slowly(env, password, interval)
        time.sleep(max(delay, 0) + 2.5)  # the report has come and what waited for it is decided
        return True
    finally:
        if timer:
            timer.join()
        form.terminate()
        form.wait()
        clock.set(0)
        time.sleep(0.3)


EDITOR_SESSION = [
    ("type", "Dear team,"), ("key", "Return"), ("key", "Return"), ("type", "the build is green again."),
    ("pause", 2.5), ("key", "Return"), ("key", "Tab"), ("type", "- tests pass"), ("key", "Return"),
    ("key", "Tab"), ("type", "- docs updated"), ("key", "Up"), ("key", "End"), ("pause", 3),
    ("type", " today"), ("key", "BackSpace"), ("key", "BackSpace"), ("type", "ay"), ("click", None),
    ("pause", 1), ("type", "Thanks"), ("key", "ctrl+End"), ("key", "Return"), ("type", "Kind regards"),
    ("pause", 2.5), ("key", "Return"), ("type", "Sam"),
]


def editor_session(env):
    """Types EDITOR_SESSION into a GTK text view; returns the characters typed."""
    window, found = open_window(env, "Editor", ["--editor"])
    typed = ""
    try:
        if not found:
            return None
        time.sleep(1)
        for action, value in EDITOR_SESSION:
            if action == "type":
                type_slowly(env, value, 0.12)
                typed += value
            elif action == "key":
                key(env, value)
                time.sleep(0.15)
            elif action == "click":
                xdotool(env, "mousemove", "--window", found[0], "60", "20", "click", "1")
                time.sleep(0.15)
            elif action == "pause":
                time.sleep(value)
        time.sleep(3)
        return typed
    finally:
        window.terminate()
        window.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--cases", default=",".join(DEFAULT_CASES),
                        help="HOW:DELAY, comma-separated (HOW: none, handler, form, bus, clock+, clock-)")
    parser.add_argument("--editor", type=int, default=0, help="editing sessions to type after the runs")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "dbus-daemon", "cc", SYSTEM_PYTHON):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")
    cases = [(how, float(delay)) for how, delay in (case.split(":") for case in args.cases.split(","))]
    root = tempfile.mkdtemp(prefix="kelvra-late-focus.")
    processes = []
    try:
        shim = os.path.join(root, "wall_clock_shim.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", shim, os.path.join(HERE, "wall_clock_shim.c"), "-ldl"],
                       check=True)
        clock = WallClock(root)
        folders, env = start_desktop(root, processes)
        log = open(os.path.join(root, "kelvra.log"), "w")
        app_env = dict(env, QT_QUICK_BACKEND="software", LD_PRELOAD=shim, KELVRA_WALL_OFFSET_FILE=clock.path)
        kelvra = subprocess.Popen([os.path.abspath(args.binary)], env=app_env, stdout=log, stderr=log)
        if not xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Kelvra$", timeout=60):
            sys.exit("the application showed no window")
        time.sleep(3)  # its services start once the window shows

        plan = []  # (case, password) in the order typed
        rng = random.Random(77)
        for how, delay in cases:
            for run in range(args.runs):
                password = "".join(rng.choice(string.ascii_lowercase) for _ in range(8))
                interval = rng.uniform(0.15, 0.6)
                if one_run(env, how, delay, clock, password, interval):
                    plan.append(((how, delay), password))
                print(f"{how}:{delay} run {run + 1}: typed at {interval * 1000:.0f} ms a key", flush=True)
        typed_in_editor = [editor_session(env) for _ in range(args.editor)]
        time.sleep(3)
        kelvra.send_signal(signal.SIGTERM)
        kelvra.wait(timeout=60)

        database = sqlite3.connect(os.path.join(folders["data"], "kelvra", "input-tracking.db"))
        rows = database.execute("SELECT key_code, char FROM keystroke_events ORDER BY id").fetchall()
        words = {word for (word,) in database.execute("SELECT DISTINCT word FROM typed_words")}
        tabs = [i for i, row in enumerate(rows) if row[0] == TAB]
        results = {}
        for index, (case, password) in enumerate(plan):
            result = results.setdefault(f"{case[0]}:{case[1]}", {"runs": 0, "leaked_runs": 0, "leaked_chars": 0,
                                                                 "word_leaks": 0, "name_kept": 0})
            result["runs"] += 1
            if index >= len(tabs):
                continue
            tab = tabs[index]
            after = "".join(row[1] or "" for row in rows[tab + 1:tab + 1 + len(password)])
            before = "".join(row[1] or "" for row in rows[max(0, tab - len(NAME)):tab])
            result["leaked_chars"] += len(after)
            result["leaked_runs"] += bool(after)
            result["word_leaks"] += any(password in word for word in words)
            result["name_kept"] += before == NAME
        for case, result in results.items():
            print(f"{case:12} runs {result['runs']:3}  runs with a password character stored "
                  f"{result['leaked_runs']:3} ({result['leaked_chars']} characters)  password words "
                  f"{result['word_leaks']}  name kept in {result['name_kept']} runs")
        figures = {"cases": results, "key_presses": len(rows), "runs_typed": len(plan)}
        if typed_in_editor:
            # What the editor sessions kept: the characters after the last run's password.
            start = tabs[len(plan) - 1] + 1 + len(plan[-1][1]) if plan and len(tabs) >= len(plan) else 0
            kept = "".join(row[1] or "" for row in rows[start:])
            typed = "".join(text or "" for text in typed_in_editor)
            figures["editor"] = {"typed": len(typed), "kept": len(kept), "lost": len(typed) - len(kept)}
            print(f"editor sessions: {len(typed)} characters typed, {len(kept)} kept, {len(typed) - len(kept)} lost")
            print(f"kept: {kept!r}")
        if args.json:
            with open(args.json, "w", encoding="utf-8") as handle:
                json.dump(figures, handle, indent=2)
    finally:
        end_world(root, processes)

if __name__ == "__main__":
    main()
