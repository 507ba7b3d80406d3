#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the named ones (all when
# none is named) for SECONDS each (default 60), each from its seed corpus:
# archive (fuzz/corpus, both archive layouts), dat1 (fuzz/corpus-dat1), msg,
# frm and acm (fuzz/corpus-msg, fuzz/corpus-frm, fuzz/corpus-acm). Inputs they find interesting go
# to a scratch copy, never into the repository.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(archive dat1 msg frm acm); fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRATEVIEW_FUZZ=ON -DCRATEVIEW_SANITIZE=ON -DCRATEVIEW_WERROR=ON -DCRATEVIEW_GUI=OFF -DCRATEVIEW_TESTS=OFF >/dev/null

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

for target in "${targets[@]}"; do
  case "$target" in
    archive) seeds=fuzz/corpus ;;
    dat1 | msg | frm | acm) seeds="fuzz/corpus-$target" ;;
    *) echo "Unknown fuzz target: $target (archive, dat1, msg, frm or acm)" >&2; exit 2 ;;
  esac
  cmake --build build-fuzz --target "${target}_fuzzer" -j"$(nproc)"
  corpus="$scratch/$target"
  mkdir "$corpus"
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
done
