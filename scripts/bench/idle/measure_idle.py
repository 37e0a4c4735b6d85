#!/usr/bin/env python3
"""Measures what the desktop application costs while nothing happens.

Starts the real application on a private X server (Xvfb) with the software
Qt Quick renderer, in a temporary HOME and XDG world with onboarding done,
so the main window shows the overview and every background service runs.
After a settling time it reads, over one window (a minute by default):

- the CPU time of the whole process from /proc (user + system), as a
  percentage of one CPU;
- the resident memory at the end (VmRSS) and its peak (VmHWM);
- every thread: name, CPU time and wake-ups (voluntary and involuntary
  context switches) in the window;
- every timer that fired on the main thread, from the application's timer
  trace (KELVRA_TIMER_TRACE=1): receiver, interval and count.

Usage: measure_idle.py KELVRA_BINARY [--seconds 60] [--settle 20]
                       [--max-cpu 0.2] [--max-rss-mb 120] [--json FILE]

Exits 1 when the CPU figure or the resident memory is above its limit, or
when a timer fires more than once a minute that is not in the expected
list (EXPECTED_FREQUENT below).
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Timers that may fire more often than once a minute while idle, and why.
# Empty: at rest nothing in the application wakes more than once a minute.
EXPECTED_FREQUENT = {}

CLK_TCK = os.sysconf("SC_CLK_TCK")
TRACE = re.compile(r"\[TimerTrace\] (?P<receiver>.+) interval=(?P<interval>\S+)")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        return handle.read()


def cpu_ticks(stat_path):
    # Fields after the parenthesised command name; utime and stime are the
    # 14th and 15th fields of the whole line.
    text = read(stat_path)
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def status_fields(path):
    values = {}
    for line in read(path).splitlines():
        key, _, value = line.partition(":")
        values[key] = value.strip()
    return values


def threads(pid):
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{tid}"
        try:
            status = status_fields(f"{base}/status")
            result[tid] = {
                "name": read(f"{base}/comm").strip(),
                "ticks": cpu_ticks(f"{base}/stat"),
                # Nanoseconds on a CPU: finer than the ticks.
                "ns": int(read(f"{base}/schedstat").split()[0]),
                "wakeups": int(status.get("voluntary_ctxt_switches", 0))
                + int(status.get("nonvoluntary_ctxt_switches", 0)),
            }
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread ended meanwhile
    return result


def start_xvfb(world):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stderr=open(os.path.join(world, "xvfb.log"), "w"))
    os.close(write_end)
    display = b""
    deadline = time.time() + 10
    while not display.endswith(b"\n") and time.time() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        display += chunk
    os.close(read_end)
    if not display.strip():
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + display.decode().strip()


def application_environment(folders, root, display):
    """The environment of an application run in the private world on `display`: nothing of the caller's
    Kelvra, XDG, Qt or Wayland settings, X11 through xcb; Qt picks its renderer as it would for a user."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("KELVRA_", "XDG_", "QT_", "QSG_", "QMLSCENE_", "WAYLAND_"))
           and k not in ("SCREENTIME_DB_PATH",)}
    env.update({
        "HOME": folders["home"], "XDG_DATA_HOME": folders["data"], "XDG_CONFIG_HOME": folders["config"],
        "XDG_CACHE_HOME": folders["cache"], "XDG_STATE_HOME": folders["state"],
        "XDG_RUNTIME_DIR": folders["runtime"], "TMPDIR": root, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb",
    })
    return env


# The tests' private session bus, the same for the benches.
PRIVATE_BUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support",
                           "session-bus.conf.in")


def application_command(binary, wrap=(), root=None):
    """The application under a session bus of its own, as a desktop session has one. With the world's
    `root`, that bus starts none of the machine's services (a desktop's portals would otherwise start
    on the first call naming them, outlive the run and cost CPU of their own)."""
    command = list(wrap) + [os.path.abspath(binary)]
    if shutil.which("dbus-run-session"):
        bus = ["dbus-run-session"]
        if root:
            os.makedirs(os.path.join(root, "dbus-services"), exist_ok=True)
            config = os.path.join(root, "session-bus.conf")
            with open(PRIVATE_BUS, encoding="utf-8") as template, open(config, "w", encoding="utf-8") as handle:
                handle.write(template.read().replace("@WORLD@", root))
            bus.append(f"--config-file={config}")
        command = bus + ["--"] + command
    return command


def stop_application(app, pid=None):
    """Ends an application started with start_new_session (its process group). With `pid` (the
    application under a launcher such as dbus-run-session, which may end first) it also waits for that
    process, so that its files are complete afterwards."""
    deadline = time.time() + 15
    try:
        os.killpg(app.pid, signal.SIGTERM)
        app.wait(timeout=15)
    except ProcessLookupError:
        app.wait()  # the group has ended already
    except subprocess.TimeoutExpired:
        os.killpg(app.pid, signal.SIGKILL)
        app.wait()
    while pid and os.path.exists(f"/proc/{pid}") and time.time() < deadline:
        time.sleep(0.1)
    if pid and os.path.exists(f"/proc/{pid}"):
        os.kill(pid, signal.SIGKILL)


def make_world(root):
    folders = {name: os.path.join(root, name) for name in ("home", "data", "config", "cache", "runtime", "state")}
    for path in folders.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    os.makedirs(os.path.join(folders["config"], "kelvra"), mode=0o700, exist_ok=True)
    with open(os.path.join(folders["config"], "kelvra", "preferences.json"), "w", encoding="utf-8") as handle:
        json.dump({"hasCompletedMacOnboarding": True}, handle)
    return folders


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=20,
                        help="seconds from the start to the window (the prefetch runs 10 s after start, the "
                             "first snapshot write 30 s after)")
    parser.add_argument("--max-cpu", type=float, default=0.2, help="percent of one CPU")
    parser.add_argument("--max-rss-mb", type=float, default=120)
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--keep-world", action="store_true")
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="kelvra-idle.")
    folders = make_world(root)
    xvfb, display = start_xvfb(root)
    env = application_environment(folders, root, display)
    env.update({"QT_QUICK_BACKEND": "software", "KELVRA_TIMER_TRACE": "1"})
    command = application_command(args.binary, root=root)
    log_path = os.path.join(root, "kelvra.log")
    log = open(log_path, "w", encoding="utf-8")
    app = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    status = 0
    try:
        pid = find_application(app.pid, os.path.basename(args.binary))
        time.sleep(args.settle)
        if app.poll() is not None:
            sys.exit("the application ended early; log:\n" + read(log_path))
        window = main_window_state(display, env)
        log.flush()
        offset = os.path.getsize(log_path)
        before_ticks = cpu_ticks(f"/proc/{pid}/stat")
        before_threads = threads(pid)
        started = time.monotonic()
        time.sleep(args.seconds)
        elapsed = time.monotonic() - started
        after_ticks = cpu_ticks(f"/proc/{pid}/stat")
        after_threads = threads(pid)
        memory = status_fields(f"/proc/{pid}/status")
        with open(log_path, encoding="utf-8", errors="replace") as handle:
            handle.seek(offset)
            window_log = handle.read()
    finally:
        stop_application(app)
        xvfb.terminate()
        xvfb.wait()

    cpu_percent = 100.0 * (after_ticks - before_ticks) / CLK_TCK / elapsed
    rss_mb = int(memory["VmRSS"].split()[0]) / 1024
    peak_mb = int(memory["VmHWM"].split()[0]) / 1024
    per_minute = 60.0 / elapsed

    timers = {}
    for match in TRACE.finditer(window_log):
        key = (match["receiver"], match["interval"])
        timers[key] = timers.get(key, 0) + 1

    print(f"window: {elapsed:.1f} s after {args.settle:.0f} s of settling; software Qt Quick renderer on Xvfb")
    print(f"main window: {window}")
    live_ns = sum(now["ns"] - before_threads[tid]["ns"] for tid, now in after_threads.items() if tid in before_threads)
    print(f"CPU: {cpu_percent:.3f} % of one CPU ({after_ticks - before_ticks} ticks of 1/{CLK_TCK} s); "
          f"threads alive throughout: {live_ns / 1e6:.1f} ms = {100.0 * live_ns / 1e9 / elapsed:.4f} %")
    print(f"resident memory: {rss_mb:.1f} MB (peak {peak_mb:.1f} MB)")
    print("threads (CPU ms, wake-ups per minute):")
    for tid, now in sorted(after_threads.items(), key=lambda item: int(item[0])):
        then = before_threads.get(tid, {"ns": 0, "wakeups": 0})
        wakeups = (now["wakeups"] - then["wakeups"]) * per_minute
        print(f"  {tid:>8} {now['name']:<18} {(now['ns'] - then['ns']) / 1e6:>8.2f} {wakeups:>8.1f}")
    print("main-thread timers that fired (receiver, interval, fires per minute):")
    if not timers:
        print("  none")
    offenders = []
    for (receiver, interval), count in sorted(timers.items(), key=lambda item: -item[1]):
        rate = count * per_minute
        print(f"  {receiver:<60} {interval:>10} {rate:>7.1f}")
        if rate > 1.0 and receiver not in EXPECTED_FREQUENT:
            offenders.append(receiver)

    if args.json:
        with open(args.json, "w", encoding="utf-8") as handle:
            json.dump({"cpuPercent": cpu_percent, "liveThreadsCpuMs": live_ns / 1e6, "rssMB": rss_mb, "peakRssMB": peak_mb, "seconds": elapsed,
                       "timers": [{"receiver": r, "interval": i, "count": c} for (r, i), c in timers.items()]},
                      handle, indent=2)
    if cpu_percent > args.max_cpu:
        print(f"FAIL: CPU {cpu_percent:.3f} % above {args.max_cpu} %")
        status = 1
    if rss_mb > args.max_rss_mb:
        print(f"FAIL: resident memory {rss_mb:.1f} MB above {args.max_rss_mb} MB")
        status = 1
    if offenders:
        print("FAIL: fired more than once a minute: " + ", ".join(offenders))
        status = 1
    if args.keep_world:
        print(f"world kept in {root}")
    else:
        shutil.rmtree(root, ignore_errors=True)
    return status


def main_window_state(display, env):
    # The application's top-level windows as the X server lists them.
    if not shutil.which("xwininfo"):
        return "not checked (no xwininfo)"
    tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display], env=env,
                          capture_output=True, text=True).stdout
    mapped = []
    for line in tree.splitlines():
        if '"Kelvra"' not in line and '"kelvra"' not in line:
            continue
        window_id = line.split()[0]
        info = subprocess.run(["xwininfo", "-id", window_id, "-display", display], env=env,
                              capture_output=True, text=True).stdout
        if "IsViewable" in info:
            size = re.search(r"Width: (\d+).*?Height: (\d+)", info, re.S)
            mapped.append(f"{window_id} {size[1]}x{size[2]}" if size else window_id)
    return "open (" + ", ".join(mapped) + ")" if mapped else "NOT open"


def find_application(launcher_pid, name):
    # Under dbus-run-session the application is a child of the launcher.
    deadline = time.time() + 10
    while time.time() < deadline:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if read(f"/proc/{entry}/comm").strip() != name[:15]:
                    continue
                fields = read(f"/proc/{entry}/stat")
                fields = fields[fields.rindex(")") + 2:].split()
                if int(entry) == launcher_pid or int(fields[1]) == launcher_pid:
                    return int(entry)
            except (FileNotFoundError, ProcessLookupError, ValueError):
                continue
        time.sleep(0.1)
    sys.exit("the application did not start")


if __name__ == "__main__":
    sys.exit(main())
