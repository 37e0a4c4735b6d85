#!/usr/bin/env python3
"""Kelvra and `kelvra` against hostile current_session.json and instance.lock.

Runs inside a private headless sway (tests/support/run_test.sh sway-dbus)
with one foot window in front. Each case gets a data folder of its own,
leaves the two files as a crash, a clock step or another program would
leave them, and checks the tool and the application against it: the tool
answers at once and never counts a negative, a future or a dead run's
second; the application starts (or says plainly why not, exit status 1),
stores what a dead run left only within what that run could have seen,
never over stored rows, tracks, and quits on SIGTERM. What a write cut
short left in the data folder is gone after the next start.

Usage: hostile_session_files_test.py <path to Kelvra> <path to kelvra>
"""

import fcntl
import json
import os
import shutil
import signal
import sqlite3
import stat
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from sway_tree import sway, windows  # noqa: E402

KELVRA = sys.argv[1]
KELVRA_CLI = sys.argv[2]
TMP = os.environ["TMPDIR"]
NOTES = "org.example.Notes"
READER = "org.example.Reader"
# Above any pid_max: a process that is surely gone.
DEAD_PID = 2147483632
STAY = 2.6
# A tool that answers takes well under a second; one that waits never ends.
TOOL_PATIENCE = 20
# What the application's usage table is declared as; it adds the rest.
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
failures = []
# Every process a case started, ended after the case whatever happened to it.
started = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, flush=True)
    return condition


def wait_for(what, predicate, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    check(False, "timed out waiting for " + what)
    return None


def add_desktop_entry(data_home):
    applications = os.path.join(data_home, "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, NOTES + ".desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=foot\n")


def boot_id():
    with open("/proc/sys/kernel/random/boot_id") as file:
        return file.read().strip()


def boot_time():
    return time.time() - time.clock_gettime(time.CLOCK_BOOTTIME)


def ticks_at(moment):
    return int((moment - boot_time()) * os.sysconf("SC_CLK_TCK"))


def start_ticks(pid):
    with open(f"/proc/{pid}/stat") as file:
        return int(file.read().rsplit(")", 1)[1].split()[19])


def local_text(timestamp):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(timestamp))


def read_regular(path):
    """The file's text when it is a small regular file; never waits on a FIFO."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode) or info.st_size > 65536:
            return None
        return os.read(fd, 65537).decode(errors="replace")
    finally:
        os.close(fd)


class Helper:
    """A python3 process that holds a lock on a file until told to let go;
    with `listen`, it also listens on that socket and says when anything
    connects."""

    def __init__(self, path, kind, content=b"", listen=None):
        code = (
            "import fcntl, os, select, socket, struct, sys\n"
            f"fd = os.open({path!r}, os.O_RDWR | os.O_CREAT, 0o600)\n"
            f"os.write(fd, {content!r})\n"
            f"if {kind!r} == 'process':\n"
            "    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
            "else:\n"
            "    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi4x', fcntl.F_WRLCK, 0, 0, 0, 0))\n"
            "server = socket.socket(socket.AF_UNIX)\n"
            f"if {listen!r}:\n"
            f"    server.bind({listen!r})\n"
            "    server.listen()\n"
            "print('locked', flush=True)\n"
            "while True:\n"
            "    ready = select.select([sys.stdin, server] if " + repr(bool(listen)) + " else [sys.stdin], [], [])[0]\n"
            "    if server in ready:\n"
            "        server.accept()\n"
            "        print('connected', flush=True)\n"
            "    if sys.stdin in ready and not sys.stdin.read(1):\n"
            "        break\n")
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", code], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        started.append(self.process)
        check(self.process.stdout.readline().strip() == b"locked", f"the helper could not lock {path}")
        self.pid = self.process.pid

    def stop(self):
        """Lets go; answers whether anything connected to its socket."""
        self.process.stdin.close()
        rest = self.process.stdout.read()
        self.process.wait(timeout=30)
        return b"connected" in rest


def fake_kelvra():
    """A live process whose program is named Kelvra (a copy of sleep): the
    tool takes it for a running Kelvra when a record names it at its tick."""
    program = os.path.join(TMP, "fake", "Kelvra")
    if not os.path.exists(program):
        os.makedirs(os.path.dirname(program), exist_ok=True)
        shutil.copy(shutil.which("sleep"), program)
    process = subprocess.Popen([program, "600"])
    started.append(process)
    return process


class World:
    """One data folder, and the environment the tool and Kelvra get for it."""

    def __init__(self, name, home=None):
        self.name = name
        self.env = dict(os.environ)
        if home:
            # HOME points elsewhere and nothing else says where the data lives.
            self.env["HOME"] = home
            self.env.pop("XDG_DATA_HOME", None)
            self.data = os.path.join(home, ".local/share/kelvra")
            add_desktop_entry(os.path.join(home, ".local/share"))
        else:
            self.env["XDG_DATA_HOME"] = os.path.join(TMP, name)
            self.data = os.path.join(TMP, name, "kelvra")
        os.makedirs(self.data, mode=0o700, exist_ok=True)
        self.database = os.path.join(self.data, "screentime.db")
        self.session_file = os.path.join(self.data, "current_session.json")
        self.lock_file = os.path.join(self.data, "instance.lock")
        self.log_path = os.path.join(TMP, name + ".log")
        connection = sqlite3.connect(self.database)
        connection.execute(CREATE_USAGE)
        connection.commit()
        connection.close()
        self.kelvra = None

    def fail(self, message):
        return f"{self.name}: {message}"

    def tool(self, *arguments):
        began = time.monotonic()
        try:
            result = subprocess.run([KELVRA_CLI, *arguments], capture_output=True, text=True, env=self.env,
                                    timeout=TOOL_PATIENCE)
        except subprocess.TimeoutExpired:
            check(False, self.fail(f"kelvra {' '.join(arguments)} did not answer in {TOOL_PATIENCE} s"))
            return None
        took = time.monotonic() - began
        if not check(result.returncode == 0, self.fail(f"kelvra {arguments[0]} failed: {result.stderr}")):
            return None
        print(f"{self.name}: kelvra {arguments[0]} answered in {took:.2f} s", flush=True)
        return json.loads(result.stdout)

    def today(self):
        """Today's total; checks that no figure in the answer is negative."""
        answer = self.tool("today")
        if answer is None:
            return None
        figures = [answer["total_seconds"]] + [row["total_seconds"] for row in answer["by_stream"] +
                                               answer["top_apps"]]
        check(all(figure >= 0 for figure in figures), self.fail(f"kelvra today counts negative time: {answer}"))
        streams = sum(row["total_seconds"] for row in answer["by_stream"])
        check(abs(streams - answer["total_seconds"]) < 1e-6,
              self.fail(f"kelvra today's streams ({streams}) and total ({answer['total_seconds']}) differ"))
        return answer["total_seconds"]

    def rows(self):
        connection = sqlite3.connect(f"file:{self.database}?mode=ro", uri=True, timeout=5)
        try:
            return connection.execute(
                "SELECT app_name, source_timestamp, duration_seconds FROM usage ORDER BY source_timestamp").fetchall()
        finally:
            connection.close()

    def insert_row(self, app, start, end):
        connection = sqlite3.connect(self.database)
        connection.execute(
            "INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, source_timestamp, device_id,"
            " metadata_hash) VALUES (?, ?, ?, 'app_usage', ?, 'device', 'direct_observation')",
            (app, end - start, local_text(start), start))
        connection.commit()
        connection.close()

    def write_record(self, **record):
        with open(self.session_file, "w") as file:
            json.dump({"stream_type": "app_usage", **record}, file)

    def start(self):
        environment = dict(self.env)
        environment["QT_QPA_PLATFORM"] = "offscreen"
        log = open(self.log_path, "ab")
        self.kelvra = subprocess.Popen([KELVRA], stdout=log, stderr=subprocess.STDOUT, env=environment)
        started.append(self.kelvra)
        return self.kelvra

    def log(self):
        with open(self.log_path, "rb") as file:
            return file.read().decode(errors="replace")

    def wait_until_tracking(self):
        """Kelvra's own live session of the window in front."""
        def own():
            text = read_regular(self.session_file)
            record = json.loads(text) if text else None
            return record if record and record.get("pid") == self.kelvra.pid and \
                record.get("app_name") == NOTES else None
        return wait_for(self.fail("Kelvra's live session"), own)

    def quit(self):
        """SIGTERM; checks that it ends soon and cleanly."""
        began = time.monotonic()
        self.kelvra.send_signal(signal.SIGTERM)
        try:
            code = self.kelvra.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.kelvra.kill()
            self.kelvra.wait()
            check(False, self.fail("Kelvra was still running 20 s after SIGTERM"))
            return
        finally:
            self.kelvra = None
        print(f"{self.name}: quit took {time.monotonic() - began:.2f} s", flush=True)
        check(code == 0, self.fail(f"Kelvra quit with status {code}"))

    def track_and_quit(self):
        """Kelvra tracks the window in front for a while and stores it at the quit."""
        live = self.wait_until_tracking()
        time.sleep(STAY)
        self.quit()
        if live:
            mine = [row for row in self.rows() if row[0] == NOTES and abs(row[1] - live["start_timestamp"]) < 1e-3]
            check(len(mine) == 1 and mine[0][2] >= STAY - 0.2, self.fail(f"no session of its own stored: {mine}"))

    def check_no_overlap(self):
        rows = self.rows()
        for before, after in zip(rows, rows[1:]):
            check(before[1] + before[2] <= after[1] + 1e-6, self.fail(f"rows overlap: {before} and {after}"))

    def recovered(self, app):
        return wait_for(self.fail("the recovered session of " + app),
                        lambda: next((row for row in self.rows() if row[0] == app), None))

    def refused(self, words):
        """Kelvra does not start, says `words` and exits with status 1."""
        try:
            code = self.kelvra.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.kelvra.kill()
            self.kelvra.wait()
            code = None
        self.kelvra = None
        check(code == 1, self.fail(f"Kelvra exited with {code}, expected 1"))
        check(words in self.log(), self.fail(f"the log does not say {words!r}:\n{self.log()[-2000:]}"))


def dead_record(world, app, start, last_seen, writer_started=None):
    world.write_record(app_name=app, start_timestamp=start, last_seen_timestamp=last_seen, pid=DEAD_PID,
                       boot_id=boot_id(), process_start=ticks_at(writer_started) if writer_started else 0)


# The cases: each leaves the files as something else would, then checks.

def fifo():
    world = World("fifo")
    os.mkfifo(world.session_file)
    check(world.today() == 0, world.fail("kelvra today counts something"))
    world.start()
    world.track_and_quit()


def link_to_dev_zero():
    world = World("dev-zero")
    os.symlink("/dev/zero", world.session_file)
    check(world.today() == 0, world.fail("kelvra today counts something"))
    world.start()
    world.track_and_quit()


def start_thirty_days_before_the_boot():
    world = World("thirty-days")
    now = time.time()
    writer_started = now - 120
    dead_record(world, READER, boot_time() - 30 * 86400, now - 30, writer_started)
    check(world.today() == 0, world.fail("kelvra today counts a dead run's session"))
    world.start()
    row = world.recovered(READER)
    if row:
        # Its process started 120 s ago (to a tick); its last sign of life 30 s ago.
        check(abs(row[1] - writer_started) < 0.05, world.fail(f"recovered from {row[1]}, "
                                                              f"its process started at {writer_started}"))
        check(abs(row[1] + row[2] - (now - 30)) < 1e-3, world.fail(f"recovered up to {row[1] + row[2]}"))
    world.track_and_quit()
    check("when its process started" in world.log(), world.fail("the log does not say where the session was cut"))


def start_before_the_last_stored_rows():
    world = World("overlap")
    now = time.time()
    world.insert_row(NOTES, now - 300, now - 60)
    dead_record(world, READER, now - 180, now - 20, now - 600)
    world.start()
    row = world.recovered(READER)
    if row:
        check(abs(row[1] - (now - 60)) < 1e-3 and abs(row[2] - 40) < 1e-3,
              world.fail(f"recovered {row}, expected 40 s from the stored row's end"))
    world.track_and_quit()
    world.check_no_overlap()


def process_lock_of_another_program():
    world = World("process-lock")
    now = time.time()
    dead_record(world, READER, now - 100, now - 50)
    holder = Helper(world.lock_file, "process")
    check(world.today() == 0, world.fail("kelvra today counts a dead run's session under another's lock"))
    world.start()
    world.refused(f"is locked by process {holder.pid} (python3")
    holder.stop()
    check(READER not in [row[0] for row in world.rows()], world.fail("a refused start stored something"))


def stale_lock_file_of_another_program():
    world = World("stale-lock")
    now = time.time()
    dead_record(world, READER, now - 100, now - 50)
    holder = Helper(world.lock_file, "open-file", f"{DEAD_PID}\n\n".encode())
    check(world.today() == 0, world.fail("kelvra today counts a dead run's session under another's lock"))
    world.start()
    world.refused(f"is locked by process {holder.pid} (python3")
    check(f"not by a running Kelvra (the process it names, {DEAD_PID}, is gone)" in world.log(),
          world.fail("the log does not say what the lock file names"))
    holder.stop()


def forged_socket_line():
    """Another program's lock, its file naming a socket another program
    listens on: Kelvra asks nothing of it, names the holder, exits 1."""
    world = World("forged-socket")
    socket_path = os.path.join(TMP, "forged.sock")
    holder = Helper(world.lock_file, "open-file", f"{DEAD_PID}\n{socket_path}\n".encode(), listen=socket_path)
    world.start()
    world.refused(f"is locked by process {holder.pid} (python3")
    check(not holder.stop(), world.fail("Kelvra asked another program's socket to come to the front"))


def tool_counts_only_a_running_kelvra():
    """Under a held lock the tool counts a record only when it names a live
    process of the program Kelvra at its start tick, and then for no longer
    than that process has run, not the 100 s the record names."""
    world = World("tool-writer")
    holder = Helper(world.lock_file, "open-file")
    began = time.monotonic()
    kelvra = fake_kelvra()
    now = time.time()
    writers = [("a live unrelated pid without its start tick", 1, 0, False),
               ("a live python3 at its start tick", holder.pid, start_ticks(holder.pid), False),
               ("Kelvra without its start tick", kelvra.pid, 0, False),
               ("Kelvra at its start tick", kelvra.pid, start_ticks(kelvra.pid), True)]
    for name, pid, ticks, counted in writers:
        world.write_record(app_name=READER, start_timestamp=now - 100, last_seen_timestamp=now - 50, pid=pid,
                           boot_id=boot_id(), process_start=ticks)
        total = world.today()
        check(total is not None and (total > 0) == counted and total <= time.monotonic() - began + 0.1,
              world.fail(f"kelvra today counts {total} s for a record naming {name}"))
    holder.stop()


def live_unrelated_pid():
    world = World("live-pid")
    now = time.time()
    # pid 1 lives; with no start tick the file cannot tell it from its writer.
    world.write_record(app_name=READER, start_timestamp=now - 100, last_seen_timestamp=now - 50, pid=1,
                       boot_id=boot_id(), process_start=0)
    check(world.today() == 0, world.fail("kelvra today counts a session nobody runs"))
    world.start()
    row = world.recovered(READER)
    if row:
        check(abs(row[2] - 50) < 1e-3, world.fail(f"recovered {row[2]} s, expected 50"))
    world.track_and_quit()


def future_start_of_a_live_writer():
    world = World("future")
    holder = Helper(world.lock_file, "open-file")
    kelvra = fake_kelvra()
    # A running writer whose start lies ahead of the clock (the clock was set back).
    for ahead in (3600, 300 * 86400):
        world.write_record(app_name=READER, start_timestamp=time.time() + ahead, last_seen_timestamp=time.time(),
                           pid=kelvra.pid, boot_id=boot_id(), process_start=start_ticks(kelvra.pid))
        check(world.today() == 0, world.fail(f"kelvra today counts a start {ahead} s ahead"))
    holder.stop()


def records_bounded_by_this_boot():
    """A record that names no boot (none, a number) belongs to the boot its
    last sign of life lies in: 30 days before this boot, last seen 5 s ago,
    is stored from this boot's start. One of another boot last seen 5 s ago
    is impossible and stores nothing."""
    for name, boot, stored, said in (("no-boot-id", None, True, "it names no boot"),
                                     ("numeric-boot-id", 12345, True, "its boot_id 12345 names no boot"),
                                     ("another-boot", "00000000-0000-0000-0000-000000000000", False,
                                      "it names another boot")):
        world = World(name)
        now = time.time()
        record = dict(app_name=READER, start_timestamp=boot_time() - 30 * 86400, last_seen_timestamp=now - 5,
                      pid=DEAD_PID, process_start=0)
        if boot is not None:
            record["boot_id"] = boot
        world.write_record(**record)
        world.start()
        live = world.wait_until_tracking()
        rows = [row for row in world.rows() if row[0] == READER]
        if stored:
            row = world.recovered(READER)
            if row:
                check(abs(row[1] - boot_time()) < 1 and abs(row[1] + row[2] - (now - 5)) < 1e-3,
                      world.fail(f"recovered {row}, expected from this boot's start {boot_time()} to {now - 5}"))
        else:
            check(live is not None and not rows, world.fail(f"stored {rows}"))
        check(said in world.log(), world.fail(f"the log does not say {said!r}"))
        world.quit()


def leftovers_of_interrupted_writes():
    """A kill -9 in the middle of a rewrite leaves its temporary file beside
    the file; the next start removes those of the application's files, and
    nothing else."""
    world = World("leftovers")
    favicons = os.path.join(world.data, "favicons")
    os.makedirs(favicons)
    ours = [os.path.join(world.data, ".screen-time-snapshot.json.Ab12Cd"),
            os.path.join(world.data, ".current_session.json.x9Y8z7"),
            os.path.join(favicons, ".0a1b2c.favicon.QwErTy")]
    kept = [os.path.join(world.data, ".notes.txt.Ab12Cd"), os.path.join(world.data, "screen-time-snapshot.json")]
    for path in ours + kept:
        with open(path, "w") as file:
            file.write("{")
    world.start()
    world.wait_until_tracking()
    check(not [path for path in ours if os.path.exists(path)],
          world.fail(f"left: {[path for path in ours if os.path.exists(path)]}"))
    check(all(os.path.exists(path) for path in kept), world.fail("removed a file that is no leftover"))
    check(f"Removed {len(ours)} temporary file(s)" in world.log(), world.fail("the log does not say what went"))
    world.quit()


def kelvra_of_another_account():
    """Kelvra of another account holds the data folder's lock (as sudo with
    HOME kept starts one): a launch says so, asks nothing of it, exits 1."""
    if os.geteuid() != 0:
        print("kelvra_of_another_account: needs root to run a process as nobody; skipped", flush=True)
        return
    world = World("other-account")
    shared = os.environ["KELVRA_TEST_SHARED_TMPDIR"]
    program = os.path.join(shared, os.path.basename(KELVRA))
    if not os.path.exists(program):
        shutil.copy(os.path.realpath(shutil.which("python3")), program)
    fd = os.open(world.lock_file, os.O_RDWR | os.O_CREAT, 0o600)
    code = ("import fcntl, struct, sys\n"
            "fcntl.fcntl(int(sys.argv[1]), fcntl.F_OFD_SETLK, struct.pack('hhqqi4x', fcntl.F_WRLCK, 0, 0, 0, 0))\n"
            "print('locked', flush=True)\n"
            "sys.stdin.read()\n")
    holder = subprocess.Popen([program, "-c", code, str(fd)], pass_fds=[fd], user=65534, group=65534,
                              extra_groups=[], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=shared)
    started.append(holder)
    check(holder.stdout.readline().strip() == b"locked", world.fail("the other account's Kelvra could not lock"))
    os.pwrite(fd, f"{holder.pid}\n\n{start_ticks(holder.pid)}\n".encode(), 0)
    os.close(fd)
    world.start()
    world.refused(f"is held by Kelvra of another account (nobody, pid {holder.pid})")
    holder.stdin.close()
    holder.wait(timeout=30)


def unusable_lock():
    world = World("unusable-lock")
    os.mkdir(world.lock_file)
    world.start()
    live = world.wait_until_tracking()
    time.sleep(STAY)
    total = world.today()
    check(live is not None and total is not None and total >= STAY - 0.5,
          world.fail(f"kelvra today counts {total} s of a running Kelvra without a usable lock"))
    world.quit()


def home_elsewhere():
    home = os.path.join(TMP, "elsewhere")
    world = World("home-elsewhere", home=home)
    schema = world.tool("schema")
    check(schema is not None and schema["database_path"] == world.database,
          world.fail(f"the tool reads {schema and schema['database_path']}, the application writes {world.database}"))
    world.start()
    world.wait_until_tracking()
    time.sleep(STAY)
    total = world.today()
    check(total is not None and total >= STAY - 0.5, world.fail(f"kelvra today counts {total} s"))
    world.quit()
    check(NOTES in [row[0] for row in world.rows()], world.fail("nothing stored in $HOME's data folder"))


CASES = [fifo, link_to_dev_zero, start_thirty_days_before_the_boot, start_before_the_last_stored_rows,
         records_bounded_by_this_boot, process_lock_of_another_program, stale_lock_file_of_another_program,
         forged_socket_line, kelvra_of_another_account, live_unrelated_pid, tool_counts_only_a_running_kelvra,
         future_start_of_a_live_writer, leftovers_of_interrupted_writes, unusable_lock, home_elsewhere]


def main():
    add_desktop_entry(os.environ["XDG_DATA_HOME"])
    failed = []
    terminal = subprocess.Popen(["foot", f"--app-id={NOTES}", "--", "sleep", "900"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("the window", lambda: any(w.get("app_id") == NOTES and w.get("focused") for w in windows()))
        for case in CASES:
            print(f"--- {case.__name__}", flush=True)
            before = len(failures)
            try:
                case()
            finally:
                for process in started:
                    if process.poll() is None:
                        process.kill()
                        process.wait()
                started.clear()
            if len(failures) > before:
                failed.append(case.__name__)
            print(f"--- {case.__name__}: {'FAILED' if len(failures) > before else 'ok'}", flush=True)
    finally:
        terminal.kill()
        terminal.wait()
    print(f"{len(CASES) - len(failed)} of {len(CASES)} cases passed" +
          (f"; failed: {', '.join(failed)}" if failed else ""), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
