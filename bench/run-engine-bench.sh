#!/usr/bin/env bash
# Times the engine through crateview-cli against its peers, side by side in one
# run, and prints each ratio next to its goal:
#   extract     the 30,000-file game tree       against cp -r of the tree and unzip
#   add         the same tree into a new archive against zip -1 -r of it
#   extract     a Fallout 1 archive of 20,000 files  against unzip of the same files
#   list        200,000 entries                 against unzip -l of a zip of the same names
#   compact     about 165 MB, half of it unused  against cp of the archive and sync
#   scale       extraction of N entries in N folders, and of N named ITEMs: each
#               doubling of N may cost at most 2.2 times
#   memory      peak memory of extracting one 1 GB entry, and of importing a
#               1 GB file that deflates well and one that does not
# This is a benchmark, not a test: nothing runs it from ctest or CI.
#
# Usage: bench/run-engine-bench.sh [BUILD_DIR]
#   BUILD_DIR     default: <repo>/build-release (configured and built here if missing)
#   BENCH_ROUNDS  timed rounds per comparison (default 3)
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath -m "${1:-$repo/build-release}")
rounds=${BENCH_ROUNDS:-3}
work=$here/work
mkdir -p "$work"
: >"$work/stderr.log"

fail() {
    echo "FAILED: $*" >&2
    tail -n 20 "$work/stderr.log" >&2
    exit 1
}
# shellcheck source=bench/lib.sh
. "$here/lib.sh"

"$repo/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRATEVIEW_GUI=OFF -DCRATEVIEW_TESTS=OFF
fi
cmake --build "$build" --target crateview-cli make-dat1 -j2 >/dev/null
cli=$build/cli/crateview-cli

results=()
# record LABEL OURS THEIRS GOAL: one line of the final table.
record() {
    local ratio
    ratio=$(ratio_of "$2" "$3")
    results+=("$(printf '%-34s %9.3f %9.3f %6s %8s %5s' "$1" "$2" "$3" "$ratio" "<= $4" "$(verdict "$ratio" "$4")")")
}

# compare LABEL GOAL PREPARE OURS THEIRS: times both commands `rounds` times,
# alternating who goes first, each after PREPARE, and records the medians.
compare() {
    local label=$1 goal=$2 prepare=$3 ours_times="" theirs_times="" side wall cpu rss
    local -A command=([ours]=$4 [theirs]=$5)
    for ((round = 1; round <= rounds; round++)); do
        for side in $( ((round % 2)) && echo "ours theirs" || echo "theirs ours"); do
            eval "$prepare"
            read -r wall cpu rss <<<"$(time_run bash -c "${command[$side]}")"
            if [ "$side" = ours ]; then ours_times+="$wall "; else theirs_times+="$wall "; fi
        done
    done
    record "$label" "$(median_of "$ours_times")" "$(median_of "$theirs_times")" "$goal"
}

# --- Extraction of the game tree, against cp -r and unzip.
tree_name=game-30000-150
tree=$work/$tree_name
[ -d "$tree" ] || python3 "$here/make-game-tree.py" "$tree" --files 30000 --megabytes 150
archive=$work/engine-game.dat
zipfile=$work/engine-game.zip
dest=$work/extracted
if [ ! -f "$archive" ]; then
    "$cli" create "$archive" && "$cli" add "$archive" --from "$tree" 2>>"$work/stderr.log" || fail "building $archive"
fi
[ -f "$zipfile" ] || (cd "$work" && zip -1 -r -q "$zipfile" "$tree_name") || fail zip
rm -rf "$dest" && "$cli" extract "$archive" "$dest" && diff -r -q "$tree" "$dest" >/dev/null ||
    fail "the extracted tree differs from the source tree"
ours="$cli extract $archive $dest"
theirs="cp -r $tree $dest/tree"
compare "extract, 30,000 files, vs cp -r" 0.85 'rm -rf "$dest" && mkdir "$dest"' "$ours" "$theirs"
theirs="unzip -q -o $zipfile -d $dest"
compare "extract, 30,000 files, vs unzip" 0.45 'rm -rf "$dest" && mkdir "$dest"' "$ours" "$theirs"

# --- Import of the same tree into a new archive, against zip -1 -r.
new_archive=$work/engine-new.dat
new_zip=$work/engine-new.zip
rm -f "$new_archive" && "$cli" create "$new_archive" && "$cli" add "$new_archive" --from "$tree" &&
    rm -rf "$dest" && "$cli" extract "$new_archive" "$dest" && diff -r -q "$tree" "$dest" >/dev/null ||
    fail "the imported tree does not extract to the source tree"
ours="$cli create $new_archive && $cli add $new_archive --from $tree"
theirs="cd $work && zip -1 -r -q $new_zip $tree_name"
compare "add, 30,000 files, vs zip -1 -r" 0.35 'rm -f "$new_archive" "$new_zip"' "$ours" "$theirs"
rm -f "$new_archive" "$new_zip"

# --- Extraction of a Fallout 1 archive of the same kind of files.
tree1=$work/game-20000-100
[ -d "$tree1" ] || python3 "$here/make-game-tree.py" "$tree1" --files 20000 --megabytes 100
archive1=$work/engine-game1.dat
zip1=$work/engine-game1.zip
[ -f "$archive1" ] || "$build/bench/dat1/make-dat1" "$tree1" "$archive1" >/dev/null || fail make-dat1
[ -f "$zip1" ] || (cd "$work" && zip -1 -r -q "$zip1" "$(basename "$tree1")") || fail zip
ours="$cli extract $archive1 $dest"
theirs="unzip -q -o $zip1 -d $dest"
compare "extract, Fallout 1, 20,000 files, vs unzip" 1.0 'rm -rf "$dest" && mkdir "$dest"' "$ours" "$theirs"

# --- Listing 200,000 entries.
flat=$work/flat-200000.dat
[ -f "$flat" ] || python3 "$here/make-archive.py" "$flat" --layout flat --count 200000 --zip "$work/flat-200000.zip"
ours="$cli list $flat"
theirs="unzip -l $work/flat-200000.zip"
compare "list, 200,000 entries, vs unzip -l" 0.2 ':' "$ours" "$theirs"

# --- Compaction of about 165 MB of which half is unused, against copying and syncing it.
sparse=$work/sparse.dat
copy=$work/sparse-copy.dat
if [ ! -f "$sparse.original" ]; then
    # The tree twice makes an archive of about 165 MB; every second entry goes.
    cp "$archive" "$sparse.original"
    "$cli" add "$sparse.original" --to copy --from "$tree" 2>>"$work/stderr.log" || fail "building $sparse.original"
    "$cli" list "$sparse.original" | awk -F'\t' 'NR % 2 == 0 { print $1 }' >"$work/every-second.txt"
    xargs -s 2000000 -d '\n' -a "$work/every-second.txt" "$cli" delete "$sparse.original" || fail "deleting half the entries"
fi
ours="$cli compact $sparse && sync"
theirs="cp $sparse $copy && sync"
compare "compact, half unused, vs cp + sync" 1.5 'cp "$sparse.original" "$sparse"; rm -f "$copy"; sync' "$ours" "$theirs"

# --- Scale: each doubling of the count may cost at most 2.2 times.
scale_row() {
    local label=$1 small=$2 large=$3 time_small time_large
    time_small=$(median_of "$small")
    time_large=$(median_of "$large")
    record "$label" "$time_large" "$time_small" 2.2
}
declare -A scale_times
counts="40000 80000 160000"
for n in $counts; do
    folders=$work/folders-$n.dat
    [ -f "$folders" ] || python3 "$here/make-archive.py" "$folders" --layout folders --count "$n"
    items=$work/items-$n.txt
    [ -f "$items" ] || "$cli" list "$folders" | awk -F'\t' -v limit=$((n / 4)) 'NR <= limit { print $1 }' >"$items"
done
# Rounds go over every count in turn, so that a machine slowing down (or
# speeding up) during the run weighs on each count alike.
for ((round = 1; round <= rounds; round++)); do
    for n in $counts; do
        folders=$work/folders-$n.dat
        rm -rf "$dest"
        read -r wall _ _ <<<"$(time_run "$cli" extract "$folders" "$dest")"
        scale_times[folders.$n]+="$wall "
        rm -rf "$dest"
        read -r wall _ _ <<<"$(time_run xargs -s 2000000 -d '\n' -a "$work/items-$n.txt" "$cli" extract "$folders" "$dest")"
        scale_times[items.$n]+="$wall "
    done
done
scale_row "extract, 80,000 in as many folders / 40,000" "${scale_times[folders.40000]}" "${scale_times[folders.80000]}"
scale_row "extract, 160,000 in as many folders / 80,000" "${scale_times[folders.80000]}" "${scale_times[folders.160000]}"
scale_row "extract, 20,000 ITEMs / 10,000" "${scale_times[items.40000]}" "${scale_times[items.80000]}"
scale_row "extract, 40,000 ITEMs / 20,000" "${scale_times[items.80000]}" "${scale_times[items.160000]}"

# --- Memory of extracting one 1 GB entry.
bomb=$work/bomb-1024.dat
[ -f "$bomb" ] || python3 "$here/make-archive.py" "$bomb" --bomb 1024
rm -rf "$dest"
read -r _ _ rss <<<"$(time_run "$cli" extract --force "$bomb" "$dest")"
[ "$(stat -c %s "$dest/BOMB.BIN")" = $((1024 << 20)) ] || fail "the 1 GB entry did not come out whole"
rm -rf "$dest"

# --- Memory of importing one 1 GB file: text that deflates, and random bytes
# that are stored after the attempt.
declare -A import_rss
for kind in text random; do
    big=$work/big-$kind-1024.bin
    if [ ! -f "$big" ]; then
        if [ "$kind" = text ]; then
            # yes dies of SIGPIPE when head has enough, which pipefail would count as a failure.
            (set +o pipefail && yes "Fallout 2 critter and script data, line after line of it" | head -c $((1024 << 20)) >"$big")
        else
            head -c $((1024 << 20)) /dev/urandom >"$big"
        fi
    fi
    rm -f "$new_archive"
    "$cli" create "$new_archive" || fail "creating $new_archive"
    read -r _ _ import_rss[$kind] <<<"$(time_run "$cli" add "$new_archive" "$big")"
    rm -f "$new_archive"
done

echo
printf '%-34s %9s %9s %6s %8s %5s\n' "comparison (median seconds)" ours theirs ratio goal ""
printf '%s\n' "${results[@]}"
memory_row() {
    printf '%-34s %9.1f MB %15s %5s\n' "$1" "$2" "<= 150 MB" "$(awk -v r="$2" 'BEGIN { print (r <= 150) ? "PASS" : "MISS" }')"
}
memory_row "peak memory, extracting 1 GB" "$rss"
memory_row "peak memory, importing 1 GB text" "${import_rss[text]}"
memory_row "peak memory, importing 1 GB random" "${import_rss[random]}"
echo "(scale rows: ours = the larger count, theirs = the smaller)"
