#!/usr/bin/env python3
"""Measures the desktop application's time to window, with and without an accessibility bus that never starts.

Starts the real application, onboarding done, on a private X server under a private session bus, and
times from the launch until its main window is mapped. The bus either offers no accessibility bus at
all, or offers one (org.a11y.Bus) as D-Bus-activatable whose process never takes the name, as on a
desktop where the launcher is installed but hangs: the bus launches it on the first call that names it
and the caller waits until the activation times out. Each case runs with input tracking off and on
(the accessibility bus is asked only while it is on). The stalled launcher writes a mark when it is
launched, so each row also says whether the application's start launched it.

Usage: measure_start.py KELVRA_BINARY [--runs 5] [--json FILE]

Prints one row per case: the median, the shortest and the longest time to window, and in how many runs
the launcher was started. Nothing is asserted: the figures are read against the goal (no case slower
than the one without an accessibility bus).
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
from measure_idle import application_command, application_environment, make_world, start_xvfb, stop_application  # noqa: E402,E501

CASES = [
    ("no accessibility bus, input tracking off", False, False),
    ("no accessibility bus, input tracking on", False, True),
    ("stalled accessibility bus, input tracking off", True, False),
    ("stalled accessibility bus, input tracking on", True, True),
]


def window_mapped(env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kelvra$"], env=env,
                           capture_output=True, text=True).stdout.split()
    return bool(found)


def one_run(binary, stalled, input_tracking):
    root = tempfile.mkdtemp(prefix="kelvra-start.")
    xvfb = None
    app = None
    try:
        folders = make_world(root)
        preferences_path = os.path.join(folders["config"], "kelvra", "preferences.json")
        with open(preferences_path, encoding="utf-8") as handle:
            preferences = json.load(handle)
        preferences.update({"inputTrackingEnabled": input_tracking,
                            "inputTrackingKeystrokeLevel": "fullContent" if input_tracking else "off"})
        with open(preferences_path, "w", encoding="utf-8") as handle:
            json.dump(preferences, handle)
        services = os.path.join(root, "dbus-services")
        os.makedirs(services, exist_ok=True)
        mark = os.path.join(root, "a11y-launched")
        if stalled:
            with open(os.path.join(services, "org.a11y.Bus.service"), "w", encoding="utf-8") as handle:
                handle.write("[D-BUS Service]\nName=org.a11y.Bus\n"
                             f"Exec=/bin/sh -c 'echo $$ >> {mark}; exec sleep 120'\n")
        xvfb, display = start_xvfb(root)
        env = application_environment(folders, root, display)
        env["QT_QUICK_BACKEND"] = "software"
        log = open(os.path.join(root, "kelvra.log"), "w")
        start = time.monotonic()
        app = subprocess.Popen(application_command(binary, root=root), env=env, stdout=log, stderr=log,
                               start_new_session=True)
        elapsed = None
        while time.monotonic() - start < 60:
            if window_mapped(env):
                elapsed = time.monotonic() - start
                break
            time.sleep(0.05)
        # Services start once the window shows; the launch, if any, follows soon after.
        time.sleep(3)
        launched = os.path.exists(mark)
        return elapsed, launched
    finally:
        if app:
            stop_application(app)
        if os.path.exists(os.path.join(root, "a11y-launched")):
            for line in open(os.path.join(root, "a11y-launched"), encoding="utf-8"):
                try:
                    os.kill(int(line), signal.SIGTERM)
                except (ValueError, ProcessLookupError):
                    pass
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "dbus-run-session"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")
    rows = []
    # Interleaved, so that a machine that gets busier weighs on every case alike.
    times = {name: [] for name, _, _ in CASES}
    launches = {name: 0 for name, _, _ in CASES}
    for _ in range(args.runs):
        for name, stalled, input_tracking in CASES:
            elapsed, launched = one_run(args.binary, stalled, input_tracking)
            if elapsed is None:
                sys.exit(f"{name}: no window within 60 s")
            times[name].append(elapsed)
            launches[name] += launched
    print(f"{'case':48} {'median s':>9} {'min s':>7} {'max s':>7}  launcher started")
    for name, _, _ in CASES:
        values = times[name]
        row = {"case": name, "median_s": statistics.median(values), "min_s": min(values), "max_s": max(values),
               "runs": len(values), "launcher_started": launches[name]}
        rows.append(row)
        print(f"{name:48} {row['median_s']:9.2f} {row['min_s']:7.2f} {row['max_s']:7.2f}  "
              f"{launches[name]} of {len(values)}")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as handle:
            json.dump(rows, handle, indent=2)


if __name__ == "__main__":
    main()
