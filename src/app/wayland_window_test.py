#!/usr/bin/env python3
"""Kelvra's window is a native Wayland client where Qt's Wayland plugin is there.

Runs inside a private headless sway (tests/support/run_test.sh sway-dbus) with
no QT_QPA_PLATFORM, so Qt picks the platform from the session as it does on a
desktop: the window must be sway's own xdg_shell window (not XWayland's),
and the log must say so in one line.

Usage: wayland_window_test.py <path to Kelvra>
"""

import json
import os
import signal
import subprocess
import sys
import time

KELVRA = sys.argv[1]
LOG = os.path.join(os.environ["TMPDIR"], "kelvra.log")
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
        time.sleep(0.1)
    print("timed out waiting for " + what, flush=True)
    return None


def sway(*arguments):
    result = subprocess.run(["swaymsg", *arguments], capture_output=True, text=True, timeout=30)
    return json.loads(result.stdout) if result.stdout.strip() else None


def kelvra_window(node=None):
    node = node or sway("-t", "get_tree")
    if node.get("app_id") == "kelvra" and node.get("pid"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = kelvra_window(child)
        if found:
            return found
    return None


def main():
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    with open(LOG, "ab") as log:
        kelvra = subprocess.Popen([KELVRA], stdout=log, stderr=subprocess.STDOUT, env=environment)
    try:
        window = wait_for("Kelvra's window", kelvra_window)
        check(window is not None, "no window with the app id kelvra")
        if window:
            check(window.get("shell") == "xdg_shell", f"the window's shell is {window.get('shell')}")
        with open(LOG, "rb") as log:
            text = log.read().decode("utf-8", "replace")
        check("Qt platform: wayland (a native Wayland client)" in text, "the log does not name the platform")
    finally:
        kelvra.send_signal(signal.SIGTERM)
        try:
            kelvra.wait(timeout=60)
        except subprocess.TimeoutExpired:
            kelvra.kill()
            failures.append("Kelvra did not quit on SIGTERM")
    if failures:
        with open(LOG, "rb") as log:
            sys.stdout.write(log.read().decode("utf-8", "replace"))
        sys.exit(1)
    print("Kelvra runs as a native Wayland window")


if __name__ == "__main__":
    main()
