#!/usr/bin/env bash
# --help and --version answer on a machine without a display (no DISPLAY,
# no WAYLAND_DISPLAY, Qt left to pick its platform), where a GUI
# application aborts before it reads its arguments.
set -euo pipefail
kelvra=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

help=$("$kelvra" --help)
[[ $help == *"Usage:"*"--version"*"--self-test"* ]] || { echo "no help: $help" >&2; exit 1; }
version=$("$kelvra" --version)
[[ $version =~ ^Kelvra\ [0-9]+\.[0-9]+ ]] || { echo "no version: $version" >&2; exit 1; }
