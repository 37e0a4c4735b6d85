#!/usr/bin/env python3
"""Runs export_benchmark case by case, each case in a process of its own
(its peak resident growth is then its own), several times, and prints the
medians beside the sqlite3 shell's `.mode csv` output of the same raw mouse
events from the same database file (the floor the CSV export is held to).

Usage: run_export_bench.py EXPORT_BENCHMARK [--runs 3] [--filter REGEX]
                           [--json OUT.json]

The benchmark generates its database once under $TMPDIR/kelvra-export-bench
(or KELVRA_EXPORT_BENCH_DIR); this script points both programs at it.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_EVENT = 1735689600.0
EVENT_SPACING = 6.0
EVENTS = 5_000_000

# The statement the export runs for the section (input statistics queries).
RAW_MOUSE_SQL = (
    "SELECT ts, bundle_id, app_name, kind, button, x, y, screen_id, scroll_dx, scroll_dy\n"
    "FROM mouse_events\n"
    "WHERE ts >= {start!r} AND ts <= {end!r}\n"
    "ORDER BY ts ASC, id ASC\n"
    "LIMIT {limit};")


def bench_dir():
    given = os.environ.get("KELVRA_EXPORT_BENCH_DIR")
    if given:
        return given
    return os.path.join(os.environ.get("TMPDIR") or "/tmp", "kelvra-export-bench")


def environment(home):
    env = dict(os.environ)
    env.update({
        "TZ": "UTC",
        "LC_ALL": "C.UTF-8",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "KELVRA_EXPORT_BENCH_DIR": bench_dir(),
    })
    return env


def list_cases(binary, env, pattern):
    out = subprocess.run([binary, "--benchmark_list_tests=true", "--benchmark_filter=" + pattern],
                         env=env, check=True, capture_output=True, text=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def run_case(binary, env, case):
    literal = re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", case)
    out = subprocess.run([binary, "--benchmark_filter=^" + literal + "$", "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    result = json.loads(out)["benchmarks"][0]
    values = {"real_ms": result["real_time"]}
    for key, value in result.items():
        if key in ("peak_growth_MB", "output_MB", "cancel_latency_ms", "files_left", "max_progress_gap_rows",
                   "progress_reports"):
            values[key] = value
    return values, result.get("label", "")


def time_sqlite(env, rows):
    database = os.path.join(bench_dir(), "input-tracking.db")
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "sqlite3.csv")
        script = ".mode csv\n.output " + target + "\n" + RAW_MOUSE_SQL.format(
            start=FIRST_EVENT, end=FIRST_EVENT + EVENT_SPACING * EVENTS, limit=rows) + "\n"
        start = time.perf_counter()
        subprocess.run(["sqlite3", "-readonly", database], input=script, env=env, check=True, text=True)
        elapsed = (time.perf_counter() - start) * 1000.0
        size = os.path.getsize(target)
    return elapsed, size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--json", help="write every run's figures here")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        cases = list_cases(args.binary, env, args.filter)
        figures = {}
        for case in cases:
            runs = []
            label = ""
            for _ in range(args.runs):
                values, label = run_case(args.binary, env, case)
                runs.append(values)
                print(f"  {case}: " + ", ".join(f"{k}={v:.1f}" for k, v in values.items()), file=sys.stderr)
            figures[case] = {"label": label, "runs": runs}

        sqlite = {}
        if os.path.exists(os.path.join(bench_dir(), "input-tracking.db")):
            for rows in (500_000, EVENTS):
                times = []
                size = 0
                for _ in range(args.runs):
                    elapsed, size = time_sqlite(env, rows)
                    times.append(elapsed)
                    print(f"  sqlite3 .mode csv {rows}: {elapsed:.1f} ms", file=sys.stderr)
                sqlite[rows] = {"runs_ms": times, "output_MB": size / 1e6}

    def median(case, key):
        values = [run[key] for run in figures[case]["runs"] if key in run]
        return statistics.median(values) if values else None

    print(f"{'case':<46} {'label':<12} {'median ms':>10} {'peak growth MB':>15} {'output MB':>10} {'other':>20}")
    for case, entry in figures.items():
        other = []
        for key in ("cancel_latency_ms", "files_left", "max_progress_gap_rows", "progress_reports"):
            value = median(case, key)
            if value is not None:
                other.append(f"{key}={value:g}")
        growth = median(case, "peak_growth_MB")
        output = median(case, "output_MB")
        print(f"{case:<46} {entry['label']:<12} {median(case, 'real_ms'):>10.0f} "
              f"{growth if growth is not None else float('nan'):>15.1f} "
              f"{output if output is not None else float('nan'):>10.1f} {' '.join(other)}")
    for rows, entry in sqlite.items():
        base = statistics.median(entry["runs_ms"])
        print(f"sqlite3 .mode csv, {rows} rows: {base:.0f} ms ({entry['output_MB']:.1f} MB)")
        for case, figure in figures.items():
            if f"rows:{rows}/" in case and case.startswith("BM_ExportRawMouseEvents/"):
                ratio = median(case, "real_ms") / base
                print(f"  {figure['label']:<12} {ratio:.2f}x sqlite3")
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"cases": figures, "sqlite3": {str(k): v for k, v in sqlite.items()}}, out, indent=2)


if __name__ == "__main__":
    main()
