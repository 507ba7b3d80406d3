#!/usr/bin/env bash
# Builds everything with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, checks the formatting, runs every test (window
# tests offscreen), builds the engine, viewers and CLI once more without Qt
# and runs their tests, builds the Debian package and checks it, gives each
# fuzzer a short run on its seed corpus, and builds Crateview for Windows,
# runs its tests under Wine and makes its zip and installer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The libraries for Windows (Qt above all) are built from source the first
# time, which takes about half an hour. That build runs beside the Linux
# build and tests, at a lower priority, so it takes the time they leave the
# cores idle; the Windows build waits for it at the end.
mkdir -p build-windows
setsid nice -n 10 scripts/windows.sh --dependencies >build-windows/dependencies.log 2>&1 &
windows_dependencies=$!
trap 'kill -- -$windows_dependencies 2>/dev/null || true' EXIT

echo "== Formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== Build (sanitizers, warnings as errors)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCRATEVIEW_SANITIZE=ON -DCRATEVIEW_WERROR=ON -DCRATEVIEW_GUI=ON
cmake --build build-test -j"$(nproc)"

echo "== Tests"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j"$(nproc)"

echo "== Build without Qt (engine, viewers and CLI) and their tests"
cmake -S . -B build-nogui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRATEVIEW_GUI=OFF -DCRATEVIEW_WERROR=ON >/dev/null
cmake --build build-nogui -j"$(nproc)"
ctest --test-dir build-nogui -j"$(nproc)"

echo "== Debian package (Release build) and its checks"
scripts/package.sh
scripts/check-package.sh build-package/crateview_*.deb

echo "== Fuzzing the readers briefly"
scripts/fuzz.sh "${FUZZ_SECONDS:-30}" archive
scripts/fuzz.sh "${FUZZ_OTHER_SECONDS:-5}" dat1 msg frm acm

echo "== Windows build (mingw-w64), its tests under Wine, its zip and installer"
if ! wait "$windows_dependencies"; then
  cat build-windows/dependencies.log
  echo "The libraries for Windows could not be built." >&2
  exit 1
fi
scripts/windows.sh
