#!/usr/bin/env bash
# Times crateview-cli against zip/unzip on the same generated game-like folder:
# extract, add --from and list, alternating ours and theirs for several rounds,
# and a sync that changes nothing against list plus reading the tree once,
# and prints the medians and the ratios (ours / theirs) against their targets.
# This is a benchmark, not a test: nothing runs it from ctest or CI.
#
# Usage: bench/run-archive-bench.sh [BUILD_DIR]
#   BUILD_DIR        default: <repo>/build-release (configured and built here if missing)
#   BENCH_ROUNDS     timed rounds per operation (default 5)
#   BENCH_FILES      files in the generated tree (default 30000)
#   BENCH_MEGABYTES  approximate size of the tree in MiB (default 150)
#   BENCH_BIG_MEGABYTES  size of the one large file whose import's peak memory is measured (default 1024; 0 skips)
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath -m "${1:-$repo/build-release}")
rounds=${BENCH_ROUNDS:-5}
files=${BENCH_FILES:-30000}
megabytes=${BENCH_MEGABYTES:-150}
big_megabytes=${BENCH_BIG_MEGABYTES:-1024}
work=$here/work

"$repo/scripts/install-deps.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRATEVIEW_GUI=OFF -DCRATEVIEW_TESTS=OFF
fi
cmake --build "$build" --target crateview-cli -j2
cli=$build/cli/crateview-cli
[ -x "$cli" ] || { echo "no crateview-cli at $cli" >&2; exit 1; }

# The tree's folder name carries its parameters, so a different size makes a new one.
tree_name=game-$files-$megabytes
tree=$work/$tree_name
mkdir -p "$work"
if [ ! -d "$tree" ]; then
    echo "Generating $tree_name..."
    python3 "$here/make-game-tree.py" "$tree" --files "$files" --megabytes "$megabytes"
fi

archive=$work/game.dat
zipfile=$work/game.zip
dest=$work/extracted
new_archive=$work/new.dat
new_zip=$work/new.zip
errors=$work/stderr.log
: >"$errors"

fail() {
    echo "FAILED: $*" >&2
    tail -n 20 "$errors" >&2
    exit 1
}

# Both sides write their diagnostics to the log, so neither draws progress on a terminal.
ours_extract() { "$cli" extract "$archive" "$dest" 2>>"$errors"; }
theirs_extract() { unzip -q -o "$zipfile" -d "$dest" 2>>"$errors"; }
# Making an archive of a tree is two commands; both are timed.
ours_add() { "$cli" create "$new_archive" 2>>"$errors" && "$cli" add "$new_archive" --from "$tree" 2>>"$errors"; }
theirs_add() { (cd "$work" && zip -1 -r -q "$new_zip" "$tree_name") 2>>"$errors"; }
ours_list() { "$cli" list "$archive" >/dev/null 2>>"$errors"; }
theirs_list() { unzip -l "$zipfile" >/dev/null 2>>"$errors"; }
# A sync that finds nothing to change lists the archive and reads every file:
# its peer is exactly that, our list and one read of the tree's bytes.
ours_sync() { "$cli" sync "$archive" "$tree" >"$work/sync.out" 2>>"$errors"; }
theirs_sync() {
    "$cli" list "$archive" >/dev/null 2>>"$errors" &&
        find "$tree" -type f -print0 | xargs -0 cat >/dev/null 2>>"$errors"
}

# Each run starts from the state the operation needs; none of this is timed.
prepare_extract() { rm -rf "$dest" && mkdir "$dest"; }
prepare_add() { rm -f "$new_archive" "$new_zip"; }
prepare_list() { :; }
prepare_sync() { :; }

# Prints the wall-clock seconds of one run of the function and the CPU seconds
# (user + system) of what it started. It runs in a fresh subshell ($(...)), so
# the children's times that `times` reports are this run's alone; `times` writes
# to a file because a pipe would run it in a process of its own, without them.
# Dirty pages of the previous run are flushed first so that their write-back is
# not charged to this one.
time_run() {
    local start end
    sync
    start=$EPOCHREALTIME
    "$1" || fail "$1"
    end=$EPOCHREALTIME
    times >"$work/times.txt"
    awk -v s="$start" -v e="$end" '
        function seconds(t) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
        NR == 2 { printf "%.4f %.4f\n", e - s, seconds($1) + seconds($2) }' "$work/times.txt"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Building the reference archive and zip from $tree_name..."
rm -f "$archive" "$zipfile"
"$cli" create "$archive" 2>>"$errors" || fail "crateview-cli create"
"$cli" add "$archive" --from "$tree" 2>>"$errors" || fail "crateview-cli add --from"
(cd "$work" && zip -1 -r -q "$zipfile" "$tree_name") || fail "zip"
"$cli" check "$archive" 2>>"$errors" >/dev/null || fail "crateview-cli check on the reference archive"

# One warm-up of each side, which also proves that extraction gives the tree back.
echo "Warming up..."
for op in extract add list sync; do
    for side in ours theirs; do
        "prepare_$op"
        "${side}_$op" || fail "${side}_$op"
        if [ "$op" = extract ] && [ "$side" = ours ]; then
            diff -r -q "$tree" "$dest" >"$work/diff.log" 2>&1 ||
                fail "the extracted tree differs from the source tree (see $work/diff.log)"
        fi
        if [ "$op" = add ] && [ "$side" = ours ]; then
            "$cli" check "$new_archive" 2>>"$errors" >/dev/null || fail "crateview-cli check on the archive made by add --from"
        fi
        if [ "$op" = sync ] && [ "$side" = ours ]; then
            grep -q '^Nothing to change' "$work/sync.out" || fail "sync of the reference archive's own tree changed something"
        fi
    done
done

declare -A wall_times cpu_times
for ((round = 1; round <= rounds; round++)); do
    echo "Round $round of $rounds..."
    # Who goes first alternates too, so neither side always follows the other's writes.
    if ((round % 2)); then order="ours theirs"; else order="theirs ours"; fi
    for op in extract add list sync; do
        for side in $order; do
            "prepare_$op"
            read -r wall cpu <<<"$(time_run "${side}_$op")"
            wall_times[$side.$op]+="$wall "
            cpu_times[$side.$op]+="$cpu "
        done
    done
done

rm -rf "$dest" "$new_archive" "$new_zip" "$work/times.txt" "$work/sync.out"

echo
printf 'Tree: %s files, %s bytes; archive %s bytes; zip %s bytes; %s rounds, medians in seconds\n' \
    "$(find "$tree" -type f | wc -l)" "$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')" \
    "$(stat -c %s "$archive")" "$(stat -c %s "$zipfile")" "$rounds"
median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

# The targets are on wall-clock time. CPU time is shown beside it because it
# moves much less when other work shares the machine.
printf '%-8s %13s %10s %6s %7s %6s   %13s %10s %6s\n' \
    operation crateview-cli zip/unzip ratio target result "cpu: ours" theirs ratio
for entry in extract:0.7 add:0.35 list:0.5 sync:1.5; do
    op=${entry%%:*}
    target=${entry#*:}
    ours=$(median_of "${wall_times[ours.$op]}")
    theirs=$(median_of "${wall_times[theirs.$op]}")
    ratio=$(ratio_of "$ours" "$theirs")
    result=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "PASS" : "MISS" }')
    ours_cpu=$(median_of "${cpu_times[ours.$op]}")
    theirs_cpu=$(median_of "${cpu_times[theirs.$op]}")
    printf '%-8s %13.3f %10.3f %6s %7s %6s   %13.3f %10.3f %6s\n' "$op" "$ours" "$theirs" "$ratio" "<= $target" \
        "$result" "$ours_cpu" "$theirs_cpu" "$(ratio_of "$ours_cpu" "$theirs_cpu")"
done
echo "Wall-clock seconds of every run:"
for op in extract add list sync; do
    printf '  %-7s ours: %s| theirs: %s\n' "$op" "${wall_times[ours.$op]}" "${wall_times[theirs.$op]}"
done
echo "Extracted tree matched the source tree."

# Peak memory of importing one large file, once whose deflated form is kept
# and once whose deflated form does not pay and is written over with the
# file's own bytes. Both stream through bounded buffers, whatever the size.
if ((big_megabytes > 0)); then
    rss_target_kb=$((150 * 1024))
    big_archive=$work/big.dat
    echo
    echo "Peak memory of importing one ${big_megabytes} MiB file (target: under $((rss_target_kb / 1024)) MiB):"
    for kind in text noise; do
        big=$work/big-$kind-$big_megabytes.bin
        if [ ! -f "$big" ]; then
            python3 - "$big" "$big_megabytes" "$kind" <<'PY'
import base64, random, sys
path, megabytes, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
# 4 MiB blocks, far longer than deflate's 32 KB window, so repeating them gains it nothing.
block = random.Random(13).randbytes(3 << 20)
# Letters and digits, which deflate shrinks to about three quarters, or bytes it cannot shrink.
block = base64.b64encode(block) if kind == "text" else block + block[: 1 << 20]
with open(path, "wb") as out:
    for _ in range(megabytes // 4):
        out.write(block)
PY
        fi
        rm -f "$big_archive"
        "$cli" create "$big_archive" 2>>"$errors" || fail "crateview-cli create"
        /usr/bin/time -f "%M %e" -o "$work/rss.txt" "$cli" add "$big_archive" "$big" 2>>"$errors" ||
            fail "crateview-cli add of the large file"
        read -r rss_kb seconds <"$work/rss.txt"
        result=$(awk -v r="$rss_kb" -v t="$rss_target_kb" 'BEGIN { print (r < t) ? "PASS" : "MISS" }')
        printf '  %-5s peak RSS %7.1f MiB in %6.1f s  %s\n' "$kind" "$(awk -v r="$rss_kb" 'BEGIN { print r / 1024 }')" \
            "$seconds" "$result"
    done
    "$cli" list "$big_archive" >>"$errors" 2>&1
    rm -f "$big_archive" "$work/rss.txt"
fi
exit 0
