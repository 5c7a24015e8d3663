#!/bin/bash
# The whole game as one process, as a player's device runs it: the headless driver (JVM, native
# library, GL through llvmpipe with LP_NUM_THREADS=0, so the software renderer draws on the
# engine thread) on a generated long story in the flashback screen, one paragraph a tap (a touch
# on its button, as a finger gives it, so no driver lookup is timed).
#
# It prints:
#   start        milliseconds from starting ./drive until the first paragraph is on screen
#   rss-start    resident memory (VmRSS) of the process then
#   idle-frame   CPU of the whole process per 1/60 s frame on a still page, at 10 and at N
#                paragraphs shown
#   touch        CPU per touch on no control (the dispatch alone), median over TAPS touches
#   tap          CPU per tap (the touch's dispatch and the story step it starts, not the frame
#                drawn after it), median over TAPS taps, at 10 and at N paragraphs
#   growth       resident memory added per paragraph between 1,000 and N paragraphs
# CPU is the sum of every thread's run time (/proc/PID/task/*/schedstat), so the JVM's
# compiler and collector threads count too. Each timed command is followed by a "hostsave"
# (one JNI call and one line back) so its end is known; the cost of that round trip alone is
# measured the same way and taken off.
#
#   bench/whole_process.sh [N [TAPS]]   N paragraphs (default 10000), TAPS taps (default 50)
# BUILD_DIR names the build folder, as for ./drive.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DRIVE=$ROOT/drive
N=${1:-10000}
TAPS=${2:-50}
IDLE_FRAMES=60000
[[ "$N" =~ ^[0-9]+$ && "$N" -ge 1000 && "$TAPS" =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: bench/whole_process.sh [N (1000 or more) [TAPS]]" >&2
    exit 2
}

# In memory where the machine has a tmpfs, so the save's flushes to disk (a cost of the device,
# not of the step, and one that swings with whatever else writes to the disk) stay out of the
# figures.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
story=$(mktemp -d "$scratch/whole-process-XXXXXX")
trap 'rm -rf "$story"' EXIT
# Paragraphs of 40 characters, numbered so that no two lay out alike. File 0 warms the process
# up (the JVM compiles the save's code, the atlas holds the glyphs) with WARM_UP paragraphs, so
# that taps at 10 paragraphs and at N meet the same warm process; file 1, in a fresh pane, is the
# long story measured.
WARM_UP=1000
write_story() {
    local count=$1 mark=$2
    echo "modechange 4"
    for (( i = 1; i <= count; ++i )); do
        echo "${mark}${i}段。あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。"
        echo "pause"
    done
}
{ write_story "$WARM_UP" "前"; echo "filechange 1"; } >"$story/scenario0.txt"
write_story $(( N + 2 * TAPS + 20 )) "第" >"$story/scenario1.txt"

. "$ROOT/bench/measure.sh"
now_ns() { date +%s%N; }

start_ns=$(now_ns)
mkdir -p "$story/save"
coproc DRIVER { LP_NUM_THREADS=0 exec "$DRIVE" --assets "$story" --save-dir "$story/save" --clock 1000000 2>/dev/null; }
# ./drive runs the JVM as its child.
java_pid=""
for (( i = 0; i < 200 && ${#java_pid} == 0; ++i )); do
    java_pid=$(pgrep -P "$DRIVER_PID" java || true)
    [ -n "$java_pid" ] || sleep 0.01
done
[ -n "$java_pid" ] || { echo "whole_process: the driver's JVM did not start" >&2; exit 1; }

send() { printf '%s\n' "$@" >&"${DRIVER[1]}"; }
answer() { IFS= read -r line <&"${DRIVER[0]}" || { echo "whole_process: the driver ended early" >&2; exit 1; }; }
# Nanoseconds of CPU the process's threads have run.
cpu_ns() { process_cpu_ns "$java_pid"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$java_pid"/status; }
# Runs the commands and waits until they are done.
settle() {
    send "$@" hostsave
    answer
}
# The CPU of the given commands followed by the hostsave round trip, in nanoseconds.
timed() {
    local before after
    before=$(cpu_ns)
    send "$@" hostsave
    answer
    after=$(cpu_ns)
    echo $(( after - before ))
}
# Taps until `target` paragraphs are shown, `shown` being the count now; a frame after each.
shown=0
tap_to() {
    local target=$1 batch
    while (( shown < target )); do
        batch=$(( target - shown > 500 ? 500 : target - shown ))
        for (( i = 0; i < batch; ++i )); do printf 'touch 320 50\nframes 1\n'; done >&"${DRIVER[1]}"
        shown=$(( shown + batch ))
        settle
    done
}

# Start: frames until a dump lists a paragraph in the pane, then one frame more that draws it.
while true; do
    send "frames 1" dump
    answer
    [[ "$line" == *'"pane":[{'* ]] && break
done
send "frames 1" dump
answer
start_ms=$(( ($(now_ns) - start_ns) / 1000000 ))
rss_start=$(rss_kb)
shown=1

round_trip() {
    local costs=()
    for (( i = 0; i < TAPS; ++i )); do costs+=("$(timed)"); done
    printf '%s\n' "${costs[@]}" | median
}
# CPU per still frame, in microseconds, after a second for what the last tap started.
idle_frame() {
    settle "wait 1"
    local trip cost
    trip=$(round_trip)
    cost=$(timed "frames $IDLE_FRAMES")
    awk -v c="$cost" -v t="$trip" -v f="$IDLE_FRAMES" 'BEGIN { printf "%.3f", (c - t) / f / 1000 }'
}
# CPU per tap, in microseconds: the median of TAPS taps, each followed by untimed frames.
tap_cost() {
    local trip costs=()
    trip=$(round_trip)
    for (( n = 0; n < TAPS; ++n )); do
        costs+=("$(timed "touch 320 50")")
        settle "frames 2"
        shown=$(( shown + 1 ))
    done
    printf '%s\n' "${costs[@]}" | median | awk -v t="$trip" '{ printf "%.1f", ($1 - t) / 1000 }'
}

# The warm-up, then the long story's first paragraph.
tap_to "$WARM_UP"
for (( tries = 0; ; ++tries )); do
    (( tries < 100 )) || { echo "whole_process: the long story did not start after the warm-up" >&2; exit 1; }
    send "touch 320 50" "wait 1" dump
    answer
    [[ "$line" == *'"fileNo":1,'* ]] && break
done
shown=1
# CPU per touch on no control (the top right corner, outside the pane), in microseconds: the
# dispatch alone, every listener asked and none taking it.
miss_cost() {
    local trip costs=()
    trip=$(round_trip)
    for (( n = 0; n < TAPS; ++n )); do costs+=("$(timed "touch 630 950")"); done
    printf '%s\n' "${costs[@]}" | median | awk -v t="$trip" '{ printf "%.1f", ($1 - t) / 1000 }'
}

tap_to 10
idle_small=$(idle_frame)
touch_small=$(miss_cost)
tap_small=$(tap_cost)
tap_to 1000
settle "wait 1"
rss_1000=$(rss_kb)
shown_1000=$shown
tap_to "$N"
settle "wait 1"
rss_n=$(rss_kb)
idle_large=$(idle_frame)
touch_large=$(miss_cost)
tap_large=$(tap_cost)
send quit
wait "$DRIVER_PID" || true

echo "whole process, driver on a generated story, LP_NUM_THREADS=0, 640 x 960"
echo "start to first paragraph on screen: $start_ms ms"
echo "resident memory after start: $(( rss_start / 1024 )) MB"
echo "CPU per still frame: ${idle_small} us at 10 paragraphs, ${idle_large} us at $N"
echo "CPU per touch on no control (dispatch alone): ${touch_small} us at 10 paragraphs, ${touch_large} us at $N" \
    "(x$(awk -v a="$touch_large" -v b="$touch_small" 'BEGIN { printf "%.2f", a / b }'))"
echo "CPU per tap: ${tap_small} us at 10 paragraphs, ${tap_large} us at $N" \
    "(x$(awk -v a="$tap_large" -v b="$tap_small" 'BEGIN { printf "%.2f", a / b }'))"
echo "resident memory growth: $(awk -v a="$rss_n" -v b="$rss_1000" -v n="$N" -v m="$shown_1000" \
    'BEGIN { printf "%.2f", (a - b) / (n - m) }') KB per paragraph ($shown_1000 to $N paragraphs;" \
    "$(( rss_n / 1024 )) MB at $N)"
