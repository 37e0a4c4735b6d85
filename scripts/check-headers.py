#!/usr/bin/env python3
"""Compiles each header of src/ on its own, so that every header includes what it uses.

The CI build compiles sources in unity batches, where a header can lean on
what an earlier file of its batch included; built alone (the dev and asan
presets, an editor's language server, a new batch after a file is added) it
then fails far from the change that caused it. Run this before a submission:

    scripts/check-headers.py            # headers changed since main, committed or not
    scripts/check-headers.py --all      # every header under src/
    scripts/check-headers.py src/a.h …  # these headers

Each header is compiled alone (-fsyntax-only) with the flags of the nearest
source in a build tree without unity batches (build/headers, configured on
first use: nothing is built). Prints one line per header that fails, with
the compiler's first error, and exits 1 if any did.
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
TREE = os.path.join(ROOT, "build", "headers")


def configure():
    commands = os.path.join(TREE, "compile_commands.json")
    if not os.path.exists(commands):
        subprocess.run(["cmake", "-S", ROOT, "-B", TREE, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                        "-DCMAKE_CXX_FLAGS_DEBUG=-O0", "-DCMAKE_UNITY_BUILD=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    with open(commands) as f:
        return json.load(f)


def changed_headers():
    def git(*args):
        return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True).stdout.split()
    base = git("merge-base", "HEAD", "main")
    names = set(git("diff", "--name-only", "--diff-filter=AM", *(base[:1] or ["HEAD"]), "--", "src"))
    names |= set(git("ls-files", "--others", "--exclude-standard", "--", "src"))
    return sorted(n for n in names if n.endswith(".h"))


def flags_by_folder(entries):
    """The compile flags of every source, by folder and by file stem."""
    by_folder, by_stem = {}, {}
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
    return by_folder, by_stem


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


def check(header, compiles):
    if not compiles:
        return "no source near it in the build tree"
    first_error = None
    for directory, flags in compiles:
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
            f.write(f'#include "{header}"\n')
            name = f.name
        try:
            result = subprocess.run([*flags, "-fsyntax-only", name], cwd=directory, capture_output=True,
                                    text=True)
        finally:
            os.unlink(name)
        if result.returncode == 0:
            return None
        if first_error is None:
            errors = [line for line in result.stderr.splitlines() if "error:" in line]
            first_error = (errors[0].split("error:", 1)[1].strip() if errors
                           else result.stderr.strip()[:200]) or "failed"
    return first_error


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("headers", nargs="*")
    parser.add_argument("--all", action="store_true", help="every header under src/")
    args = parser.parse_args()
    if args.all:
        headers = subprocess.run(["git", "ls-files", "src/*.h"], cwd=ROOT, capture_output=True,
                                 text=True).stdout.split()
    else:
        headers = args.headers or changed_headers()
    headers = [os.path.abspath(os.path.join(ROOT, h) if not os.path.isabs(h) else h) for h in headers]
    headers = [h for h in headers if os.path.isfile(h)]
    if not headers:
        print("check-headers: no headers to check")
        return 0
    by_folder, by_stem = flags_by_folder(configure())
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = {header: pool.submit(check, header, nearest(header, by_folder, by_stem)) for header in headers}
        for header, job in jobs.items():
            error = job.result()
            if error:
                failed += 1
                print(f"{os.path.relpath(header, ROOT)}: does not compile on its own: {error}")
    print(f"check-headers: {len(headers) - failed} of {len(headers)} headers compile on their own",
          file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
