#!/usr/bin/env bash
# Installs what is missing, builds the application and the query tool and
# starts the application.
# Uses the app preset: the very translation units the ci preset (what CI
# builds and tests) compiles, in its unity batches, optimised at -O2, so
# what runs here is what CI has proved builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset app
cmake --build --preset app --parallel "$(nproc)"
exec build/app/app/Kelvra "$@"
