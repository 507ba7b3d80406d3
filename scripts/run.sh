#!/usr/bin/env bash
# Builds Crateview and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRATEVIEW_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/app/crateview "$@"
