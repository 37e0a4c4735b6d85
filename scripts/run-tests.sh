#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
# Uses the ci preset: the dev preset's tests, built without debug information,
# at -O1 and in unity batches, so a two-core machine finishes in time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --for tests
jobs="$(nproc)"
cmake --preset ci
cmake --build --preset ci --parallel "$jobs"
ctest --preset ci --parallel "$jobs" "$@"
