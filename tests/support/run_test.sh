#!/usr/bin/env bash
# Runs one test executable in a private world: pinned time zone and locale,
# a fresh HOME and XDG folders (the list of system data folders included),
# offscreen Qt, and on request a private X server and/or a private D-Bus
# session bus.
set -uo pipefail
mode=$1; shift

world=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-test.XXXXXX")
trap 'rm -rf "$world"' EXIT
mkdir -p "$world/home" "$world/data" "$world/config" "$world/cache" "$world/runtime" "$world/state" "$world/share"
chmod 0700 "$world/runtime"
# The system data folders without their desktop entries and icon themes, so
# no test sees the host's applications: only the D-Bus services (the session
# bus activates the accessibility bus from there), the MIME database and the
# GSettings schemas are lent from the system.
for shared in dbus-1 mime glib-2.0; do
  for system in /usr/local/share /usr/share; do
    if [ -e "$system/$shared" ] && [ ! -e "$world/share/$shared" ]; then
      ln -s "$system/$shared" "$world/share/$shared"
    fi
  done
done

export HOME="$world/home"
export XDG_DATA_HOME="$world/data"
export XDG_DATA_DIRS="$world/share"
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

# A private X server on a display number it picks itself (-displayfd), so
# tests started in parallel never race for the same display. -noreset: the
# server would otherwise reset when its last client leaves, and a test that
# connects during the reset finds no screen.
start_xvfb() {
  local fifo="$world/xvfb-display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fifo" 2>"$world/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if [ -s "$fifo" ]; then break; fi
    sleep 0.05
  done
  if [ ! -s "$fifo" ]; then
    echo "run_test.sh: Xvfb did not start" >&2
    cat "$world/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$fifo")"
}

xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$world"' EXIT

case "$mode" in
  plain) "$@" ;;
  xvfb) start_xvfb; "$@" ;;
  dbus) dbus-run-session -- "$@" ;;
  xvfb-dbus) start_xvfb; dbus-run-session -- "$@" ;;
  *) echo "run_test.sh: unknown mode $mode" >&2; exit 2 ;;
esac
