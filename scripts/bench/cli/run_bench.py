#!/usr/bin/env python3
"""Times `kelvra` commands as whole processes on a generated year of data,
side by side with the sqlite3 shell running the same SQL on the same file
(the floor), and prints the ratios.

Usage: run_bench.py KELVRA_BINARY [--data DIR] [--runs 30] [--check-all]

Without --data a year is generated into a temporary folder first
(generate_year.py beside this script). --check-all also runs every catalogue
tool once over the whole history and fails when one does not answer.
"""
import argparse
import datetime as dt
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def fmt(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S")


def lit(text):
    return "'" + text.replace("'", "''") + "'"


def dedup(start, end):
    return ("  AND (usage.metadata_hash = 'direct_observation'\n"
            "       OR NOT EXISTS (\n"
            "           SELECT 1 FROM usage _dedup\n"
            "           WHERE _dedup.app_name        = usage.app_name\n"
            "             AND _dedup.start_time      = usage.start_time\n"
            "             AND _dedup.metadata_hash   = 'direct_observation'\n"
            f"             AND +_dedup.start_time >= {lit(start)}\n"
            f"             AND +_dedup.start_time <  {lit(end)}\n"
            "           LIMIT 1\n"
            "       ))")


def cases():
    now = dt.datetime.now()
    today = now.replace(hour=0, minute=0, second=0, microsecond=0)
    tomorrow = fmt(today + dt.timedelta(days=1))
    t0 = fmt(today)
    d30 = fmt(now - dt.timedelta(days=30))
    d7 = fmt(now - dt.timedelta(days=7))
    today_sql = (
        "SELECT stream_type, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
        f"FROM usage\nWHERE start_time >= {lit(t0)} AND start_time < {lit(tomorrow)}\n"
        + dedup(t0, tomorrow) + "\nGROUP BY stream_type;\n"
        "SELECT app_name, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
        f"FROM usage\nWHERE start_time >= {lit(t0)} AND start_time < {lit(tomorrow)}\n"
        + dedup(t0, tomorrow) + "\nGROUP BY app_name\nORDER BY total_seconds DESC\nLIMIT 20;")
    top_sql = (
        "SELECT app_name, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
        f"FROM usage\nWHERE start_time >= {lit(d30)} AND start_time < {lit(tomorrow)}"
        + dedup(d30, tomorrow) + " GROUP BY app_name ORDER BY total_seconds DESC LIMIT 25;")
    sessions_sql = (
        "SELECT app_name, duration_seconds, start_time, stream_type, device_id, metadata_hash\n"
        f"FROM usage\nWHERE start_time >= {lit(d7)} AND start_time < {lit(tomorrow)}"
        + dedup(d7, tomorrow) + " ORDER BY start_time DESC LIMIT 50;")
    aggregate = ("SELECT app_name, SUM(duration_seconds) AS seconds FROM usage "
                 "GROUP BY app_name ORDER BY seconds DESC LIMIT 10")
    return [
        ("today", ["today"], today_sql),
        ("top-apps --since 30d", ["top-apps", "--since", "30d"], top_sql),
        ("sessions --since 7d --limit 50", ["sessions", "--since", "7d", "--limit", "50"], sessions_sql),
        ("sql aggregate", ["sql", aggregate], aggregate + ";"),
    ]


def once(command, env):
    start = time.perf_counter()
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def timed_pair(first, second, env, runs):
    """Median wall times of two commands, run alternately so that a change
    in machine load affects both alike."""
    for _ in range(3):
        once(first, env)
        once(second, env)
    a, b = [], []
    for _ in range(runs):
        a.append(once(first, env))
        b.append(once(second, env))
    return statistics.median(a), statistics.median(b)


def check_all(kelvra, env):
    listing = subprocess.run([kelvra, "list-commands"], env=env, capture_output=True, text=True, check=True)
    failures = 0
    for entry in json.loads(listing.stdout):
        name = entry["name"]
        words = [kelvra, "call", name]
        if name == "get_app_detail":
            words += ["--app-name", "slack"]
        elif name == "raw_query":
            words += ["--sql", "SELECT COUNT(*) AS n FROM usage"]
        elif name not in ("get_schema", "get_today", "get_devices", "get_stream_types", "get_category_mappings",
                          "compare_periods", "get_abandoned_apps"):
            words += ["--since", "all"]
        start = time.perf_counter()
        result = subprocess.run(words, env=env, capture_output=True, text=True)
        elapsed = (time.perf_counter() - start) * 1000
        ok = result.returncode == 0 and isinstance(json.loads(result.stdout or "null"), (dict, list))
        failures += 0 if ok else 1
        print(f"{'ok ' if ok else 'BAD'} {name:30} {elapsed:8.1f} ms {result.stderr.strip()}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kelvra")
    parser.add_argument("--data")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--check-all", action="store_true")
    args = parser.parse_args()
    sqlite = shutil.which("sqlite3")
    if not sqlite:
        sys.exit("the sqlite3 shell is needed for the floor (apt-get install sqlite3)")
    scratch = None
    data = args.data
    if not data:
        scratch = tempfile.mkdtemp(prefix="kelvra-bench-")
        data = scratch
        subprocess.run([sys.executable, os.path.join(HERE, "generate_year.py"), data], check=True)
    env = dict(os.environ, KELVRA_DATA_DIR=data)
    env.pop("SCREENTIME_DB_PATH", None)
    database = os.path.join(data, "screentime.db")
    rows = subprocess.run([sqlite, "-readonly", database, "SELECT COUNT(*) FROM usage"], capture_output=True,
                          text=True, check=True).stdout.strip()
    print(f"data: {database} ({rows} usage rows), median of {args.runs} runs\n")
    print(f"{'command':34} {'kelvra ms':>10} {'sqlite3 ms':>11} {'ratio':>6}")
    for label, words, sql in cases():
        tool, floor = timed_pair([args.kelvra] + words, [sqlite, "-readonly", "-json", database, sql], env,
                                 args.runs)
        print(f"{label:34} {tool * 1000:10.2f} {floor * 1000:11.2f} {tool / floor:6.2f}")
    failures = check_all(args.kelvra, env) if args.check_all else 0
    if scratch:
        shutil.rmtree(scratch)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
