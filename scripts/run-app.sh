#!/usr/bin/env bash
# Installs what the app needs, builds the application, the query tool and
# the browser bridge's host, and starts the application; arguments go to it.
# Uses the app preset: the very translation units the ci preset (what CI
# builds and tests) compiles, in its unity batches, optimised at -O2, so
# what runs here is what CI has proved builds.
# A later start skips the package check and the configure while the app's
# package list and the presets are as they were at the last successful run
# (a stamp in build/app), and ninja builds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { printf 'run-app: %s\n' "$*"; }

stamp_file=build/app/.run-app-stamp
stamp=$( { scripts/install-deps.sh --for app --list; cat CMakePresets.json; } | sha256sum | cut -d' ' -f1)

if [ -f build/app/build.ninja ] && [ "$(cat "$stamp_file" 2>/dev/null)" = "$stamp" ]; then
  say "packages and presets unchanged since the last run: no package check, no configure"
else
  rm -f "$stamp_file"
  scripts/install-deps.sh --for app
  say "configuring build/app (cmake --preset app)"
  mkdir -p build/app
  cmake --preset app >build/app/configure.log 2>&1 || { cat build/app/configure.log >&2; exit 1; }
fi

say "building what changed (cmake --build --preset app)"
if ! cmake --build --preset app --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; then
  # The next run checks the packages and configures again.
  rm -f "$stamp_file"
  exit 1
fi
printf '%s\n' "$stamp" >"$stamp_file"
say "starting build/app/app/Kelvra"
exec build/app/app/Kelvra "$@"
