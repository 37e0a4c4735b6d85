"""The windows of the running sway, read from its tree with swaymsg."""

import json
import subprocess


def sway(*arguments):
    result = subprocess.run(["swaymsg", *arguments], capture_output=True, text=True, timeout=30)
    return json.loads(result.stdout) if result.stdout.strip() else None


def windows(node=None):
    """Every window (a container with a process), tiled or floating."""
    node = node or sway("-t", "get_tree")
    found = [node] if "pid" in node and node.get("type") == "con" else []
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found += windows(child)
    return found
