#!/usr/bin/env python3
"""Measures the longest main-thread stalls of the desktop application on a year.

Generates a year of usage (scripts/generate-usage.py, about 525,000 sessions
ending yesterday, kept in --cache between runs, with the roll-ups the
application builds on its first start), copies it into a private
HOME and XDG world with onboarding done, and starts the real application on
a private X server (Xvfb, software Qt Quick renderer) with
KELVRA_STALL_TOUR set. The application then visits every destination in
the Year period, sweeps the pointer over its charts, switches Day, Week,
Month and Year, on the reports switches the grouping to days, visits every
destination again, and writes the longest stall of each step (the longest
time its event loop could not turn). Every visit builds its screen as a
click does, a slice at a time after the screen on show (the one the window
opens on comes last).

Usage: measure_stalls.py KELVRA_BINARY [--cache DIR] [--days 365] [--runs 1]
                         [--json FILE] [--only export,reports] [--wrap CMD]

--only tours just the named destinations; --wrap runs the application under
a command (a profiler: --wrap "perf record -g -o /tmp/kelvra.perf --").

Prints one row per destination (the worst of the runs), in wall-clock time
and again in the main thread's own CPU time (on a loaded machine the wall
clock also counts other processes' turns on the core). Nothing is
asserted: the figures are read against the goals (no stall above 150 ms on
a first visit, none above 50 ms after it).
"""
import argparse
import csv
import io
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
from measure_idle import application_command, application_environment, make_world, start_xvfb  # noqa: E402

GENERATOR = os.path.join(HERE, "..", "..", "generate-usage.py")
COLUMNS = ["first_visit_ms", "hover_ms", "day_week_month_year_ms", "by_day_ms", "revisit_ms"]
# The same steps in the main thread's own CPU time: what a quiet machine would
# see, where the wall-clock figures also hold other processes' turns.
CPU_COLUMNS = [column.replace("_ms", "_cpu_ms") for column in COLUMNS]


def year_database(cache, days, end=None):
    """The generated usage of `days` days ending yesterday, or on `end` (yyyy-mm-dd)."""
    os.makedirs(cache, exist_ok=True)
    path = os.path.join(cache, f"screentime-{days}d.db" if end is None else f"screentime-{days}d-to-{end}.db")
    if not os.path.exists(path):
        command = [sys.executable, GENERATOR, path, "--days", str(days)]
        if end is not None:
            command += ["--end", end]
        subprocess.run(command, check=True)
    return path


def run_once(binary, database, timeout, keep=None, only="", wrap=()):
    """One tour; `keep` receives the database as the application left it."""
    root = tempfile.mkdtemp(prefix="kelvra-stall.")
    try:
        folders = make_world(root)
        data = os.path.join(folders["data"], "kelvra")
        os.makedirs(data, mode=0o700, exist_ok=True)
        shutil.copyfile(database, os.path.join(data, "screentime.db"))
        xvfb, display = start_xvfb(root)
        table = os.path.join(root, "stalls.tsv")
        env = application_environment(folders, root, display)
        env.update({"QT_QUICK_BACKEND": "software", "KELVRA_STALL_TOUR": table})
        if only:
            env["KELVRA_STALL_TOUR_ONLY"] = only
        command = application_command(binary, wrap, root=root)
        log_path = os.path.join(root, "kelvra.log")
        with open(log_path, "w", encoding="utf-8") as log:
            app = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
            try:
                app.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(app.pid, signal.SIGKILL)
                app.wait()
            finally:
                xvfb.terminate()
                xvfb.wait()
        if keep:
            shutil.copyfile(os.path.join(data, "screentime.db"), keep)
        if not os.path.exists(table):
            with open(log_path, encoding="utf-8", errors="replace") as handle:
                sys.exit("the tour wrote no table; log:\n" + handle.read()[-4000:])
        with open(table, encoding="utf-8") as handle:
            return list(csv.DictReader(io.StringIO(handle.read()), delimiter="\t"))
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "kelvra-stall-bench"))
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--only", default="", help="comma-separated destinations to tour (default: all)")
    parser.add_argument("--wrap", default="", help="a command the application runs under (a profiler)")
    args = parser.parse_args()

    database = year_database(args.cache, args.days)
    # The generated file has no roll-ups: the application builds them when it
    # first opens it, which would overlap the tour. A first tour prepares a
    # copy (its figures are dropped); later runs start from that copy.
    prepared = os.path.join(args.cache, f"screentime-{args.days}d-prepared.db")
    if not os.path.exists(prepared):
        run_once(args.binary, database, args.timeout, keep=prepared + ".part")
        os.replace(prepared + ".part", prepared)
    database = prepared
    worst = {}
    order = []
    for _ in range(args.runs):
        for row in run_once(args.binary, database, args.timeout, only=args.only, wrap=shlex.split(args.wrap)):
            name = row["destination"]
            if name not in worst:
                order.append(name)
                worst[name] = {column: None for column in COLUMNS + CPU_COLUMNS}
            for column in COLUMNS + CPU_COLUMNS:
                if row.get(column, "") == "":
                    continue  # the step does not apply to this screen
                value = float(row[column])
                worst[name][column] = value if worst[name][column] is None else max(worst[name][column], value)

    widths = (12, 8, 9, 8, 9)
    header = f"{'destination':<14}{'first visit':>12}{'hover':>8}{'D/W/M/Y':>9}{'by day':>8}{'revisit':>9}"
    for title, columns in (("longest main-thread stall per step, ms", COLUMNS),
                           ("the same in main-thread CPU time, ms", CPU_COLUMNS)):
        print(f"{title} (worst of {args.runs} run(s), {args.days} days)")
        print(header)
        for name in order:
            figures = worst[name]
            print(f"{name:<14}" + "".join(
                f"{'-' if figures[c] is None else format(figures[c], '.0f'):>{w}}" for c, w in zip(columns, widths)))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump({name: worst[name] for name in order}, out, indent=2)


if __name__ == "__main__":
    main()
