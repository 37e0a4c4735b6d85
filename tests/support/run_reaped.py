#!/usr/bin/env python3
"""Runs a command and, once it has ended, ends every process it left behind.

The runner makes itself a child subreaper (prctl PR_SET_CHILD_SUBREAPER), so
whatever the command starts stays below it even when the process in between
exits: a service the test's private bus activated, a daemon that forked into
the background. When the command has ended, the rest get SIGTERM, then
SIGKILL after a short grace, and are reaped, so that nothing the test started
outlives it or holds the test runner's output open.

Usage: run_reaped.py COMMAND [ARG...]; exits with the command's status.
"""
import ctypes
import os
import signal
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
GRACE_SECONDS = 2.0


def children(pid):
    """Direct children of `pid`, from each of its threads' children lists."""
    found = set()
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found.update(int(word) for word in f.read().split())
        except OSError:
            pass
    return found


def descendants(pid):
    seen, pending = set(), [pid]
    while pending:
        for child in children(pending.pop()):
            if child not in seen:
                seen.add(child)
                pending.append(child)
    return seen


def reap_all():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_leftovers():
    me = os.getpid()
    left = descendants(me)
    if not left:
        return
    for sig, wait in ((signal.SIGTERM, GRACE_SECONDS), (signal.SIGKILL, GRACE_SECONDS)):
        for pid in left:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            reap_all()
            left = descendants(me)
            if not left:
                return
            time.sleep(0.02)


def main():
    if len(sys.argv) < 2:
        print("run_reaped.py: no command", file=sys.stderr)
        return 2
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("run_reaped.py: cannot become a subreaper; leftovers are not ended", file=sys.stderr)
    # ctest ends a test that runs past its limit with SIGTERM or SIGKILL; pass
    # the polite one on so the command can clean up.
    command = os.fork()
    if command == 0:
        try:
            os.execvp(sys.argv[1], sys.argv[1:])
        except OSError as error:
            print(f"run_reaped.py: {sys.argv[1]}: {error.strerror}", file=sys.stderr)
            os._exit(127)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _frame: os.kill(command, number))
    while True:
        try:
            _, status = os.waitpid(command, 0)
            break
        except ChildProcessError:
            status = 0
            break
        except InterruptedError:
            continue
    end_leftovers()
    reap_all()
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
