#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Kelvra needs.
# Idempotent: only missing packages are installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-charts-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev qt6-qpa-plugins
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtcharts qml6-module-qttest qml6-module-qt-labs-platform
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qt-labs-settings
  # Qt's Wayland platform plugin: a native Wayland window instead of XWayland
  qt6-wayland
  # core libraries
  libsqlite3-dev sqlite3 libicu-dev nlohmann-json3-dev libssl-dev libsecret-1-dev
  # X11 front window, input capture
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-randr0-dev
  libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev at-spi2-core
  # Wayland front window (wlroots foreign toplevels; wayland-scanner generates the protocol code)
  libwayland-dev libwayland-bin
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev gnome-keyring
  xvfb xauth xdotool dbus dbus-x11 python3-dbusmock
  # a headless Wayland session with real windows (Kelvra's own too, through qt6-wayland above)
  sway foot
  # the browser bridge's end-to-end test
  chromium firefox-esr
  # a real window manager for the X11 window-control tests
  openbox
  # fonts for offscreen rendering
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
