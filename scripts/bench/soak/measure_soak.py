#!/usr/bin/env python3
"""Measures what the desktop application costs when it is left open for hours.

Starts the real application as measure_window_cpu.py does (private X server
with Mesa's software OpenGL under openbox, a private HOME and XDG world with
onboarding done, a generated year of usage ending today with its roll-ups
prepared once and kept in --cache: scripts/generate-usage.py's, or with
--generator that of another script, called as GENERATOR DIR DAYS, that fills
DIR/screentime.db, such as a heavier year), with the data refresh every 30 s, input
tracking and the coding-telemetry import switched on. The application and
the generator run in the time zone (Etc/GMT-N) whose clock reads --as-of's
hour (16 by default) when the run starts, so that today holds a working
day's use at whatever hour the run is made. Three small X windows
(xmessage, each given its own WM_CLASS) stand in for the applications a person
works in; the main window stays open on the overview of today, beside them.

Phases, in order:

- shown: every --switch-every seconds the next helper window is activated
  (a recorded session each time), for --minutes;
- minimised: the main window iconified through the window manager, nothing
  happening, for --idle-minutes;
- hidden: the main window closed (Alt+F4; when the first close shows the
  "keeps tracking" notice, its focused "Hide Window" button is pressed with
  the space bar, as a person would), nothing happening, for --idle-minutes.

Every --sample seconds it prints and records, for the application process:
resident memory (VmRSS), proportional memory (Pss) and anonymous memory from
/proc/PID/smaps_rollup, the CPU used since the last sample as a percentage of
one CPU, bytes written to storage (write_bytes of /proc/PID/io) since the last
sample, open files and threads. At the end: per phase the average CPU, the
bytes written per hour (and net of those that never reached storage, the
pages of a file deleted or truncated while still dirty), the memory at the
end; the bytes written by each thread (by name); the size of each file in the
data folder; the number of sessions stored during the run and the database's
integrity check. The shown phase is also summed by half hours: the first and
the last half hour (its halves when it is shorter than an hour) with the CPU,
the bytes written per hour, and the resident and anonymous memory at the
half's start and end and their range over it.

Usage: measure_soak.py KELVRA_BINARY [--minutes 30] [--idle-minutes 5]
           [--switch-every 5] [--sample 60] [--refresh 30s] [--days 365]
           [--cache DIR] [--generator SCRIPT] [--as-of HOUR|none] [--settle 60]
           [--json FILE] [--keep-log FILE]
           [--env KEY=VALUE]... [--preference KEY=JSON]... [--wrap CMD]

Nothing is asserted; the figures are read against the goals (resident memory
at most 250 MB after an hour shown, at most 5 % of one CPU shown with a switch
every 5 s and a refresh every 30 s, at most 0.5 % minimised or hidden).
"""
import argparse
import datetime as dt
import hashlib
import json
import os
import re
import shlex
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "idle"))
sys.path.insert(0, os.path.join(HERE, "..", "stall"))
sys.path.insert(0, os.path.join(HERE, "..", "window_cpu"))
import measure_window_cpu  # noqa: E402
from measure_idle import CLK_TCK, cpu_ticks, read, status_fields  # noqa: E402
from measure_stalls import year_database  # noqa: E402
from measure_window_cpu import Session, prepared_database  # noqa: E402

HELPER_CLASSES = ("soak-editor", "soak-terminal", "soak-browser")


def kilobytes(fields, key):
    value = fields.get(key, "0 kB").split()[0]
    return int(value) if value.isdigit() else 0


def memory(pid):
    """Resident, proportional and anonymous memory in MB."""
    status = status_fields(f"/proc/{pid}/status")
    rollup = status_fields(f"/proc/{pid}/smaps_rollup")
    return {"rssMB": kilobytes(status, "VmRSS") / 1024, "pssMB": kilobytes(rollup, "Pss") / 1024,
            "anonMB": kilobytes(rollup, "Anonymous") / 1024}


def written_bytes(io_path):
    """Bytes the process (or thread) caused to be sent to storage (dirtied page-cache pages included), not
    bytes sent to the X server through its socket; and of them, those that never reached storage (pages of
    a file truncated or deleted while still dirty, such as a write-ahead log removed at its last close)."""
    fields = {}
    for line in read(io_path).splitlines():
        key, _, value = line.partition(":")
        fields[key] = int(value)
    return fields.get("write_bytes", 0), fields.get("cancelled_write_bytes", 0)


def thread_writes(pid, seen):
    """Records each thread's bytes written so far in `seen` (tid -> [name, written, cancelled]); a pool
    thread that ended between two samples keeps what the last sample saw."""
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            name = read(f"/proc/{pid}/task/{tid}/comm").strip()
            seen[tid] = [name, *written_bytes(f"/proc/{pid}/task/{tid}/io")]
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            continue


class Helpers:
    """Small X windows, each with its own WM_CLASS, that take turns in front."""

    def __init__(self, session):
        self.session = session
        self.processes = []
        self.windows = []
        for name in HELPER_CLASSES:
            process = subprocess.Popen(["xmessage", "-name", name, "-geometry", "300x80", f"{name}: working"],
                                       env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(process)
            window = self.wait_window(name)
            session.xdotool("set_window", "--class", name, "--classname", name, str(window))
            self.windows.append(window)
        self.turn = 0
        self.switched = []  # (wall-clock time, phase) of each switch

    def wait_window(self, name, timeout=20):
        # xmessage sets no _NET_WM_PID: found by its instance name.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.session.xdotool("search", "--onlyvisible", "--classname", name).split()
            if found:
                return int(found[0])
            time.sleep(0.2)
        sys.exit("a helper window did not open (is x11-utils installed?)")

    def switch(self, phase=None):
        window = self.windows[self.turn % len(self.windows)]
        self.turn += 1
        self.session.xdotool("windowactivate", "--sync", str(window))
        self.switched.append((time.time(), phase))

    def stop(self):
        for process in self.processes:
            process.terminate()
            process.wait()


class Recorder:
    """Samples the application process; one row per sample."""

    def __init__(self, pid, started):
        self.pid = pid
        self.started = started
        self.rows = []
        self.threads = {}
        self.last = (time.monotonic(), cpu_ticks(f"/proc/{pid}/stat"), written_bytes(f"/proc/{pid}/io"))

    def sample(self, phase):
        now = time.monotonic()
        ticks = cpu_ticks(f"/proc/{self.pid}/stat")
        written = written_bytes(f"/proc/{self.pid}/io")
        then, then_ticks, then_written = self.last
        elapsed = now - then
        row = {"minute": (now - self.started) / 60, "phase": phase, "seconds": elapsed,
               "cpuPercent": 100.0 * (ticks - then_ticks) / CLK_TCK / elapsed,
               "cpuSeconds": (ticks - then_ticks) / CLK_TCK, "writtenBytes": written[0] - then_written[0],
               "cancelledBytes": written[1] - then_written[1],
               "fds": len(os.listdir(f"/proc/{self.pid}/fd")),
               "threads": len(os.listdir(f"/proc/{self.pid}/task"))}
        row.update(memory(self.pid))
        thread_writes(self.pid, self.threads)
        self.rows.append(row)
        self.last = (now, ticks, written)
        print(f"{row['minute']:>7.1f} {phase:<10} {row['rssMB']:>8.1f} {row['pssMB']:>8.1f} {row['anonMB']:>8.1f} "
              f"{row['cpuPercent']:>7.2f} {row['writtenBytes'] / 1e6:>9.2f} {row['fds']:>4} {row['threads']:>4}",
              flush=True)
        return row


class SnapshotWatch(threading.Thread):
    """Notes each rewrite of the snapshot file: when it was written (its modification time), its size, the phase,
    and today's session count of each helper window."""

    def __init__(self, path, every=0.2):
        super().__init__(daemon=True)
        self.path = path
        self.every = every
        self.phase = "start"
        self.writes = []
        self.halt = threading.Event()

    def run(self):
        last = None
        while not self.halt.wait(self.every):
            try:
                stat = os.stat(self.path)
                if (stat.st_ino, stat.st_mtime_ns) == last:
                    continue
                with open(self.path, "rb") as handle:
                    document = json.load(handle)
            except (FileNotFoundError, ValueError):
                continue
            last = (stat.st_ino, stat.st_mtime_ns)
            today = document["days"][-1]
            self.writes.append({"at": stat.st_mtime_ns / 1e9, "bytes": stat.st_size, "phase": self.phase,
                                "date": today["date"],
                                "counts": {app["app_name"]: app["session_count"] for app in today["apps"]
                                           if app["app_name"] in HELPER_CLASSES}})


def helper_rows(database):
    """The stored sessions of the helper windows: app, local day, start and end (seconds since 1970)."""
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        found = connection.execute(
            "SELECT app_name, substr(start_time, 1, 10), source_timestamp, source_timestamp + duration_seconds "
            "FROM usage WHERE app_name IN (%s)" % ",".join("?" * len(HELPER_CLASSES)), HELPER_CLASSES).fetchall()
    finally:
        connection.close()
    return [{"app": app, "day": day, "start": start, "end": end} for app, day, start, end in found]


def snapshot_figures(writes, rows, switched, phases):
    """Per phase: rewrites, their MB an hour, the longest gap between two. For every session a switch of the shown
    phase closed: how long after its end the first rewrite came that holds it, read from the file's session count
    of its app that day (less the open session, when that app is in front again at the rewrite)."""
    figures = {}
    for phase in phases:
        chosen = [write for write in writes if write["phase"] == phase]
        figures[phase] = {"rewrites": len(chosen), "megabytes": sum(write["bytes"] for write in chosen) / 1e6,
                          "longestGapSeconds": max((b["at"] - a["at"] for a, b in zip(chosen, chosen[1:])),
                                                   default=None)}

    def in_front(app, moment):
        # The snapshot counts an open session once it has lasted 2 s.
        return any(row["app"] == app and row["start"] + 2 <= moment < row["end"] for row in rows)

    moments = [moment for moment, phase in switched if phase == "shown"]
    closed = [row for row in rows if moments and any(abs(row["end"] - moment) < 2 for moment in moments)]
    delays = []
    for row in closed:
        stored = sum(1 for other in rows
                     if other["app"] == row["app"] and other["day"] == row["day"] and other["end"] <= row["end"] + 1e-3)
        delay = None
        for write in writes:
            if write["at"] <= row["end"] or write["date"] != row["day"]:
                continue
            # The rewrite's generation time lies a little before its modification time.
            open_one = 1 if in_front(row["app"], write["at"] - 0.3) else 0
            if write["counts"].get(row["app"], 0) - open_one >= stored:
                delay = write["at"] - row["end"]
                break
        delays.append(delay)
    written = sorted(delay for delay in delays if delay is not None)
    figures["storedSessionDelays"] = {
        "sessions": len(delays), "neverWritten": len(delays) - len(written),
        "within20s": sum(1 for delay in written if delay <= 20), "within60s": sum(1 for delay in written if delay <= 60),
        "medianSeconds": written[len(written) // 2] if written else None,
        "maxSeconds": written[-1] if written else None}
    return figures


def run_phase(session, recorder, phase, minutes, sample_every, helpers=None, switch_every=None, watch=None):
    if watch:
        watch.phase = phase
    end = time.monotonic() + minutes * 60
    next_sample = time.monotonic() + sample_every
    next_switch = time.monotonic()
    while time.monotonic() < end:
        if not session.alive():
            sys.exit("the application ended during the run; log:\n" + read(session.log_path)[-4000:])
        now = time.monotonic()
        if helpers and now >= next_switch:
            helpers.switch(phase)
            next_switch += switch_every
        if now >= next_sample:
            recorder.sample(phase)
            next_sample += sample_every
        wake = min(next_sample, next_switch if helpers else end, end)
        time.sleep(max(0.0, min(wake - time.monotonic(), 1.0)))
    recorder.sample(phase)


def summary(rows, phase):
    chosen = [row for row in rows if row["phase"] == phase]
    if not chosen:
        return None
    seconds = sum(row["seconds"] for row in chosen)
    return {"minutes": seconds / 60, "cpuPercent": 100.0 * sum(row["cpuSeconds"] for row in chosen) / seconds,
            "cpuSeconds": sum(row["cpuSeconds"] for row in chosen),
            "writtenMBPerHour": sum(row["writtenBytes"] for row in chosen) / 1e6 * 3600 / seconds,
            "netWrittenMBPerHour": sum(row["writtenBytes"] - row["cancelledBytes"] for row in chosen) / 1e6 * 3600
            / seconds,
            "rssMBEnd": chosen[-1]["rssMB"], "pssMBEnd": chosen[-1]["pssMB"], "anonMBEnd": chosen[-1]["anonMB"],
            "rssMBMax": max(row["rssMB"] for row in chosen)}


def halves(rows, phase):
    """The phase's first and last half hour (its halves when shorter than an hour), each with the sample before it."""
    chosen = [row for row in rows if row["phase"] == phase]
    if len(chosen) < 2:
        return {}
    start = chosen[0]["minute"] - chosen[0]["seconds"] / 60
    end = chosen[-1]["minute"]
    split = min(30.0, (end - start) / 2)
    result = {}
    for name, low, high in (("first", start, start + split), ("last", end - split, end)):
        index = [i for i, row in enumerate(chosen) if low + 1e-6 < row["minute"] <= high + 1e-6]
        if not index:
            continue
        part = [chosen[i] for i in index]
        # The memory at the half's start is that of the sample that ends where the half begins.
        before = chosen[index[0] - 1] if index[0] > 0 else rows[rows.index(chosen[0]) - 1]
        seconds = sum(row["seconds"] for row in part)
        span = [before] + part
        result[name] = {
            "fromMinute": part[0]["minute"] - part[0]["seconds"] / 60, "toMinute": part[-1]["minute"],
            "cpuPercent": 100.0 * sum(row["cpuSeconds"] for row in part) / seconds,
            "writtenMBPerHour": sum(row["writtenBytes"] for row in part) / 1e6 * 3600 / seconds,
            "netWrittenMBPerHour": sum(row["writtenBytes"] - row["cancelledBytes"] for row in part) / 1e6 * 3600
            / seconds,
            "rssMBStart": before["rssMB"], "rssMBEnd": part[-1]["rssMB"],
            "rssMBRange": max(row["rssMB"] for row in span) - min(row["rssMB"] for row in span),
            "anonMBStart": before["anonMB"], "anonMBEnd": part[-1]["anonMB"],
            "anonMBRange": max(row["anonMB"] for row in span) - min(row["anonMB"] for row in span)}
    return result


def zone_at_hour(hour):
    """The whole-hour time zone whose clock now reads `hour` (Etc/GMT-N is N hours east of UTC)."""
    offset = (hour - time.gmtime().tm_hour) % 24
    if offset > 14:
        offset -= 24
    return "Etc/GMT" + ("-" if offset > 0 else "+") + str(abs(offset)) if offset else "Etc/UTC"


def generated_year(generator, cache, days, zone):
    """The year `generator` writes into DIR/screentime.db (called as GENERATOR DIR DAYS in `zone`), kept by
    its content, the zone and that zone's day."""
    with open(generator, "rb") as handle:
        digest = hashlib.sha256(handle.read()).hexdigest()[:12]
    today = local_today(zone)
    name = f"{os.path.splitext(os.path.basename(generator))[0]}-{digest}-{zone.replace('/', '_')}-{today}"

    def make():
        folder = os.path.join(cache, name)
        database = os.path.join(folder, "screentime.db")
        if not os.path.exists(database):
            print(f"generating the year with {generator}...", flush=True)
            subprocess.run([sys.executable, generator, folder + ".part", str(days)], check=True,
                           stdout=subprocess.DEVNULL, env=dict(os.environ, TZ=zone))
            shutil.rmtree(folder, ignore_errors=True)
            os.replace(folder + ".part", folder)
        return database

    return name, make


def local_today(zone):
    return dt.datetime.now(zoneinfo.ZoneInfo(zone)).date().isoformat()


def stored_sessions(database):
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        count = connection.execute("SELECT COUNT(*) FROM usage").fetchone()[0]
        helpers = connection.execute(
            "SELECT COUNT(*) FROM usage WHERE app_name IN (%s)" % ",".join("?" * len(HELPER_CLASSES)),
            HELPER_CLASSES).fetchone()[0]
        check = connection.execute("PRAGMA quick_check").fetchone()[0]
    finally:
        connection.close()
    return count, helpers, check


def run_under(wrap):
    """Makes the sessions start the application under `wrap` (a profiler), and find it below the wrapper."""
    if not wrap:
        return
    command, find = measure_window_cpu.application_command, measure_window_cpu.find_application

    def wrapped_command(binary, extra=(), root=None):
        return command(binary, list(wrap) + list(extra), root=root)

    def find_below(launcher_pid, name):
        deadline = time.time() + 30
        while time.time() < deadline:
            for entry in filter(str.isdigit, os.listdir("/proc")):
                try:
                    if read(f"/proc/{entry}/comm").strip() != name[:15]:
                        continue
                    parent = int(entry)
                    for _ in range(4):  # the wrapper, its shell, the bus launcher
                        stat = read(f"/proc/{parent}/stat")
                        parent = int(stat[stat.rindex(")") + 2:].split()[1])
                        if parent == launcher_pid:
                            return int(entry)
                except (FileNotFoundError, ProcessLookupError, ValueError):
                    continue
            time.sleep(0.2)
        return find(launcher_pid, name)

    measure_window_cpu.application_command = wrapped_command
    measure_window_cpu.find_application = find_below


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--minutes", type=float, default=30, help="length of the shown phase")
    parser.add_argument("--idle-minutes", type=float, default=5, help="length of the minimised and hidden phases")
    parser.add_argument("--switch-every", type=float, default=5, help="seconds between two switches while shown")
    parser.add_argument("--sample", type=float, default=60, help="seconds between two samples")
    parser.add_argument("--refresh", default="30s", help="the data refresh setting (30s, 1m, 5m, 15m, 30m)")
    parser.add_argument("--settle", type=float, default=60, help="seconds from the start to the first phase")
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "kelvra-window-cpu-bench"))
    parser.add_argument("--generator", help="a script that fills DIR/screentime.db with a year, called as "
                        "GENERATOR DIR DAYS (scripts/generate-usage.py's year when not given)")
    parser.add_argument("--as-of", default="16", help="the hour of the day at which the run starts, in the "
                        "time zone chosen for it; none: the machine's")
    parser.add_argument("--env", action="append", default=[], help="KEY=VALUE set for the application")
    parser.add_argument("--preference", action="append", default=[], help="KEY=JSON stored before the start")
    parser.add_argument("--json", help="also write the samples and the summary to this file")
    parser.add_argument("--keep-log", help="keep the application's log here")
    parser.add_argument("--wrap", default="", help="a command the application runs under (a heap profiler: "
                        "--wrap 'heaptrack -o /tmp/kelvra-soak')")
    args = parser.parse_args()
    for tool in ("xdotool", "xmessage", "openbox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")
    # What Session and prepared_database read from their arguments.
    args.cpu = None
    args.demo = False
    args.env = ["KELVRA_ENABLE_PADDOX_INTEGRATION=1"] + args.env

    preferences = {"dataSourceRefreshInterval": args.refresh, "inputTrackingEnabled": True,
                   "PaddoxTelemetryEnabled": True}
    for assignment in args.preference:
        key, _, value = assignment.partition("=")
        preferences[key] = json.loads(value)
    os.makedirs(args.cache, exist_ok=True)
    zone = os.environ.get("TZ") or "localtime"
    if args.as_of != "none":
        zone = zone_at_hour(int(args.as_of))
        args.env.append(f"TZ={zone}")
    if args.generator:
        year = generated_year(os.path.abspath(args.generator), args.cache, args.days, zone)
    elif args.as_of != "none":
        today = local_today(zone)
        year = (f"screentime-{zone.replace('/', '_')}-{today}", lambda: year_database(args.cache, args.days, end=today))
    else:
        year = None
    database = prepared_database(args.binary, args, year)
    run_under(shlex.split(args.wrap))

    session = Session(args.binary, database, args, preferences)
    stored_database = os.path.join(session.data, "screentime.db")
    before = stored_sessions(database)[0]
    helpers = None
    problems = []
    started = time.monotonic()
    try:
        if not session.find_window(timeout=args.settle):
            sys.exit("the main window did not open; log:\n" + read(session.log_path)[-4000:])
        helpers = Helpers(session)
        # Beside the work: the main window keeps its place, the helpers come and go in front of a corner of it.
        time.sleep(max(0.0, args.settle - (time.monotonic() - started)))
        print(f"renderer: {session.renderer_line()}")
        if zone != "localtime":
            print(f"time zone: {zone}, where it is {dt.datetime.now(zoneinfo.ZoneInfo(zone)):%Y-%m-%d %H:%M}")
        print(f"load at start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")
        print(f"{'minute':>7} {'phase':<10} {'RSS MB':>8} {'PSS MB':>8} {'anon MB':>8} {'CPU %':>7} "
              f"{'written MB':>9} {'fds':>4} {'thr':>4}")
        recorder = Recorder(session.pid, started)
        recorder.sample("start")
        watch = SnapshotWatch(os.path.join(session.data, "screen-time-snapshot.json"))
        watch.start()
        run_phase(session, recorder, "shown", args.minutes, args.sample, helpers, args.switch_every, watch)
        if args.idle_minutes > 0:
            session.minimise()
            time.sleep(2)
            if session.mapped():
                problems.append("the window manager did not minimise the window")
            run_phase(session, recorder, "minimised", args.idle_minutes, args.sample, watch=watch)
            session.restore()
            time.sleep(2)
            session.close_window()
            time.sleep(2)
            if session.mapped():
                # The first close without a notification service explains itself; its button has the focus.
                session.xdotool("windowactivate", "--sync", str(session.window))
                session.xdotool("key", "space")
                time.sleep(2)
            if session.mapped():
                problems.append("the window did not hide on close")
            # The helper in front again, as after a close.
            watch.phase = "closing"
            helpers.switch("closing")
            run_phase(session, recorder, "hidden", args.idle_minutes, args.sample, watch=watch)
        load = os.getloadavg()
        watch.halt.set()
        watch.join()
        files = {name: os.path.getsize(os.path.join(session.data, name)) for name in sorted(os.listdir(session.data))
                 if os.path.isfile(os.path.join(session.data, name))}
    finally:
        if helpers:
            helpers.stop()
        count = helpers_stored = check = None
        try:
            session.stop(keep_database=os.path.join(tempfile.gettempdir(), f"kelvra-soak-{os.getpid()}.db"),
                         keep_log=args.keep_log)
        except SystemExit as error:
            problems.append(str(error))
    kept = os.path.join(tempfile.gettempdir(), f"kelvra-soak-{os.getpid()}.db")
    rows = []
    if os.path.exists(kept):
        count, helpers_stored, check = stored_sessions(kept)
        rows = helper_rows(kept)
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(kept + suffix):
                os.remove(kept + suffix)

    phases = {phase: summary(recorder.rows, phase) for phase in ("shown", "minimised", "hidden")}
    snapshot = snapshot_figures(watch.writes, rows, helpers.switched if helpers else [], phases)
    print(f"\nload at end: {load[0]:.1f} (1 min) {load[1]:.1f} (5 min) {load[2]:.1f} (15 min) on {os.cpu_count()} CPUs")
    print(f"{'phase':<10} {'minutes':>7} {'CPU %':>7} {'CPU s':>7} {'written MB/h':>12} {'net MB/h':>8} "
          f"{'RSS end':>8} {'PSS end':>8} {'anon end':>8} {'RSS max':>8}")
    for phase, figures in phases.items():
        if figures:
            print(f"{phase:<10} {figures['minutes']:>7.1f} {figures['cpuPercent']:>7.2f} {figures['cpuSeconds']:>7.1f} "
                  f"{figures['writtenMBPerHour']:>12.1f} {figures['netWrittenMBPerHour']:>8.1f} "
                  f"{figures['rssMBEnd']:>8.1f} {figures['pssMBEnd']:>8.1f} {figures['anonMBEnd']:>8.1f} "
                  f"{figures['rssMBMax']:>8.1f}")
    shown_halves = halves(recorder.rows, "shown")
    if shown_halves:
        print(f"\n{'shown':<6} {'minutes':>11} {'CPU %':>7} {'written MB/h':>12} {'net MB/h':>8} {'RSS start':>9} "
              f"{'RSS end':>8} {'RSS range':>9} {'anon start':>10} {'anon end':>8} {'anon range':>10}")
        for name, half in shown_halves.items():
            print(f"{name:<6} {half['fromMinute']:>5.1f}-{half['toMinute']:<5.1f} {half['cpuPercent']:>7.2f} "
                  f"{half['writtenMBPerHour']:>12.1f} {half['netWrittenMBPerHour']:>8.1f} "
                  f"{half['rssMBStart']:>9.1f} {half['rssMBEnd']:>8.1f} "
                  f"{half['rssMBRange']:>9.1f} {half['anonMBStart']:>10.1f} {half['anonMBEnd']:>8.1f} "
                  f"{half['anonMBRange']:>10.1f}")
    by_thread = {}
    for name, written, cancelled in recorder.threads.values():
        totals = by_thread.setdefault(name, [0, 0])
        totals[0] += written
        totals[1] += cancelled
    print("bytes written by thread over the run (of them never reaching storage): " + ", ".join(
        f"{name} {written / 1e6:.1f} MB ({cancelled / 1e6:.1f})"
        for name, (written, cancelled) in sorted(by_thread.items(), key=lambda item: -item[1][0]) if written))
    for phase in phases:
        figures, length = snapshot[phase], phases[phase]
        if length:
            gap = figures["longestGapSeconds"]
            print(f"snapshot, {phase}: {figures['rewrites']} rewrites, "
                  f"{figures['megabytes'] * 60 / max(length['minutes'], 1e-9):.1f} MB/h, longest gap between two "
                  + ("none" if gap is None else f"{gap:.1f} s"))
    delays = snapshot["storedSessionDelays"]
    if delays["sessions"]:
        print(f"stored session to snapshot (shown): {delays['within20s']} of {delays['sessions']} within 20 s, "
              f"{delays['within60s']} within 60 s, median {delays['medianSeconds'] or 0:.1f} s, "
              f"at most {delays['maxSeconds'] or 0:.1f} s, {delays['neverWritten']} not written by the end")
    start = recorder.rows[0]
    print(f"memory at start: RSS {start['rssMB']:.1f} MB, PSS {start['pssMB']:.1f} MB, anon {start['anonMB']:.1f} MB")
    if count is not None:
        print(f"sessions: {count - before} stored during the run ({helpers_stored} of the helper windows, "
              f"{helpers.turn if helpers else 0} switches); quick_check: {check}")
    print("data folder at the end: " + ", ".join(f"{name} {size / 1e6:.2f} MB" for name, size in files.items()))
    for problem in problems:
        print(f"problem: {problem}")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as handle:
            json.dump({"samples": recorder.rows, "phases": phases, "shownHalves": shown_halves, "problems": problems,
                       "writtenByThread": by_thread, "snapshot": snapshot, "snapshotWrites": watch.writes,
                       "storedSessions": None if count is None else count - before,
                       "switches": helpers.turn if helpers else 0, "quickCheck": check, "files": files,
                       "load": load, "arguments": {k: v for k, v in vars(args).items()}}, handle, indent=2)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
