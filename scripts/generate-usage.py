#!/usr/bin/env python3
"""Fill a screentime.db with realistic synthetic usage.

Writes rows into the `usage` table only: app sessions (short switches and
long focus stretches), web and media rows, directly observed rows for the
recent part of the range and imported rows before it. When the file is new
the table is created with the application's declaration; the application
builds its roll-ups (hourly and day-level) the first time it applies its
schema. When the file already has the roll-up triggers, they keep the
roll-ups current. store_benchmark's year is
    scripts/generate-usage.py OUT.db --days 365 --end 2024-06-30 --seed 7

    scripts/generate-usage.py OUT.db [--days 365] [--sessions-per-day 2000]
                              [--end 2024-06-30] [--seed 7] [--imported-fraction 0.3]
"""
import argparse
import datetime as dt
import math
import os
import random
import sqlite3
import sys

APPS = [
    ("org.gnome.Terminal", 14), ("firefox-esr", 16), ("code", 12), ("org.gnome.Nautilus", 5),
    ("thunderbird", 6), ("slack", 8), ("org.gnome.TextEditor", 4), ("libreoffice-writer", 3),
    ("libreoffice-calc", 2), ("org.gnome.Calendar", 1), ("spotify", 3), ("chromium", 5),
    ("org.kde.konsole", 2), ("gimp", 1), ("inkscape", 1), ("org.gnome.Settings", 1),
    ("zoom", 2), ("discord", 3), ("obsidian", 3), ("org.gnome.Evince", 2),
    ("Signal", 1), ("vlc", 1), ("steam", 1), ("jetbrains-idea", 4),
]
DOMAINS = ["github.com", "docs.python.org", "news.ycombinator.com", "en.wikipedia.org", "stackoverflow.com",
           "mail.example.org", "youtube.com", "debian.org", "kernel.org", "cppreference.com"]
MEDIA = ["spotify", "vlc", "youtube.com"]

CREATE_USAGE = """CREATE TABLE IF NOT EXISTS usage (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    app_name TEXT NOT NULL,
    duration_seconds REAL NOT NULL,
    start_time TEXT NOT NULL,
    stream_type TEXT NOT NULL DEFAULT 'app_usage',
    source_timestamp REAL,
    device_id TEXT,
    metadata_hash TEXT
)"""


def weighted(rng, items):
    total = sum(w for _, w in items)
    pick = rng.uniform(0, total)
    for name, weight in items:
        pick -= weight
        if pick <= 0:
            return name
    return items[-1][0]


def session_length(rng):
    # Mostly short switches, a tail of long focus stretches.
    if rng.random() < 0.01:
        return min(3 * 3600.0, rng.lognormvariate(math.log(1900), 0.4))
    return max(1.0, rng.lognormvariate(math.log(10), 0.9))


def day_rows(rng, day, sessions, direct, device):
    start = dt.datetime.combine(day, dt.time(hour=rng.randint(7, 9), minute=rng.randint(0, 59)))
    end_of_day = dt.datetime.combine(day, dt.time(23, 30))
    t = start
    for _ in range(sessions):
        if t >= end_of_day:
            break
        app = weighted(rng, APPS)
        length = session_length(rng)
        stamp = t.replace(tzinfo=dt.timezone.utc).timestamp()
        meta = "direct_observation" if direct else (None if rng.random() < 0.5 else "knowledgeC")
        yield (app, round(length, 3), t.strftime("%Y-%m-%dT%H:%M:%S"), "app_usage", stamp, device, meta)
        if rng.random() < 0.25:
            domain = rng.choice(DOMAINS)
            yield (domain, round(length * rng.uniform(0.3, 1.0), 3), t.strftime("%Y-%m-%dT%H:%M:%S"),
                   "web_usage", stamp + 0.001, device, "imported_web")
        if app in MEDIA and rng.random() < 0.5:
            yield (app, round(length, 3), t.strftime("%Y-%m-%dT%H:%M:%S"), "media_usage", stamp, device, meta)
        t += dt.timedelta(seconds=length + rng.expovariate(1 / 3.0))
        if rng.random() < 0.002:
            t += dt.timedelta(minutes=rng.randint(20, 90))  # a break


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output")
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--sessions-per-day", type=int, default=2000)
    parser.add_argument("--end", default=None, help="last day, yyyy-mm-dd (default: yesterday)")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--imported-fraction", type=float, default=0.3,
                        help="share of the range, oldest first, holding imported instead of direct rows")
    parser.add_argument("--device", default="00000000-0000-4000-8000-000000000001")
    args = parser.parse_args()

    end = dt.date.fromisoformat(args.end) if args.end else dt.date.today() - dt.timedelta(days=1)
    rng = random.Random(args.seed)
    if not os.path.exists(args.output):
        # Private from the first byte, like the application's own files.
        os.close(os.open(args.output, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600))
    db = sqlite3.connect(args.output)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute(CREATE_USAGE)
    imported_days = int(args.days * args.imported_fraction)
    total = 0
    with db:
        for index in range(args.days):
            day = end - dt.timedelta(days=args.days - 1 - index)
            weekend = day.weekday() >= 5
            sessions = int(args.sessions_per_day * (0.45 if weekend else 1.0) * rng.uniform(0.8, 1.2))
            rows = list(day_rows(rng, day, sessions, index >= imported_days, args.device))
            db.executemany(
                "INSERT OR IGNORE INTO usage (app_name, duration_seconds, start_time, stream_type, "
                "source_timestamp, device_id, metadata_hash) VALUES (?, ?, ?, ?, ?, ?, ?)", rows)
            total += len(rows)
    db.close()
    print(f"{args.output}: {total} rows over {args.days} days ending {end}", file=sys.stderr)


if __name__ == "__main__":
    main()
