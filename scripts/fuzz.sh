#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it for the given number of
# seconds (default 60) from the seed corpus in fuzz/corpus. Inputs it finds
# interesting go to a scratch copy, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRATEVIEW_FUZZ=ON -DCRATEVIEW_SANITIZE=ON -DCRATEVIEW_WERROR=ON -DCRATEVIEW_GUI=OFF -DCRATEVIEW_TESTS=OFF >/dev/null
cmake --build build-fuzz --target archive_fuzzer -j"$(nproc)"

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus/"
log="build-fuzz/fuzz-run.log"
if ! build-fuzz/fuzz/archive_fuzzer -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=4096 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" >"$log" 2>&1; then
  cat "$log"
  echo "The fuzzer found a failure; the input that caused it is in build-fuzz/." >&2
  exit 1
fi
tail -n 12 "$log"
echo "Fuzzing found nothing in ${seconds}s."
