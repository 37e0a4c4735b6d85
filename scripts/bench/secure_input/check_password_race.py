#!/usr/bin/env python3
"""Checks that no password character is stored when the focus moves into a password field during fast typing.

Starts the real application with input tracking on at Full content, on a private X server with openbox
and a private session bus that offers the real accessibility bus (at-spi2-core), and in each run opens a
zenity form with a name and a password field, types "alice", Tab and a password into it with xdotool at
5 ms a key while the application's main thread is held busy (gdb makes it sleep for 3 s; its other
threads run on), and closes the form. After the runs the application quits (writing what is buffered)
and the script reads input-tracking.db: every row after a run's Tab that kept a character is a
password character stored.

Usage: check_password_race.py KELVRA_BINARY [--runs 50] [--idle]

--idle leaves the main thread free (the same runs without gdb). Prints per run what was stored and, at
the end, the number of password characters stored (the goal: 0) and in how many runs the name was stored
(typed text is kept at all, so the check is not passed by storing nothing).
"""
import argparse
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
from measure_idle import PRIVATE_BUS, application_environment, make_world, start_xvfb  # noqa: E402

NAME = "alice"
PASSWORD = "secretpw"
TAB = 48  # the stored key code of Tab


def start_bus(root, env):
    services = os.path.join(root, "dbus-services")
    os.makedirs(services, exist_ok=True)
    for folder in ("/usr/local/share/dbus-1/services", "/usr/share/dbus-1/services"):
        source = os.path.join(folder, "org.a11y.Bus.service")
        if os.path.exists(source) and not os.path.exists(os.path.join(services, "org.a11y.Bus.service")):
            os.symlink(source, os.path.join(services, "org.a11y.Bus.service"))
    config = os.path.join(root, "session-bus.conf")
    with open(PRIVATE_BUS, encoding="utf-8") as template, open(config, "w", encoding="utf-8") as handle:
        handle.write(template.read().replace("@WORLD@", root))
    bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address", f"--config-file={config}"], env=env,
                           stdout=subprocess.PIPE, text=True, start_new_session=True)
    return bus, bus.stdout.readline().strip()


def start_desktop(root, processes):
    """A private world with input tracking on at Full content: an X server, a session bus that offers the
    accessibility bus, openbox. Appends what it starts to `processes`; returns the folders and environment."""
    folders = make_world(root)
    with open(os.path.join(folders["config"], "kelvra", "preferences.json"), "w", encoding="utf-8") as handle:
        json.dump({"hasCompletedMacOnboarding": True, "inputTrackingEnabled": True,
                   "inputTrackingKeystrokeLevel": "fullContent", "inputTrackingCursorLevel": "off"}, handle)
    xvfb, display = start_xvfb(root)
    processes.append(xvfb)
    env = application_environment(folders, root, display)
    env["XDG_DATA_DIRS"] = "/usr/local/share:/usr/share"
    bus, address = start_bus(root, env)
    processes.append(bus)
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    env.pop("NO_AT_BRIDGE", None)
    processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
    return folders, env


def end_world(root, processes):
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
    if os.environ.get("KEEP_WORLD"):
        print("world kept in", root)
    else:
        shutil.rmtree(root, ignore_errors=True)


def xdotool(env, *arguments, timeout=20):
    return subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True,
                          timeout=timeout).stdout.split()


def one_run(env, kelvra_pid, busy):
    form = subprocess.Popen(["zenity", "--forms", "--title=Login", "--add-entry=Name", "--add-password=Password"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        windows = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Login$")
        if not windows:
            return False
        xdotool(env, "windowactivate", "--sync", windows[0])
        time.sleep(1)  # the name field takes the focus and says so
        holder = None
        if busy:
            holder = subprocess.Popen(["gdb", "-p", str(kelvra_pid), "-batch", "-ex", "echo BUSY\\n",
                                       "-ex", "call (int)usleep(3000000)"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            for line in holder.stdout:
                if "BUSY" in line:
                    break
            time.sleep(0.1)
        # One stream of keys 5 ms apart; xdotool types a tab as the Tab key.
        xdotool(env, "type", "--delay", "5", NAME + "\t" + PASSWORD)
        held = True
        if holder:
            # gdb prints the call's result once the main thread is free again.
            held = any(line.startswith("$1 = 0") for line in holder.stdout)
            holder.wait(timeout=30)
        time.sleep(0.3)
        return held
    finally:
        form.terminate()
        form.wait()
        time.sleep(0.3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--idle", action="store_true", help="leave the main thread free")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "zenity", "dbus-daemon") + (() if args.idle else ("gdb",)):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")
    root = tempfile.mkdtemp(prefix="kelvra-password-race.")
    processes = []
    try:
        folders, env = start_desktop(root, processes)
        log = open(os.path.join(root, "kelvra.log"), "w")
        kelvra = subprocess.Popen([os.path.abspath(args.binary)], env=dict(env, QT_QUICK_BACKEND="software"),
                                  stdout=log, stderr=log)
        if not xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Kelvra$", timeout=60):
            sys.exit("the application showed no window")
        time.sleep(2)  # its services start once the window shows
        held = sum(one_run(env, kelvra.pid, not args.idle) for _ in range(args.runs))
        time.sleep(3)  # a pause, as a user makes: what waits for its field is decided
        kelvra.send_signal(signal.SIGTERM)
        kelvra.wait(timeout=60)

        database = os.path.join(folders["data"], "kelvra", "input-tracking.db")
        rows = sqlite3.connect(database).execute(
            "SELECT key_code, char, secure_input FROM keystroke_events ORDER BY id").fetchall()
        # One run: the name, a Tab, the password; a run starts at the key after the previous password.
        per_run = len(NAME) + 1 + len(PASSWORD)
        leaked = 0
        name_runs = 0
        for start in range(0, len(rows), per_run):
            run = rows[start:start + per_run]
            tab = next((i for i, row in enumerate(run) if row[0] == TAB), len(run))
            name = "".join(row[1] or "" for row in run[:tab])
            after = "".join(row[1] or "" for row in run[tab:])
            leaked += len(after)
            name_runs += name == NAME
            print(f"run {start // per_run + 1:3}: name {name!r:10} after the Tab {after!r}")
        if not args.idle:
            print(f"\nthe main thread was held busy while typing in {held} of {args.runs} runs")
        print(f"{len(rows)} key presses stored ({args.runs * per_run} typed)")
        print(f"name stored in {name_runs} runs; password characters stored: {leaked}")
    finally:
        end_world(root, processes)


if __name__ == "__main__":
    main()
