#!/usr/bin/env python3
"""Fails when an #include runs from a lower layer of src/ to a higher one,
or when folders of one layer include each other in a cycle.

The layers, lowest first (a folder belongs to the longest prefix that names
it; every folder under src/ must have a layer):
  base, sql -> platform -> core and Qt services -> ui/kit -> ui/screen
  -> screens (<subsystem>/ui) -> app, cli.
Tests, benchmarks and test support may reach higher (a test composes what
it tests); they are checked against the composition root only: nothing
outside src/app includes app/ but tests.
"""
import pathlib
import re
import sys

LAYERS = [
    ("foundation", ["base", "sql"]),
    ("platform", ["platform"]),
    ("core and services", ["store", "categories", "web_history", "blocking", "export_engine", "export",
                           "export_automation", "input", "telemetry", "tracking", "settings", "demo",
                           "ui/chart_geometry"]),
    ("kit", ["ui/kit"]),
    ("screen", ["ui/screen"]),
    ("screens", ["categories/ui", "web_history/ui", "blocking/ui", "input/ui", "export/ui", "telemetry/ui",
                 "settings/ui", "dashboards/ui"]),
    ("application", ["app", "cli"]),
]
RANK = {prefix: rank for rank, (_, prefixes) in enumerate(LAYERS) for prefix in prefixes}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
TEST_FILE = re.compile(r"(_test|_benchmark)\.cpp$|(^|/)(qml_tests|testing|fake)/|_test_support\.h$|test_world")


def room(relative: str) -> str | None:
    """The longest layer prefix that holds the path (relative to src/)."""
    parts = relative.split("/")
    for length in range(len(parts) - 1, 0, -1):
        prefix = "/".join(parts[:length])
        if prefix in RANK:
            return prefix
    return None


def main() -> int:
    source = pathlib.Path(__file__).resolve().parent.parent / "src"
    faults: list[str] = []
    edges: dict[str, set[str]] = {}
    for path in sorted(source.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(source).as_posix()
        own = room(relative)
        if own is None:
            faults.append(f"src/{relative}: its folder has no layer in scripts/check-layers.py")
            continue
        is_test = bool(TEST_FILE.search(relative))
        for included in INCLUDE.findall(path.read_text(errors="replace")):
            target = room(included)
            if target is None or target == own:
                continue
            if target == "app" and own not in ("app", "cli") and not is_test:
                faults.append(f"src/{relative}: includes the composition root ({included})")
            if is_test:
                continue
            if RANK[target] > RANK[own]:
                faults.append(f"src/{relative}: {own} ({LAYERS[RANK[own]][0]}) includes {included} "
                              f"({LAYERS[RANK[target]][0]}), a higher layer")
            elif RANK[target] == RANK[own]:
                edges.setdefault(own, set()).add(target)
    # Folders of one layer may use each other, but never both ways round.
    state: dict[str, int] = {}

    def visit(node: str, trail: list[str]) -> None:
        state[node] = 1
        for following in sorted(edges.get(node, ())):
            if state.get(following) == 1:
                cycle = trail[trail.index(following):] + [following] if following in trail else [node, following]
                faults.append("include cycle between folders: " + " -> ".join(cycle))
            elif following not in state:
                visit(following, trail + [following])
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s)", file=sys.stderr)
        return 1
    print("layers: every include runs downwards or sideways without a cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
