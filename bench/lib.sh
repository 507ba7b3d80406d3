# Shared by the benchmark scripts: timing one run, medians and ratios.
# Source it; it expects $work and a `fail` function.

# Prints the wall-clock seconds of one run of the command, the CPU seconds
# (user + system) of what it started and its peak resident memory in MB.
# Dirty pages of the previous run are flushed first so that their write-back
# is not charged to this one.
time_run() {
    sync
    /usr/bin/time -o "$work/time.txt" -f "%e %U %S %M" "$@" >/dev/null 2>>"$work/stderr.log" || fail "$*"
    awk '{ printf "%.4f %.4f %.1f\n", $1, $2 + $3, $4 / 1024 }' "$work/time.txt"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "PASS" : "MISS" }'; }
