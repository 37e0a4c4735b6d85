#!/usr/bin/env python3
"""scripts/install-deps.sh against a faked dpkg-query, apt-get and sudo.

The fake dpkg-query reports the packages named in $FAKE_INSTALLED as
installed and no other; the fake apt-get and sudo record their arguments and
install nothing. So the script is seen on a bare machine, on this one and
in between, without touching the machine's packages.

Usage: install_deps_test.py (in a test world: tests/support/run_test.sh plain)
"""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "install-deps.sh")

FAKE_DPKG_QUERY = r"""#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE...: a line for each installed package.
status=0
for arg in "$@"; do
  case "$arg" in -*) continue ;; esac
  if grep -qxF "$arg" "$FAKE_INSTALLED"; then
    printf '%s\tinstall ok installed\n' "$arg"
  else
    echo "dpkg-query: no packages found matching $arg" >&2
    status=1
  fi
done
exit $status
"""
FAKE_RECORDER = """#!/bin/sh
echo "$(basename "$0") $*" >>"$FAKE_CALLS"
"""
FAKE_SUDO = """#!/bin/sh
echo "sudo $*" >>"$FAKE_CALLS"
exec "$@"
"""

# Only the test suite needs these; the run command must never install them.
TEST_ONLY = {"chromium", "firefox-esr", "sway", "foot", "openbox", "xvfb", "xdotool", "gnome-keyring",
             "googletest", "libgtest-dev", "libgmock-dev", "libbenchmark-dev", "python3-dbusmock",
             "qml6-module-qttest"}


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        bin_dir = os.path.join(self.folder.name, "bin")
        os.mkdir(bin_dir)
        for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("apt-get", FAKE_RECORDER), ("sudo", FAKE_SUDO)):
            path = os.path.join(bin_dir, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
        self.installed = os.path.join(self.folder.name, "installed")
        self.calls = os.path.join(self.folder.name, "calls")
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"],
                        FAKE_INSTALLED=self.installed, FAKE_CALLS=self.calls)
        self.have([])

    def tearDown(self):
        self.folder.cleanup()

    def have(self, packages):
        with open(self.installed, "w", encoding="utf-8") as f:
            f.write("".join(p + "\n" for p in packages))

    def run_script(self, *args):
        return subprocess.run(["bash", SCRIPT, *args], env=self.env, capture_output=True, text=True, timeout=60)

    def listed(self, *args):
        result = self.run_script(*args, "--list")
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.split()

    def apt_calls(self):
        if not os.path.exists(self.calls):
            return []
        with open(self.calls, encoding="utf-8") as f:
            return [line.split() for line in f if line.startswith("apt-get")]

    def test_the_lists(self):
        app, tests, default = self.listed("--for", "app"), self.listed("--for", "tests"), self.listed()
        self.assertFalse(TEST_ONLY & set(app), "the run command's list holds test packages")
        self.assertTrue(TEST_ONLY <= set(tests))
        self.assertTrue(set(app) <= set(tests))
        self.assertEqual(default, tests, "CI's call without --for installs everything the suite needs")
        self.assertEqual(len(app), len(set(app)))
        self.assertEqual(len(tests), len(set(tests)))

    def test_a_bare_machine_dry_run_names_what_it_would_install(self):
        for purpose in ("app", "tests"):
            with self.subTest(purpose=purpose):
                result = self.run_script("--for", purpose, "--dry-run")
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.splitlines()
                self.assertIn("checking the", lines[0])
                would = lines[-1].split(": ", 2)[-1].split()
                self.assertEqual(sorted(would), sorted(self.listed("--for", purpose)))
                self.assertEqual(self.apt_calls(), [])

    def test_installs_exactly_what_is_missing_and_says_each_step(self):
        app = self.listed("--for", "app")
        self.have(app)
        result = self.run_script("--for", "app")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.apt_calls(), [])
        self.assertIn(f"all {len(app)} are installed", result.stdout)

        missing = ["qt6-wayland", "lld"]
        self.have([p for p in app if p not in missing])
        result = self.run_script("--for", "app")
        self.assertEqual(result.returncode, 0, result.stderr)
        calls = self.apt_calls()
        self.assertEqual(len(calls), 2, calls)
        self.assertIn("update", calls[0])
        self.assertNotIn("-qq", calls[0] + calls[1], "apt's own progress is shown")
        self.assertEqual(calls[1][calls[1].index("install"):],
                         ["install", "-y", "--no-install-recommends", "lld", "qt6-wayland"])
        steps = [line for line in result.stdout.splitlines() if line.startswith("install-deps: ")]
        self.assertEqual(len(steps), 5, result.stdout)
        self.assertIn("lld qt6-wayland", steps[1])

    def test_refuses_what_it_does_not_know(self):
        for args in (["--for", "everything"], ["--for"], ["--install-all"]):
            with self.subTest(args=args):
                result = self.run_script(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage:", result.stderr)
                self.assertEqual(self.apt_calls(), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
