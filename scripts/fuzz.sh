#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it for the given number of
# seconds (default 60) from its seed corpus: `archive` (the default) from
# fuzz/corpus, `msg` and `frm` from fuzz/corpus-msg and fuzz/corpus-frm.
# Inputs it finds interesting go to a scratch copy, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
target="${2:-archive}"
case "$target" in
  archive) seeds=fuzz/corpus ;;
  msg | frm) seeds="fuzz/corpus-$target" ;;
  *) echo "Unknown fuzz target: $target (archive, msg or frm)" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRATEVIEW_FUZZ=ON -DCRATEVIEW_SANITIZE=ON -DCRATEVIEW_WERROR=ON -DCRATEVIEW_GUI=OFF -DCRATEVIEW_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "${target}_fuzzer" -j"$(nproc)"

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$seeds"/* "$corpus/"
log="build-fuzz/fuzz-$target.log"
if ! "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=4096 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" >"$log" 2>&1; then
  cat "$log"
  echo "The $target fuzzer found a failure; the input that caused it is in build-fuzz/." >&2
  exit 1
fi
tail -n 12 "$log"
echo "Fuzzing the $target reader found nothing in ${seconds}s."
