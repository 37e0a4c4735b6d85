#!/usr/bin/env bash
# Tries the README's run command as a new user would: a clean clone of HEAD,
# ./scripts/run-app.sh (the dependency script, the build), and the
# application started once. The start is its self-test (every screen, live
# and in the demo) in a private test world, so it ends on its own and fails
# on any QML warning.
#
# Usage: scripts/check-run-command.sh [--keep]   (--keep leaves the clone)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-run-command.XXXXXX")
if [ "${1:-}" = "--keep" ]; then
  echo "check-run-command: the clone stays in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-local "$root" "$work/kelvra"
git -C "$work/kelvra" checkout --quiet --detach "$(git -C "$root" rev-parse HEAD)"
cd "$work/kelvra"
tests/support/run_test.sh dbus scripts/run-app.sh --self-test
echo "check-run-command: ./scripts/run-app.sh built and started from a clean clone of $(git rev-parse --short HEAD)"
