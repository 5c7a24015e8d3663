#!/bin/bash
# What a tap costs in a window: the driver in a real window (./drive --window, SDL's x11 driver on
# an Xvfb display of its own), its changed frames drawn whole (STORY_DRAW_WHOLE_FRAMES=1, as every
# window drew before the screen buffer) beside drawn in part in the screen buffer and copied to
# the window, and for reference the offscreen surface, which keeps its own picture. For each: per
# tap and the frame drawn after it, the CPU of every thread of the process and the wall time until
# the frame is shown (a "cputime" answered after it marks the end), then the CPU per frame of the
# fade and scroll that follow. One story (the flashback screen, a paragraph a tap): WARM
# paragraphs warm the process up, then a fresh pane is measured at 10 paragraphs. The modes run in
# turns, ROUNDS times, on the same processors; llvmpipe draws on the engine thread
# (LP_NUM_THREADS=0, as ./drive sets it). bench/screen_copy times the copy itself.
#   bench/window_frames.sh [TAPS [ROUNDS]]   defaults 40 and 3
# BENCH_CPUS names the processors (default: the last three this shell may use); BUILD_DIR as for
# ./drive.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TAPS=${1:-40}
ROUNDS=${2:-3}
[[ "$TAPS" =~ ^[1-9][0-9]*$ && "$ROUNDS" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/window_frames.sh [TAPS [ROUNDS]]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "window_frames: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }
. "$ROOT/bench/measure.sh"
if [ -z "${BENCH_CPUS:-}" ]; then
    BENCH_CPUS=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ if (NF == 2) for (i = $1; i <= $2; ++i) print i; else print $1 }' | tail -n 3 | paste -sd,)
fi
WARM=${WARM:-1000}
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/window-frames-XXXXXX")
xvfb=""
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
PARAGRAPH="あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。"
wide() { sed '/^第/y/0123456789/０１２３４５６７８９/'; }
{
    echo "modechange 4"
    echo "endbgm"
    for (( i = 1; i <= WARM; ++i )); do echo "前${i}段。${PARAGRAPH}"; echo "pause"; done
    echo "filechange 1"
} | wide >"$work/scenario0.txt"
{
    echo "modechange 4"
    echo "endbgm"
    for (( i = 1; i <= TAPS + 20; ++i )); do echo "第${i}段。${PARAGRAPH}"; echo "pause"; done
} | wide >"$work/scenario1.txt"
now_ns() { date +%s%N; }

# A display with room for the 640 x 960 window, no window manager.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for (( i = 0; i < 500; ++i )); do [ -s "$work/display" ] && break; sleep 0.01; done
[ -s "$work/display" ] || { echo "window_frames: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

MODES=(window-whole window-in-part offscreen-in-part)
# One driver in the mode; prints "cpu wall fade" (ns) medians.
measure() {
    local mode=$1 pid java_pid="" i line
    local args=(--assets "$work" --clock 1000000) whole=0
    case "$mode" in
        window-whole) args+=(--window); whole=1 ;;
        window-in-part) args+=(--window) ;;
    esac
    rm -f "$work/in" "$work/out"
    mkfifo "$work/in" "$work/out"
    STORY_DRAW_WHOLE_FRAMES=$whole taskset -c "$BENCH_CPUS" "$ROOT/drive" "${args[@]}" \
        <"$work/in" >"$work/out" 2>"$work/$mode.log" &
    pid=$!
    exec {to}>"$work/in" {from}<"$work/out"
    java_pid=$(driver_jvm "$pid")
    [ -n "$java_pid" ] || { echo "window_frames: the $mode driver's JVM did not start" >&2; exit 1; }
    printf 'wait 2\n' >&$to
    for (( i = 0; i < WARM; ++i )); do printf 'touch 320 50\nframes 1\n'; done >&$to
    # On into file 1, then 10 paragraphs there.
    for (( i = 0; ; ++i )); do
        (( i < 100 )) || { echo "window_frames: file 1 did not start after the warm-up" >&2; exit 1; }
        printf 'touch 320 50\nwait 1\ndump\n' >&$to
        IFS= read -r line <&$from
        [[ "$line" == *'"fileNo":1,'* ]] && break
    done
    for (( i = 1; i < 10; ++i )); do printf 'touch 320 50\nwait 1\n' >&$to; done
    printf 'wait 1\n' >&$to
    local timed
    timed=$(time_taps "$to" "$from" "$java_pid" "$TAPS")
    printf 'quit\n' >&$to
    exec {to}>&- {from}<&-
    wait "$pid" 2>/dev/null || true
    grep -q "changed frames are drawn $([ "$mode" = window-whole ] && echo whole || echo "in part")" "$work/$mode.log" ||
        { echo "window_frames: the $mode driver did not draw as asked:" >&2; grep "run loop" "$work/$mode.log" >&2; exit 1; }
    echo "$timed"
}

declare -A results
for (( r = 0; r < ROUNDS; ++r )); do
    for mode in "${MODES[@]}"; do results[$mode]+="$(measure "$mode")"$'\n'; done
done
echo "processors $BENCH_CPUS; $TAPS taps at 10 paragraphs after $WARM, $ROUNDS rounds (median of the rounds' medians [lowest-highest])"
printf '%-20s %22s %22s %22s\n' "frames" "tap+frame CPU ms" "tap+frame wall ms" "fade frame CPU ms"
for mode in "${MODES[@]}"; do
    summary() {
        printf '%s' "${results[$mode]}" | awk -v c="$1" '{ print $c / 1e6 }' | sort -n |
            awk '{ v[NR] = $1 } END { printf "%.2f [%.2f-%.2f]", v[int((NR + 1) / 2)], v[1], v[NR] }'
    }
    printf '%-20s %22s %22s %22s\n' "$mode" "$(summary 1)" "$(summary 2)" "$(summary 3)"
done
