#!/usr/bin/env bash
# Times the window against crateview-cli on the same generated game-like
# folder: extracting the whole archive, and importing the folder into a fresh
# archive, alternating the two sides for several rounds, and prints the
# medians and the ratios (window / command line) against the target of 1.2.
# The window runs on a real X display (a private Xvfb when none is set), so
# drawing the progress window costs what it costs a user. This is a
# benchmark, not a test: nothing runs it from ctest or CI.
#
# Usage: bench/run-window-bench.sh [BUILD_DIR]
#   BUILD_DIR        default: <repo>/build-release-gui (configured and built here if missing)
#   BENCH_ROUNDS     timed rounds per operation (default 5)
#   BENCH_FILES      files in the generated tree (default 30000)
#   BENCH_MEGABYTES  approximate size of the tree in MiB (default 150)
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath -m "${1:-$repo/build-release-gui}")
rounds=${BENCH_ROUNDS:-5}
files=${BENCH_FILES:-30000}
megabytes=${BENCH_MEGABYTES:-150}
work=$here/work

"$repo/scripts/install-deps.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRATEVIEW_GUI=ON -DCRATEVIEW_TESTS=OFF
fi
cmake --build "$build" --target crateview-cli gui_engine_bench -j2
cli=$build/cli/crateview-cli
window=$build/bench/gui/gui_engine_bench

# The window draws on a display of its own unless one is given.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

tree_name=game-$files-$megabytes
tree=$work/$tree_name
mkdir -p "$work"
if [ ! -d "$tree" ]; then
    echo "Generating $tree_name..."
    python3 "$here/make-game-tree.py" "$tree" --files "$files" --megabytes "$megabytes"
fi

archive=$work/window-game.dat
dest=$work/window-extracted
new_archive=$work/window-new.dat
errors=$work/window-stderr.log
: >"$errors"

fail() {
    echo "FAILED: $*" >&2
    tail -n 20 "$errors" >&2
    exit 1
}

prepare_extract() { rm -rf "$dest" && mkdir "$dest"; }
prepare_import() {
    rm -f "$new_archive"
    "$cli" create "$new_archive" 2>>"$errors" || fail "crateview-cli create"
}

# Each prints "wall cpu" in seconds. The command line is timed as a whole
# process; the window times itself from opening the archive to the end of
# the command, leaving out the start of Qt and of the window.
cli_time() {
    local start end
    start=$EPOCHREALTIME
    "$@" 2>>"$errors" || fail "$*"
    end=$EPOCHREALTIME
    times >"$work/times.txt"
    awk -v s="$start" -v e="$end" '
        function seconds(t) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
        NR == 2 { printf "%.4f %.4f\n", e - s, seconds($1) + seconds($2) }' "$work/times.txt"
}
ours_extract() { (cli_time "$cli" extract "$archive" "$dest"); }
window_extract() { "$window" extract "$archive" "$dest" 2>>"$errors" || fail "window extract"; }
ours_import() { (cli_time "$cli" add "$new_archive" --from "$tree"); }
window_import() { "$window" import "$new_archive" "$tree" 2>>"$errors" || fail "window import"; }

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Building the reference archive from $tree_name..."
rm -f "$archive"
"$cli" create "$archive" 2>>"$errors" || fail "crateview-cli create"
"$cli" add "$archive" --from "$tree" 2>>"$errors" || fail "crateview-cli add --from"

echo "Warming up..."
for op in extract import; do
    for side in ours window; do
        "prepare_$op"
        "${side}_$op" >/dev/null
        if [ "$op" = extract ] && [ "$side" = window ]; then
            diff -r -q "$tree" "$dest" >"$work/window-diff.log" 2>&1 ||
                fail "the window's extraction differs from the source tree (see $work/window-diff.log)"
        fi
    done
done

declare -A wall_times cpu_times
for ((round = 1; round <= rounds; round++)); do
    echo "Round $round of $rounds..."
    if ((round % 2)); then order="ours window"; else order="window ours"; fi
    for op in extract import; do
        for side in $order; do
            "prepare_$op"
            sync
            read -r wall cpu <<<"$("${side}_$op")"
            wall_times[$side.$op]+="$wall "
            cpu_times[$side.$op]+="$cpu "
        done
    done
done
"$cli" check "$new_archive" 2>>"$errors" >/dev/null || fail "crateview-cli check on the window's import"
rm -rf "$dest" "$new_archive" "$work/times.txt"

median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

echo
printf 'Tree: %s files; archive %s bytes; %s rounds, medians in seconds\n' \
    "$(find "$tree" -type f | wc -l)" "$(stat -c %s "$archive")" "$rounds"
printf '%-8s %13s %10s %6s %7s %6s   %13s %10s %6s\n' \
    operation crateview-cli window ratio target result "cpu: cli" window ratio
for op in extract import; do
    cli_wall=$(median_of "${wall_times[ours.$op]}")
    window_wall=$(median_of "${wall_times[window.$op]}")
    ratio=$(ratio_of "$window_wall" "$cli_wall")
    result=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.2) ? "PASS" : "MISS" }')
    cli_cpu=$(median_of "${cpu_times[ours.$op]}")
    window_cpu=$(median_of "${cpu_times[window.$op]}")
    printf '%-8s %13.3f %10.3f %6s %7s %6s   %13.3f %10.3f %6s\n' "$op" "$cli_wall" "$window_wall" "$ratio" \
        "<= 1.2" "$result" "$cli_cpu" "$window_cpu" "$(ratio_of "$window_cpu" "$cli_cpu")"
done
echo "Wall-clock seconds of every run:"
for op in extract import; do
    printf '  %-7s cli: %s| window: %s\n' "$op" "${wall_times[ours.$op]}" "${wall_times[window.$op]}"
done
exit 0
