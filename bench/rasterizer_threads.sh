#!/bin/bash
# What llvmpipe's rasterizer threads (LP_NUM_THREADS) buy and cost the whole game: for each
# count, the driver on one story (the flashback screen, a paragraph a tap, 1,000 paragraphs in)
# measures, per tap and the frame drawn after it, the CPU of every thread of the process and the
# wall time until the frame is finished (a "cputime" answered after it marks the end), then the CPU per frame of the fade and scroll that follow,
# and the resident memory at the end. Counts run in turns, ROUNDS times, on the same processors.
#   bench/rasterizer_threads.sh [COUNTS [TAPS [ROUNDS]]]   defaults "0 1 2 4", 40 and 3
# BENCH_CPUS names the processors (default: the last four this shell may use); BUILD_DIR as
# for ./drive.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
COUNTS=${1:-0 1 2 4}
TAPS=${2:-40}
ROUNDS=${3:-3}
. "$ROOT/bench/measure.sh"
if [ -z "${BENCH_CPUS:-}" ]; then
    BENCH_CPUS=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ if (NF == 2) for (i = $1; i <= $2; ++i) print i; else print $1 }' | tail -n 4 | paste -sd,)
fi
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/rasterizer-threads-XXXXXX")
trap 'rm -rf "$work"' EXIT
WARM=1000
{
    echo "modechange 4"
    echo "endbgm"
    for (( i = 1; i <= WARM + TAPS + 10; ++i )); do
        echo "第${i}段。あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。"
        echo "pause"
    done
} | sed '/^第/y/0123456789/０１２３４５６７８９/' >"$work/scenario0.txt"
now_ns() { date +%s%N; }

# One driver with LP_NUM_THREADS=$1; prints "cpu wall fade rss" (ms, ms, ms, kB) medians.
measure() {
    local threads=$1 pid java_pid="" i line
    rm -f "$work/in" "$work/out"
    mkfifo "$work/in" "$work/out"
    LP_NUM_THREADS=$threads taskset -c "$BENCH_CPUS" "$ROOT/drive" --assets "$work" --clock 1000000 \
        <"$work/in" >"$work/out" 2>/dev/null &
    pid=$!
    exec {to}>"$work/in" {from}<"$work/out"
    java_pid=$(driver_jvm "$pid")
    printf 'wait 2\n' >&$to
    for (( i = 0; i < WARM; ++i )); do printf 'touch 320 50\nframes 1\n'; done >&$to
    printf 'wait 1\n' >&$to
    local timed
    timed=$(time_taps "$to" "$from" "$java_pid" "$TAPS")
    local rss
    rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$java_pid"/status)
    printf 'quit\n' >&$to
    exec {to}>&- {from}<&-
    wait "$pid" 2>/dev/null || true
    echo "$timed $rss"
}

declare -A results
for (( r = 0; r < ROUNDS; ++r )); do
    for threads in $COUNTS; do results[$threads]+="$(measure "$threads")"$'\n'; done
done
echo "processors $BENCH_CPUS; $TAPS taps after $WARM paragraphs, $ROUNDS rounds (median of the rounds' medians [lowest-highest])"
printf '%-16s %22s %22s %22s %16s\n' "LP_NUM_THREADS" "tap+frame CPU ms" "tap+frame wall ms" "fade frame CPU ms" "resident MB"
for threads in $COUNTS; do
    summary() {
        printf '%s' "${results[$threads]}" | awk -v c="$1" -v s="$2" '{ print $c / s }' | sort -n |
            awk '{ v[NR] = $1 } END { printf "%.2f [%.2f-%.2f]", v[int((NR + 1) / 2)], v[1], v[NR] }'
    }
    printf '%-16s %22s %22s %22s %16s\n' "$threads" "$(summary 1 1e6)" "$(summary 2 1e6)" "$(summary 3 1e6)" \
        "$(summary 4 1024)"
done
