#!/usr/bin/env python3
"""Writes a year of synthetic kelvra data into a folder for benchmarking the
query tool: screentime.db (with the application's indexes),
category-mappings.db and input-tracking.db.

Usage: generate_year.py OUT_DIR [--days 365] [--seed 7]

The data ends today (local time). Weekdays hold a working day of app
switches, weekends less; a tenth of the app sessions also exist as an
imported twin (another metadata_hash, same app and start), and there are
web and media sessions as an importer would have left them.
"""
import argparse
import datetime as dt
import os
import random
import sqlite3

APPS = [
    ("com.microsoft.VSCode", "Development", 30), ("com.apple.Safari", "Browsing", 25),
    ("com.tinyspeck.slackmacgap", "Communication", 20), ("com.apple.Terminal", "Development", 15),
    ("org.mozilla.firefox", "Browsing", 10), ("com.apple.mail", "Communication", 8),
    ("com.spotify.client", "Entertainment", 5), ("com.apple.finder", None, 6),
    ("us.zoom.xos", "Communication", 4), ("com.figma.Desktop", "Design", 4),
    ("com.apple.Notes", "Productivity", 3), ("md.obsidian", "Productivity", 3),
    ("com.apple.Preview", None, 2), ("com.jetbrains.intellij", "Development", 3),
    ("com.apple.systempreferences", None, 1), ("com.valvesoftware.steam", "Games", 1),
] + [(f"com.example.tool{i:02d}", None, 0.2) for i in range(40)]
SITES = [f"https://{d}/" for d in ("github.com", "stackoverflow.com", "news.ycombinator.com", "docs.python.org",
                                   "en.wikipedia.org", "youtube.com", "mail.google.com", "reddit.com")]

USAGE_SCHEMA = """
CREATE TABLE usage (
  id INTEGER PRIMARY KEY AUTOINCREMENT, app_name TEXT NOT NULL, duration_seconds REAL NOT NULL,
  start_time TEXT NOT NULL, stream_type TEXT NOT NULL DEFAULT 'app_usage', source_timestamp REAL,
  device_id TEXT, metadata_hash TEXT, url TEXT, title TEXT);
CREATE UNIQUE INDEX idx_usage_dedup_v2 ON usage(app_name, source_timestamp, stream_type);
CREATE INDEX idx_usage_start_time ON usage(start_time);
CREATE INDEX idx_usage_app_name ON usage(app_name);
CREATE INDEX idx_usage_stream_type ON usage(stream_type);
CREATE INDEX idx_usage_device_id ON usage(device_id);
CREATE INDEX idx_usage_stream_start_time ON usage(stream_type, start_time);
CREATE INDEX idx_usage_metadata_start_time ON usage(metadata_hash, start_time);
CREATE INDEX idx_usage_app_start_time ON usage(app_name, start_time);
CREATE INDEX idx_usage_duration_start_time ON usage(duration_seconds DESC, start_time);
CREATE INDEX idx_usage_metadata_stream_start ON usage(metadata_hash, stream_type, start_time);
CREATE INDEX idx_usage_metadata_start_app ON usage(metadata_hash, start_time, app_name);
"""

INPUT_SCHEMA = """
CREATE TABLE keystroke_events (id INTEGER PRIMARY KEY AUTOINCREMENT, ts REAL NOT NULL, bundle_id TEXT,
  app_name TEXT, key_code INTEGER NOT NULL, modifiers INTEGER NOT NULL DEFAULT 0, char TEXT,
  is_word_boundary INTEGER NOT NULL DEFAULT 0, secure_input INTEGER NOT NULL DEFAULT 0, device_id TEXT);
CREATE INDEX idx_kev_ts ON keystroke_events(ts);
CREATE INDEX idx_kev_bundle_ts ON keystroke_events(bundle_id, ts);
CREATE TABLE mouse_events (id INTEGER PRIMARY KEY AUTOINCREMENT, ts REAL NOT NULL, bundle_id TEXT,
  app_name TEXT, kind INTEGER NOT NULL, button INTEGER NOT NULL DEFAULT 0, x REAL NOT NULL, y REAL NOT NULL,
  screen_id INTEGER NOT NULL DEFAULT 0, scroll_dx REAL, scroll_dy REAL, device_id TEXT);
CREATE INDEX idx_mev_ts ON mouse_events(ts);
CREATE TABLE typed_words (word TEXT NOT NULL, bundle_id TEXT NOT NULL DEFAULT '', hour_bucket TEXT NOT NULL,
  count INTEGER NOT NULL, PRIMARY KEY (word, bundle_id, hour_bucket));
CREATE INDEX idx_words_hour ON typed_words(hour_bucket);
CREATE TABLE cursor_heatmap_bins (hour_bucket TEXT NOT NULL, bundle_id TEXT NOT NULL DEFAULT '',
  screen_id INTEGER NOT NULL, bin_x INTEGER NOT NULL, bin_y INTEGER NOT NULL, samples INTEGER NOT NULL,
  PRIMARY KEY (hour_bucket, bundle_id, screen_id, bin_x, bin_y));
CREATE INDEX idx_heatmap_hour ON cursor_heatmap_bins(hour_bucket);
CREATE TABLE input_tracking_meta (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE input_consent_log (id INTEGER PRIMARY KEY AUTOINCREMENT, ts REAL, app_version TEXT, action TEXT,
  scope TEXT);
"""


def fmt(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S")


def generate(out_dir, days, seed):
    rng = random.Random(seed)
    os.makedirs(out_dir, exist_ok=True)
    for name in ("screentime.db", "category-mappings.db", "input-tracking.db"):
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            os.remove(path)
    names = [a[0] for a in APPS]
    weights = [a[2] for a in APPS]
    today = dt.datetime.now().replace(hour=0, minute=0, second=0, microsecond=0)
    usage, keys, words = [], [], []
    for d in range(days, -1, -1):
        day = today - dt.timedelta(days=d)
        weekend = day.weekday() >= 5
        if rng.random() < (0.35 if weekend else 0.04):
            continue  # a day off
        t = day + dt.timedelta(hours=rng.uniform(7.0, 10.0))
        end = day + dt.timedelta(hours=rng.uniform(17.0, 23.5) if not weekend else rng.uniform(12.0, 20.0))
        while t < end:
            app = rng.choices(names, weights)[0]
            duration = round(min(rng.expovariate(1 / 240.0), 7200.0) + 2.0, 3)
            ts = t.timestamp()
            usage.append((app, duration, fmt(t), "app_usage", ts, "mac-1", "direct_observation"))
            if rng.random() < 0.10:  # the same session seen by an importer
                usage.append((app, duration, fmt(t), "app_usage", ts + 978307200, None, "kc-%08x" % rng.getrandbits(32)))
            if app in ("com.apple.Safari", "org.mozilla.firefox"):
                usage.append((rng.choice(SITES), duration, fmt(t), "web_usage", ts + 0.5, None, "kc-web"))
            if rng.random() < 0.01:
                usage.append(("com.spotify.client", rng.uniform(600, 3600), fmt(t), "media_usage", ts + 0.25, None, None))
            if rng.random() < 0.3:
                for k in range(rng.randint(5, 40)):
                    keys.append((ts + k * 0.2, app, rng.randint(0, 50)))
            t += dt.timedelta(seconds=duration + rng.uniform(0.5, 20.0))
        for w in ("the", "and", "kelvra", "query", "build", "test"):
            words.append((w, "com.microsoft.VSCode", day.strftime("%Y-%m-%d") + " 10:00", rng.randint(1, 50)))

    db = sqlite3.connect(os.path.join(out_dir, "screentime.db"))
    db.executescript(USAGE_SCHEMA)
    db.executemany("INSERT OR IGNORE INTO usage (app_name, duration_seconds, start_time, stream_type, "
                   "source_timestamp, device_id, metadata_hash) VALUES (?, ?, ?, ?, ?, ?, ?)", usage)
    db.commit()
    db.execute("PRAGMA journal_mode=WAL")
    db.close()

    db = sqlite3.connect(os.path.join(out_dir, "category-mappings.db"))
    db.execute("CREATE TABLE app_category_map (app_name TEXT PRIMARY KEY, category TEXT NOT NULL)")
    db.executemany("INSERT INTO app_category_map VALUES (?, ?)", [(a, c) for a, c, _ in APPS if c])
    db.commit()
    db.close()

    db = sqlite3.connect(os.path.join(out_dir, "input-tracking.db"))
    db.executescript(INPUT_SCHEMA)
    db.executemany("INSERT INTO keystroke_events (ts, bundle_id, key_code) VALUES (?, ?, ?)", keys)
    db.executemany("INSERT OR IGNORE INTO typed_words VALUES (?, ?, ?, ?)", words)
    db.commit()
    db.close()
    print(f"{out_dir}: {len(usage)} usage rows, {len(keys)} keystrokes over {days + 1} days")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    generate(args.out_dir, args.days, args.seed)


if __name__ == "__main__":
    main()
