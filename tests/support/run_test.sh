#!/usr/bin/env bash
# Runs one test executable in a private world: pinned time zone and locale,
# a fresh HOME and XDG folders, offscreen Qt, and on request a private X
# server and/or a private D-Bus session bus.
set -uo pipefail
mode=$1; shift

world=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-test.XXXXXX")
trap 'rm -rf "$world"' EXIT
mkdir -p "$world/home" "$world/data" "$world/config" "$world/cache" "$world/runtime" "$world/state"
chmod 0700 "$world/runtime"

export HOME="$world/home"
export XDG_DATA_HOME="$world/data"
export XDG_CONFIG_HOME="$world/config"
export XDG_CACHE_HOME="$world/cache"
export XDG_STATE_HOME="$world/state"
export XDG_RUNTIME_DIR="$world/runtime"
export TMPDIR="$world"
export TZ=UTC
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
export QT_QUICK_CONTROLS_STYLE=Basic
unset KELVRA_DATA_DIR SCREENTIME_DB_PATH KELVRA_ALLOW_SCREENTIME_DB_PATH KELVRA_BLOCKING_DB_PATH \
      SCREENTIME_CATEGORY_MAPPINGS_DB_PATH KELVRA_PERF_TRACE DBUS_SESSION_BUS_ADDRESS DISPLAY \
      WAYLAND_DISPLAY || true

case "$mode" in
  plain) "$@" ;;
  xvfb) xvfb-run -a -s "-screen 0 1600x1000x24" "$@" ;;
  dbus) dbus-run-session -- "$@" ;;
  xvfb-dbus) xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$@" ;;
  *) echo "run_test.sh: unknown mode $mode" >&2; exit 2 ;;
esac
