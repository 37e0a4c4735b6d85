#!/usr/bin/env bash
# Runs one test executable in a private world: pinned time zone and locale,
# a fresh HOME and XDG folders (the list of system data folders included),
# offscreen Qt, and on request a private X server, a private headless sway (a
# Wayland session) and/or a private D-Bus
# session bus.
set -uo pipefail
mode=$1; shift

outer_tmp=${TMPDIR:-/tmp}
world=$(mktemp -d "$outer_tmp/kelvra-test.XXXXXX")
# Beside the world, which is private to the test's user: a folder every user
# may enter, for what a test runs as another user (sway as nobody, the
# blocking helper's accounts).
shared_tmp=$(mktemp -d "$outer_tmp/kelvra-test-shared.XXXXXX")
chmod 0755 "$shared_tmp"
export KELVRA_TEST_SHARED_TMPDIR="$shared_tmp"
trap 'rm -rf "$world" "$shared_tmp"' EXIT
# ctest ends a test past its time limit with SIGKILL to the whole process
# tree, which no trap sees. A sweeper outside that tree (a session of its
# own, its parent gone) reads the folders to remove, one a line, from a pipe
# that only this shell and its children hold open; once they are all gone,
# however they ended, it removes them. An empty line: already removed.
exec 9> >(exec setsid -f sh -c 'while IFS= read -r path; do
  if [ -z "$path" ]; then set --; else set -- "$@" "$path"; fi
done
[ $# -eq 0 ] || rm -rf -- "$@"' >/dev/null 2>&1)
printf '%s\n' "$world" "$shared_tmp" >&9
mkdir -p "$world/home" "$world/data" "$world/config" "$world/cache" "$world/runtime" "$world/state" "$world/share"
chmod 0700 "$world/runtime"
# The system data folders without their desktop entries, icon themes and
# D-Bus services, so no test sees the host's applications or starts its
# desktop services: only the MIME database and the GSettings schemas are
# lent from the system, and the window managers' themes (a window manager
# without one manages no window).
for shared in mime glib-2.0 themes; do
  for system in /usr/local/share /usr/share; do
    if [ -e "$system/$shared" ] && [ ! -e "$world/share/$shared" ]; then
      ln -s "$system/$shared" "$world/share/$shared"
    fi
  done
done

# The private session bus activates only what a test installs in
# $KELVRA_TEST_DBUS_SERVICES (its own fakes), never the host's services: a
# desktop machine's portals and keyrings would otherwise start on the first
# call that names them, and outlive the test.
mkdir -p "$world/dbus-services"
bus_config=$(<"$(dirname "$0")/session-bus.conf.in")
printf '%s\n' "${bus_config//@WORLD@/$world}" >"$world/session-bus.conf"
export KELVRA_TEST_DBUS_SERVICES="$world/dbus-services"
# The host services a test asks for by name (kelvra_add_test's DBUS_SERVICES).
for name in ${KELVRA_TEST_LENT_DBUS_SERVICES:-}; do
  for system in /usr/local/share /usr/share; do
    if [ -f "$system/dbus-1/services/$name.service" ] && [ ! -e "$world/dbus-services/$name.service" ]; then
      ln -s "$system/dbus-1/services/$name.service" "$world/dbus-services/$name.service"
    fi
  done
done
unset KELVRA_TEST_LENT_DBUS_SERVICES

# Screens render with the same font on every machine: the one font family
# scripts/install-deps.sh installs, whatever else the host has (a desktop's
# fonts change every text's width).
mkdir -p "$world/fontconfig-cache"
cat >"$world/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$world/fontconfig-cache</cachedir>
  <!-- A family the folder lacks (Qt asks for "Sans Serif") falls back to sans-serif. -->
  <match target="pattern">
    <test qual="all" name="family" compare="not_eq"><string>sans-serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>monospace</string></test>
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
FONTS
export FONTCONFIG_FILE="$world/fonts.conf"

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
      WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP || true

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

# A private headless sway: the test's Wayland session (WAYLAND_DISPLAY,
# SWAYSOCK, XDG_SESSION_TYPE=wayland). sway refuses to run as root, so as
# root (CI) it runs as nobody in the shared folder; root's clients reach its
# sockets all the same.
start_sway() {
  local sway_dir="$shared_tmp/sway"
  mkdir "$sway_dir"
  printf 'output HEADLESS-1 resolution 1280x800\nfocus_follows_mouse no\n' >"$sway_dir/config"
  mkdir -m 0700 "$sway_dir/runtime"
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 0755 "$sway_dir"
    chmod 0644 "$sway_dir/config"
    chown nobody:nogroup "$sway_dir/runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  XDG_RUNTIME_DIR="$sway_dir/runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$sway_dir/config" >"$world/sway.log" 2>&1 &
  sway_pid=$!
  local socket="" ipc=""
  for _ in $(seq 1 200); do
    socket=$(find "$sway_dir/runtime" -maxdepth 1 -type s -name 'wayland-*' 2>/dev/null | head -n1)
    ipc=$(find "$sway_dir/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' 2>/dev/null | head -n1)
    if [ -n "$socket" ] && [ -n "$ipc" ]; then break; fi
    if ! kill -0 "$sway_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$socket" ] || [ -z "$ipc" ]; then
    echo "run_test.sh: sway did not start" >&2
    cat "$world/sway.log" >&2
    exit 1
  fi
  export WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
}

xvfb_pid=""
sway_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null
    wait "$sway_pid" 2>/dev/null
  fi
  rm -rf "$world" "$shared_tmp"
  # Nothing left for the sweeper.
  printf '\n' >&9
}
trap cleanup EXIT

# Whatever the test starts ends with it (run_reaped.py): a service its bus
# activated, a daemon that forked away, so none outlives the test or holds
# ctest's output open.
reaped=(python3 "$(dirname "$0")/run_reaped.py")
private_bus=(dbus-run-session --config-file="$world/session-bus.conf" --)
case "$mode" in
  plain) "${reaped[@]}" "$@" ;;
  xvfb) start_xvfb; "${reaped[@]}" "$@" ;;
  dbus) "${reaped[@]}" "${private_bus[@]}" "$@" ;;
  xvfb-dbus) start_xvfb; "${reaped[@]}" "${private_bus[@]}" "$@" ;;
  sway) start_sway; "${reaped[@]}" "$@" ;;
  sway-dbus) start_sway; "${reaped[@]}" "${private_bus[@]}" "$@" ;;
  *) echo "run_test.sh: unknown mode $mode" >&2; exit 2 ;;
esac
