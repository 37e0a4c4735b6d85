#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
# Uses the ci preset: the dev preset's tests, built without debug information,
# at -O1 and in unity batches, so a two-core machine finishes in time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --for tests
# Every core unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise; the tests run
# as many at a time unless CTEST_PARALLEL_LEVEL says otherwise.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset ci
cmake --build --preset ci --parallel "$jobs"
ctest --preset ci --parallel "${CTEST_PARALLEL_LEVEL:-$jobs}" "$@"
