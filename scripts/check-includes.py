#!/usr/bin/env python3
"""Compiles each header and source of src/ on its own, so that every file includes what it uses.

The CI build compiles sources in unity batches, where a file can lean on
what an earlier file of its batch included; built alone (the dev and asan
presets, an editor's language server, a new batch after a file is added) it
then fails far from the change that caused it. Run this before a submission:

    scripts/check-includes.py              # headers and sources changed since main, committed or not
    scripts/check-includes.py --all        # every header under src/ (sources too with --sources)
    scripts/check-includes.py src/a.h …    # these files

Each header is compiled alone (-fsyntax-only) with the flags of the nearest
source, each source with its own, from a build tree without unity batches
(build/includes, configured here: nothing is built, so a source that
includes a file moc generates is checked only up to that include). Prints
one line per file that fails, with the compiler's first error, and exits 1
if any did.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
TREE = os.path.join(ROOT, "build", "includes")


def configure():
    # Again each time (quick when nothing changed), so that new files are in it.
    subprocess.run(["cmake", "-S", ROOT, "-B", TREE, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                    "-DCMAKE_CXX_FLAGS_DEBUG=-O0", "-DCMAKE_UNITY_BUILD=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(TREE, "compile_commands.json")) as f:
        return json.load(f)


def changed_files():
    def git(*args):
        return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True).stdout.split()
    base = git("merge-base", "HEAD", "main")
    names = set(git("diff", "--name-only", "--diff-filter=AM", *(base[:1] or ["HEAD"]), "--", "src"))
    names |= set(git("ls-files", "--others", "--exclude-standard", "--", "src"))
    return sorted(n for n in names if n.endswith((".h", ".cpp")))


def flags_by_folder(entries):
    """The compile flags of every source, by folder, by file stem and by source."""
    by_folder, by_stem, by_source = {}, {}, {}
    for entry in entries:
        source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
        if "_autogen" in source or not source.startswith(ROOT + "/src/"):
            continue
        words = entry.get("arguments") or shlex.split(entry["command"])
        if os.path.basename(words[0]) == "ccache":
            words = words[1:]
        flags, skip = [words[0]], False
        for word in words[1:]:
            if skip:
                skip = False
            elif word in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif word in ("-c", "-MD", "-MMD") or word == entry["file"] or word == source:
                pass
            else:
                flags.append(word)
        compile_ = (entry["directory"], tuple(flags))
        sets = by_folder.setdefault(os.path.dirname(source), [])
        if compile_ not in sets:
            sets.append(compile_)
        by_stem.setdefault(os.path.splitext(source)[0], compile_)
        by_source.setdefault(source, compile_)
    return by_folder, by_stem, by_source


def nearest(header, by_folder, by_stem):
    """The flags of the source of the same name, else of up to three targets of its folder or the
    folders below it (a test helper builds with its test's flags), else of the nearest parent folder."""
    own = by_stem.get(os.path.splitext(header)[0])
    folder = os.path.dirname(header)
    while folder.startswith(ROOT + "/src"):
        # The folder's own sources, else those below it (an interface beside its linux/ folder).
        sets = by_folder.get(folder) or [c for name in sorted(by_folder) if name.startswith(folder + "/")
                                         for c in by_folder[name]]
        if sets:
            return ([own] if own else []) + [c for c in sets if c != own][:3]
        folder = os.path.dirname(folder)
    return [own] if own else []


def compile_alone(path, directory, flags):
    """The compiler's first error for `path` built alone, or None."""
    if path.endswith(".h"):
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
            f.write(f'#include "{path}"\n')
            name = f.name
    else:
        name = path
    try:
        result = subprocess.run([*flags, "-fsyntax-only", name], cwd=directory, capture_output=True, text=True)
    finally:
        if name != path:
            os.unlink(name)
    if result.returncode == 0:
        return None
    errors = [line for line in result.stderr.splitlines() if "error:" in line]
    # What moc writes is not there in a tree that builds nothing.
    if errors and all(".moc: No such file" in e or "moc_" in e and "No such file" in e for e in errors):
        return None
    return (errors[0].split("error:", 1)[1].strip() if errors else result.stderr.strip()[:200]) or "failed"


def check(path, compiles):
    if not compiles:
        return "no source near it in the build tree"
    first_error = None
    for directory, flags in compiles:
        error = compile_alone(path, directory, flags)
        if error is None:
            return None
        first_error = first_error or error
    return first_error


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--all", action="store_true", help="every header under src/")
    parser.add_argument("--sources", action="store_true", help="with --all: every source too")
    args = parser.parse_args()
    if args.all:
        patterns = ["src/*.h"] + (["src/*.cpp"] if args.sources else [])
        files = subprocess.run(["git", "ls-files", *patterns], cwd=ROOT, capture_output=True,
                               text=True).stdout.split()
    else:
        files = args.files or changed_files()
    files = [os.path.abspath(os.path.join(ROOT, f) if not os.path.isabs(f) else f) for f in files]
    files = [f for f in files if os.path.isfile(f) and f.endswith((".h", ".cpp"))]
    if not files:
        print("check-includes: no files to check")
        return 0
    by_folder, by_stem, by_source = flags_by_folder(configure())

    def compiles_for(path):
        if path.endswith(".cpp"):
            # A source no target builds (a test helper of a disabled test) has nothing to check.
            return [by_source[path]] if path in by_source else None
        return nearest(path, by_folder, by_stem)

    failed = checked = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = {}
        for path in files:
            compiles = compiles_for(path)
            if compiles is not None:
                jobs[path] = pool.submit(check, path, compiles)
        for path, job in jobs.items():
            checked += 1
            error = job.result()
            if error:
                failed += 1
                print(f"{os.path.relpath(path, ROOT)}: does not compile on its own: {error}")
    print(f"check-includes: {checked - failed} of {checked} files compile on their own", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
