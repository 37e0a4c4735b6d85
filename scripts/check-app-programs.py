#!/usr/bin/env python3
"""Fails when the run command would not build a program the app offers.

The application finds the query tool and the browser bridge's host beside
itself (Settings links the one and writes browser manifests naming the
other); a build that leaves one out leaves its pane greyed out. This reads
the targets of a build preset (CMakePresets.json) and asks ninja what
building them builds, in a configured build tree of the same sources, and
names every program the preset would leave out.

Usage: check-app-programs.py PRESETS BUILD_PRESET NINJA BUILD_DIR PROGRAM_FILE...
"""
import json
import os
import subprocess
import sys


def preset_targets(presets_path, name):
    with open(presets_path, encoding="utf-8") as f:
        presets = json.load(f)
    for preset in presets.get("buildPresets", []):
        if preset.get("name") == name:
            targets = preset.get("targets", ["all"])
            return [targets] if isinstance(targets, str) else targets
    raise SystemExit(f"check-app-programs: no build preset named {name!r} in {presets_path}")


def ninja_lines(ninja, build_dir, *args):
    result = subprocess.run([ninja, "-C", build_dir, *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"check-app-programs: ninja {' '.join(args)} failed:\n{result.stderr}{result.stdout}")
    return result.stdout.splitlines()


def built_files(ninja, build_dir, targets):
    """Every file building `targets` builds or reads, relative to the build tree."""
    files = set(ninja_lines(ninja, build_dir, "-t", "inputs", *targets))
    # A target's own outputs: what its phony edge stands for.
    for target in targets:
        in_inputs = False
        for line in ninja_lines(ninja, build_dir, "-t", "query", target):
            stripped = line.strip()
            if line.startswith("  input:"):
                in_inputs = True
            elif line.startswith("  outputs:"):
                in_inputs = False
            elif in_inputs and line.startswith("    "):
                files.add(stripped.lstrip("| "))
    return {os.path.realpath(os.path.join(build_dir, f)) for f in files}


def main():
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    presets_path, preset, ninja, build_dir = sys.argv[1:5]
    programs = sys.argv[5:]
    targets = preset_targets(presets_path, preset)
    built = built_files(ninja, build_dir, targets)
    left_out = [p for p in programs if os.path.realpath(p) not in built]
    for program in left_out:
        print(f"check-app-programs: the app offers {os.path.basename(program)}, but the {preset!r} build preset's "
              f"targets ({', '.join(targets)}) do not build it: add it to them in {presets_path}",
              file=sys.stderr)
    if left_out:
        return 1
    print(f"check-app-programs: the {preset!r} preset builds {', '.join(os.path.basename(p) for p in programs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
