#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 60) from its seed corpus in fuzz/. Inputs they find
# interesting go to a scratch copy, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRATEVIEW_FUZZ=ON -DCRATEVIEW_SANITIZE=ON -DCRATEVIEW_WERROR=ON -DCRATEVIEW_GUI=OFF -DCRATEVIEW_TESTS=OFF >/dev/null
cmake --build build-fuzz --target archive_fuzzer dat1_fuzzer -j"$(nproc)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# run_fuzzer TARGET SEED_FOLDER [SECONDS]
run_fuzzer() {
  local target="$1" corpus="$scratch/$1" log="build-fuzz/$1-run.log" time="${3:-$seconds}"
  mkdir "$corpus"
  cp "$2"/* "$corpus/"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$time" -max_len=4096 -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    cat "$log"
    echo "$target found a failure; the input that caused it is in build-fuzz/." >&2
    exit 1
  fi
  tail -n 12 "$log"
  echo "$target found nothing in ${time}s."
}

run_fuzzer archive_fuzzer fuzz/corpus
# The archive target reads both layouts; the others get a shorter run in CI.
run_fuzzer dat1_fuzzer fuzz/corpus-dat1 "${OTHER_SECONDS:-$seconds}"
