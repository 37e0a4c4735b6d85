#!/usr/bin/env bash
# Installs the Debian 12 packages one of the two commands needs:
#   --for app     building and running Kelvra, kelvra and the browser host
#                 (scripts/run-app.sh)
#   --for tests   the above and what the test suite runs: test frameworks,
#                 virtual displays, compositors, window managers, browsers
#                 (scripts/run-tests.sh, CI; the default)
# Only missing packages are installed; one line says each step, and apt's
# own output shows what it downloads and unpacks.
#   --dry-run     says what it would install and installs nothing
#   --list        prints the packages of the purpose, one a line, and exits
set -euo pipefail

app_packages=(
  # toolchain (lld: the presets link with it; ccache: used when present)
  build-essential cmake ninja-build ccache pkg-config lld
  # Qt 6 and the QML modules the screens import at run time
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-charts-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev qt6-qpa-plugins
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtcharts qml6-module-qt-labs-platform
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qt-labs-settings
  # Qt's Wayland platform plugin: a native Wayland window instead of XWayland
  qt6-wayland
  # core libraries
  libsqlite3-dev libicu-dev nlohmann-json3-dev libssl-dev libsecret-1-dev
  # X11 front window, input capture; the accessibility bus tells password fields apart
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xinput-dev libxcb-randr0-dev
  libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev at-spi2-core
  # Wayland front window (wlroots foreign toplevels; wayland-scanner generates the protocol code)
  libwayland-dev libwayland-bin
)

test_packages=(
  # frameworks, tools and the databases' shell
  googletest libgtest-dev libgmock-dev libbenchmark-dev qml6-module-qttest
  git python3 sqlite3 libxcb-xtest0-dev
  # private X servers and session buses, a Secret Service
  xvfb xauth xdotool dbus dbus-x11 python3-dbusmock gnome-keyring
  # a headless Wayland session with real windows (Kelvra's own too, through qt6-wayland)
  sway foot
  # the browser bridge's end-to-end test
  chromium firefox-esr
  # a real window manager for the X11 window-control tests
  openbox
  # the GNOME Shell extension's token read, run with the real GIO
  gjs
  # the one font the test worlds render with
  fonts-dejavu-core
)

say() { printf 'install-deps: %s\n' "$*"; }
usage() {
  echo "usage: scripts/install-deps.sh [--for app|tests] [--dry-run | --list]" >&2
  exit 2
}

purpose=tests
action=install
while [ $# -gt 0 ]; do
  case "$1" in
    --for)
      [ $# -ge 2 ] || usage
      purpose=$2
      shift 2
      ;;
    --for=*) purpose=${1#--for=}; shift ;;
    --dry-run) action=dry-run; shift ;;
    --list) action=list; shift ;;
    -h | --help) usage ;;
    *) echo "install-deps: unknown argument: $1" >&2; usage ;;
  esac
done

case "$purpose" in
  app) packages=("${app_packages[@]}"); what="building and running the app" ;;
  tests) packages=("${app_packages[@]}" "${test_packages[@]}"); what="building the app and running the tests" ;;
  *) echo "install-deps: --for takes app or tests, not \"$purpose\"" >&2; usage ;;
esac

if [ "$action" = list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

say "checking the ${#packages[@]} packages for $what (dpkg-query)"
# One dpkg-query for all; it fails on a name it has never seen, and says
# "install ok installed" for the installed ones.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  say "all ${#packages[@]} are installed"
  exit 0
fi
if [ "$action" = dry-run ]; then
  say "would install ${#missing[@]}: ${missing[*]}"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
say "${#missing[@]} missing: ${missing[*]}"
say "updating the package lists (${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get update)"
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update
say "installing ${#missing[@]} packages (${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get install)"
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
say "installed ${missing[*]}"
