#!/usr/bin/env python3
"""Kelvra tracks Wayland windows under a real compositor, across a kill -9.

Runs inside a private headless sway (tests/support/run_test.sh sway-dbus):
opens two foot windows, starts Kelvra, moves the focus with swaymsg and reads
what reaches screentime.db and current_session.json. Then kills Kelvra with
SIGKILL, checks that nothing stored is lost, that `kelvra today` stops
counting the dead process's live session, starts it again and checks that
the restart stores the killed session up to its last sign of life (never
past the kill) and that tracking goes on from the restart, and quits it
politely to see the last session stored. Last, started without
QT_QPA_PLATFORM, Kelvra's own window is a native Wayland window.

Usage: wayland_tracking_test.py <path to Kelvra> <path to kelvra>
"""

import json
import os
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from sway_tree import sway, windows  # noqa: E402

KELVRA = sys.argv[1]
KELVRA_CLI = sys.argv[2]
DATA = os.path.join(os.environ["XDG_DATA_HOME"], "kelvra")
DATABASE = os.path.join(DATA, "screentime.db")
SESSION_FILE = os.path.join(DATA, "current_session.json")
NOTES = "org.example.Notes"
READER = "org.example.Reader"
# Longer than the tracker's 2 s minimum, so every stretch is recorded.
STAY = 2.6
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, flush=True)


def wait_for(what, predicate, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    print("timed out waiting for " + what, flush=True)
    sys.exit(1)


def focused():
    return next((w.get("app_id") for w in windows() if w.get("focused")), None)


def focus(app_id):
    sway(f'[app_id="{app_id}"] focus')
    wait_for(app_id + " in front", lambda: focused() == app_id)


def live_session():
    try:
        with open(SESSION_FILE) as file:
            return json.load(file)
    except (OSError, ValueError):
        return None


def live_app(app_id):
    session = live_session()
    return session if session and session.get("app_name") == app_id else None


def rows():
    if not os.path.exists(DATABASE):
        return []
    connection = sqlite3.connect(f"file:{DATABASE}?mode=ro", uri=True, timeout=5)
    try:
        return connection.execute(
            "SELECT app_name, duration_seconds, start_time, stream_type, source_timestamp, metadata_hash "
            "FROM usage ORDER BY source_timestamp").fetchall()
    except sqlite3.OperationalError:
        return []
    finally:
        connection.close()


def today_total():
    result = subprocess.run([KELVRA_CLI, "today"], capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, "kelvra today failed: " + result.stderr)
    return json.loads(result.stdout)["total_seconds"] if result.returncode == 0 else -1


def local_text(timestamp):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(timestamp))


def check_row(row, app_id, start, end):
    name, duration, start_text, stream, source_timestamp, metadata = row
    check(name == app_id, f"row app {name!r}, expected {app_id!r}")
    check(abs(source_timestamp - start) < 1e-3, f"{app_id} starts at {source_timestamp}, expected {start}")
    check(abs(duration - (end - start)) < 1e-3, f"{app_id} lasted {duration} s, expected {end - start}")
    check(STAY - 0.2 < duration < STAY + 5, f"{app_id} lasted {duration} s for a stay of {STAY} s")
    check(start_text == local_text(start), f"{app_id} start text {start_text!r}")
    check(stream == "app_usage" and metadata == "direct_observation", f"{app_id} stream {stream}/{metadata}")


def start_kelvra(platform="offscreen"):
    # "" leaves the platform to Qt, as on a desktop.
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    if platform:
        environment["QT_QPA_PLATFORM"] = platform
    log = open(os.path.join(os.environ["TMPDIR"], "kelvra.log"), "ab")
    return subprocess.Popen([KELVRA], stdout=log, stderr=subprocess.STDOUT, env=environment)


def main():
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    for app_id, name in ((NOTES, "Notes"), (READER, "Reader")):
        with open(os.path.join(applications, app_id + ".desktop"), "w") as entry:
            entry.write(f"[Desktop Entry]\nType=Application\nName={name}\nExec=foot\n")

    terminals = [subprocess.Popen(["foot", f"--app-id={app_id}", "--", "sleep", "600"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for app_id in (NOTES, READER)]
    kelvra = None
    try:
        wait_for("two windows", lambda: len(windows()) == 2)
        focus(NOTES)

        kelvra = start_kelvra()
        first = wait_for("the live session of Notes", lambda: live_app(NOTES))
        time.sleep(STAY)
        focus(READER)
        second = wait_for("the live session of Reader", lambda: live_app(READER))
        time.sleep(STAY)
        focus(NOTES)
        third = wait_for("the live session of Notes again", lambda: live_app(NOTES))
        stored = wait_for("two rows", lambda: rows() if len(rows()) >= 2 else None)
        check(len(stored) == 2, f"{len(stored)} rows after two switches")
        check_row(stored[0], NOTES, first["start_timestamp"], second["start_timestamp"])
        check_row(stored[1], READER, second["start_timestamp"], third["start_timestamp"])

        # While Kelvra runs, `kelvra today` adds its live session.
        time.sleep(STAY)
        stored_seconds = sum(row[1] for row in stored)
        check(today_total() > stored_seconds + STAY - 0.5, "kelvra today leaves out the live session")

        # A crash: nothing stored is lost, and the live-session file still
        # says what was in front, but nobody runs to count it.
        kelvra.send_signal(signal.SIGKILL)
        kelvra.wait()
        killed_at = time.time()
        killed_monotonic = time.clock_gettime(time.CLOCK_MONOTONIC)
        check(len(rows()) == 2, f"{len(rows())} rows after kill -9")
        left = live_session() or {}
        check(left.get("app_name") == NOTES and left.get("start_timestamp") == third["start_timestamp"],
              "the live-session file changed with the kill")
        check(third["start_timestamp"] <= left.get("last_seen_timestamp", -1) <= killed_at,
              f"last sign of life {left.get('last_seen_timestamp')} outside the session")
        connection = sqlite3.connect(f"file:{DATABASE}?mode=ro", uri=True)
        check(connection.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "screentime.db damaged")
        connection.close()
        after_kill = today_total()
        check(abs(after_kill - stored_seconds) < 1e-6, f"kelvra today counts {after_kill - stored_seconds} s "
                                                       "of a dead process")
        time.sleep(1.5)
        check(today_total() == after_kill, "kelvra today grows after the kill")

        # The restart stores the killed session up to its last sign of life.
        # A mark comes once a minute, too slow for this test: the file gets
        # the mark such a timer would have written a moment before the kill
        # (on the wall clock and on the monotonic one, which gives its length).
        # (Its start stays: a session cannot begin before its process did,
        # nor before the stored session that it followed ended.)
        left["last_seen_timestamp"] = killed_at - 0.2
        left["last_seen_monotonic"] = killed_monotonic - 0.2
        with open(SESSION_FILE, "w") as file:
            json.dump(left, file)
        kelvra = start_kelvra()
        recovered = wait_for("the killed session", lambda: [
            row for row in rows() if row[0] == NOTES and abs(row[4] - left["start_timestamp"]) < 1e-3])[0]
        end = recovered[4] + recovered[1]
        check(abs(end - left["last_seen_timestamp"]) < 1e-3, f"the killed session ends at {end}, "
                                                              f"its last sign of life was {left['last_seen_timestamp']}")
        check(killed_at - 65 <= end <= killed_at, f"the killed session ends {killed_at - end} s before the kill")
        check(recovered[2] == local_text(left["start_timestamp"]), "the killed session's start text")

        # Tracking goes on from the restart.
        restarted = wait_for("a new live session", lambda: live_app(NOTES) if live_app(NOTES) and
                             live_app(NOTES).get("pid") == kelvra.pid else None)
        check(restarted["start_timestamp"] >= killed_at, "the restarted session starts before the restart")
        time.sleep(STAY)
        focus(READER)
        fourth = wait_for("the live session of Reader after the restart", lambda: live_app(READER))
        after = wait_for("the fourth row", lambda: rows() if len(rows()) >= 4 else None)
        check(len(after) == 4, f"{len(after)} rows after the restart's first switch")
        check_row(after[-1], NOTES, restarted["start_timestamp"], fourth["start_timestamp"])

        # A polite quit stores the open session and removes the live file.
        time.sleep(STAY)
        kelvra.send_signal(signal.SIGTERM)
        check(kelvra.wait(timeout=60) == 0, "Kelvra did not quit cleanly")
        kelvra = None
        final = rows()
        check(len(final) == 5, f"{len(final)} rows after quitting")
        if len(final) == 5:
            name, duration = final[4][0], final[4][1]
            check(name == READER and duration >= STAY - 0.2, f"last session {name} {duration} s")
        check(not os.path.exists(SESSION_FILE), "the live-session file outlived a clean quit")

        # Left to choose, Qt takes the session's Wayland (its plugin is
        # installed): Kelvra's window is sway's own, and the log says so.
        kelvra = start_kelvra(platform="")
        own = wait_for("Kelvra's own window", lambda: next(
            (w for w in windows() if w.get("app_id") == "kelvra"), None))
        check(own.get("shell") == "xdg_shell", f"Kelvra's window is an {own.get('shell')} window")
        with open(os.path.join(os.environ["TMPDIR"], "kelvra.log"), "rb") as log:
            check(b"Qt platform: wayland (a native Wayland client)" in log.read(), "the log names no platform")
        kelvra.send_signal(signal.SIGTERM)
        check(kelvra.wait(timeout=60) == 0, "Kelvra on Wayland did not quit cleanly")
        kelvra = None
    finally:
        if kelvra:
            kelvra.kill()
            kelvra.wait()
        for terminal in terminals:
            terminal.kill()
            terminal.wait()

    if failures:
        with open(os.path.join(os.environ["TMPDIR"], "kelvra.log"), "rb") as log:
            sys.stdout.write(log.read().decode(errors="replace")[-4000:])
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
