#!/usr/bin/env python3
"""Measures how long ./scripts/run-app.sh takes to the window when nothing changed.

Runs the run command of this checkout several times on the test world's X
server and times each run from its start until Kelvra's main window is
mapped (xdotool), then quits the application with SIGTERM. A first run that
is not counted brings the build and the run command's stamp up to date, so
the timed runs are the "second start" a person sees every day.

Run it in a private test world, which gives it its own HOME, data folder,
X server and session bus (the window opens on the first-run tour there):

    tests/support/run_test.sh xvfb-dbus scripts/bench/run_command/measure_second_start.py [--runs 5]

Exits 1 when the median is above --max-seconds (5 by default).
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def window_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Kelvra"],
                           capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def one_run(env, log, deadline_seconds):
    """Seconds from the run command's start to the mapped window."""
    start = time.monotonic()
    # run-app.sh execs Kelvra, so the process is the application in the end.
    process = subprocess.Popen([os.path.join(ROOT, "scripts", "run-app.sh")], cwd=ROOT, env=env,
                               stdout=log, stderr=subprocess.STDOUT)
    try:
        while not window_shown():
            if process.poll() is not None:
                sys.exit(f"measure_second_start: the run command ended ({process.returncode}) before a window showed")
            if time.monotonic() - start > deadline_seconds:
                sys.exit(f"measure_second_start: no window after {deadline_seconds} s")
            time.sleep(0.02)
        return time.monotonic() - start
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--max-seconds", type=float, default=5.0)
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        sys.exit("measure_second_start: needs an X server (run it through tests/support/run_test.sh xvfb-dbus)")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    log_path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "run-app.log")
    with open(log_path, "w", encoding="utf-8") as log:
        # Brings the build and the stamp up to date; may build, so not timed.
        one_run(env, log, deadline_seconds=3600)
        times = [one_run(env, log, deadline_seconds=120) for _ in range(args.runs)]
    for i, seconds in enumerate(times, 1):
        print(f"run {i}: {seconds:.2f} s to the window")
    median = statistics.median(times)
    print(f"median of {len(times)}: {median:.2f} s (at most {args.max_seconds:.1f} s), on {os.cpu_count()} cores, "
          f"load {os.getloadavg()[0]:.1f}")
    return 0 if median <= args.max_seconds else 1


if __name__ == "__main__":
    sys.exit(main())
