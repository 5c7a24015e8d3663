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
# Two drivers run side by side, one kept near 10 paragraphs and one taken to N, and their taps
# and touches are timed in turns, so that whatever else the machine runs meanwhile weighs on
# both figures alike and their ratio holds.
# A still frame counts every thread of the process (run time from /proc/PID/task/*/schedstat);
# each timed batch of frames is followed by a "hostsave" (one JNI call and one line back) so its
# end is known, and the cost of that round trip alone is measured the same way and taken off.
# A touch or a tap counts the engine thread, which runs the dispatch, the step and the host's
# save through JNI, as the driver's "cputime" reads it just before and just after the command;
# the cost of two "cputime" in a row is taken off. The other threads (SDL's audio mixer playing
# the screen's music, the JVM's compiler and its periodic tasks) run by the clock, whatever the
# taps do, so their share of a timed command would be its wall time times their rate, which
# swings with the machine's scheduling: they are reported on their own, per second.
#
#   bench/whole_process.sh [N [TAPS]]   N paragraphs (default 10000), TAPS taps (default 200)
# BUILD_DIR names the build folder, as for ./drive.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DRIVE=$ROOT/drive
N=${1:-10000}
TAPS=${2:-200}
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
work=$(mktemp -d "$scratch/whole-process-XXXXXX")
driver_pids=()
cleanup() {
    for pid in "${driver_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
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
mkdir -p "$work/story"
{ write_story "$WARM_UP" "前"; echo "filechange 1"; } >"$work/story/scenario0.txt"
write_story $(( N + 3 * TAPS + 20 )) "第" >"$work/story/scenario1.txt"

. "$ROOT/bench/measure.sh"
now_ns() { date +%s%N; }

# Both drivers on one processor, the last this script may use, so that what their taps cost does
# not depend on which processor each was put on (and on what runs on its sibling thread).
PIN=()
if command -v taskset >/dev/null; then
    cpus=$(taskset -pc $$ | sed 's/.*: //')
    last=${cpus##*[,-]}
    [[ "$last" =~ ^[0-9]+$ ]] && PIN=(taskset -c "$last")
fi
# A driver by name: its commands go in through a pipe on descriptor IN[name], its answers come
# back on OUT[name], its JVM is JAVA[name]; each has a save folder of its own.
declare -A IN OUT JAVA SHOWN
start_driver() {
    local name=$1 pid java_pid="" i
    mkdir -p "$work/$name/save"
    mkfifo "$work/$name/in" "$work/$name/out"
    LP_NUM_THREADS=0 "${PIN[@]}" "$DRIVE" --assets "$work/story" --save-dir "$work/$name/save" --clock 1000000 \
        <"$work/$name/in" >"$work/$name/out" 2>/dev/null &
    pid=$!
    driver_pids+=("$pid")
    exec {IN[$name]}>"$work/$name/in" {OUT[$name]}<"$work/$name/out"
    # ./drive runs the JVM as its child.
    java_pid=$(driver_jvm "$pid")
    [ -n "$java_pid" ] || { echo "whole_process: the $name driver's JVM did not start" >&2; exit 1; }
    JAVA[$name]=$java_pid
    SHOWN[$name]=0
}
send() { local name=$1; shift; printf '%s\n' "$@" >&"${IN[$name]}"; }
answer() {
    IFS= read -r line <&"${OUT[$1]}" || { echo "whole_process: the $1 driver ended early" >&2; exit 1; }
}
cpu_ns() { process_cpu_ns "${JAVA[$1]}"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"${JAVA[$1]}"/status; }
# Runs the commands and waits until they are done.
settle() {
    local name=$1; shift
    send "$name" "$@" hostsave
    answer "$name"
}
# The CPU of the whole process for the given commands followed by the hostsave round trip, in
# nanoseconds.
timed() {
    local name=$1 before after
    shift
    before=$(cpu_ns "$name")
    send "$name" "$@" hostsave
    answer "$name"
    after=$(cpu_ns "$name")
    echo $(( after - before ))
}
# The engine thread's CPU for the given commands, in nanoseconds, with the cost of reading them
# and of one "cputime".
engine_timed() {
    local name=$1 before
    shift
    send "$name" cputime "$@" cputime
    answer "$name"
    before=$line
    answer "$name"
    echo $(( line - before ))
}
# Taps until `target` paragraphs are shown; a frame after each.
tap_to() {
    local name=$1 target=$2 batch i
    while (( SHOWN[$name] < target )); do
        batch=$(( target - SHOWN[$name] > 500 ? 500 : target - SHOWN[$name] ))
        for (( i = 0; i < batch; ++i )); do printf 'touch 320 50\nframes 1\n'; done >&"${IN[$name]}"
        SHOWN[$name]=$(( SHOWN[$name] + batch ))
        settle "$name"
    done
}
# Frames until a dump lists a paragraph in the pane, then one frame more that draws it.
wait_first_paragraph() {
    while true; do
        send "$1" "frames 1" dump
        answer "$1"
        [[ "$line" == *'"pane":[{'* ]] && break
    done
    send "$1" "frames 1" dump
    answer "$1"
}
# The warm-up, then the long story's first paragraph.
warm_up() {
    local name=$1 tries
    tap_to "$name" "$WARM_UP"
    for (( tries = 0; ; ++tries )); do
        (( tries < 100 )) || { echo "whole_process: the long story did not start after the warm-up" >&2; exit 1; }
        send "$name" "touch 320 50" "wait 1" dump
        answer "$name"
        [[ "$line" == *'"fileNo":1,'* ]] && break
    done
    SHOWN[$name]=1
}
# CPU per still frame, in microseconds, after a second for what the last tap started.
idle_frame() {
    local name=$1 trips=() cost i
    settle "$name" "wait 1"
    for (( i = 0; i < TAPS; ++i )); do trips+=("$(timed "$name")"); done
    cost=$(timed "$name" "frames $IDLE_FRAMES")
    printf '%s\n' "${trips[@]}" | median |
        awk -v c="$cost" -v f="$IDLE_FRAMES" '{ printf "%.3f", (c - $1) / f / 1000 }'
}
# The median, in microseconds, of a list of nanoseconds less a round trip.
median_less() { median | awk -v t="$1" '{ printf "%.1f", ($1 - t) / 1000 }'; }

# One untimed start, pinned as the measured ones are, so that the start finds the files in the
# page cache and the GL programs stored for this set-up of the driver (llvmpipe refuses programs
# made under another number of processors, which taskset changes).
mkdir -p "$work/untimed"
printf 'frames 3\nquit\n' | LP_NUM_THREADS=0 "${PIN[@]}" "$DRIVE" --assets "$work/story" --save-dir "$work/untimed" \
    >/dev/null 2>&1 || true

start_ns=$(now_ns)
start_driver large
wait_first_paragraph large
start_ms=$(( ($(now_ns) - start_ns) / 1000000 ))
rss_start=$(rss_kb large)
start_driver small
wait_first_paragraph small

warm_up small
warm_up large
tap_to small 10
tap_to large 1000
settle large "wait 1"
rss_1000=$(rss_kb large)
shown_1000=${SHOWN[large]}
tap_to large "$N"
settle large "wait 1"
rss_n=$(rss_kb large)
idle_small=$(idle_frame small)
idle_large=$(idle_frame large)

# In turns: round trips, touches on no control (the top right corner, outside the pane: the
# dispatch alone, every listener asked and none taking it; each batch less the round trip just
# before it), then taps, each followed by untimed frames.
run_start_ns=$(now_ns)
engine_cpu() {
    send large cputime
    answer large
    echo "$line"
}
others_start=$(( $(cpu_ns large) - $(engine_cpu) ))
# Touches go in batches: one costs about as much as a read of the engine thread's clock, so one at
# a time the figure would be mostly that read's own scatter.
TOUCH_BATCH=50
touches=()
for (( i = 0; i < TOUCH_BATCH; ++i )); do touches+=("touch 630 950"); done
declare -A trip_costs touch_costs tap_costs
for name in small large; do trip_costs[$name]=""; touch_costs[$name]=""; tap_costs[$name]=""; done
for (( n = 0; n < TAPS; ++n )); do
    for name in small large; do
        trip_last=$(engine_timed "$name")
        trip_costs[$name]+="$trip_last"$'\n'
        touch_costs[$name]+="$(( ($(engine_timed "$name" "${touches[@]}") - trip_last) / TOUCH_BATCH ))"$'\n'
    done
done
for (( n = 0; n < TAPS; ++n )); do
    for name in small large; do
        tap_costs[$name]+="$(engine_timed "$name" "touch 320 50")"$'\n'
        settle "$name" "frames 2"
    done
done
declare -A trip touch tap
for name in small large; do
    trip[$name]=$(printf '%s' "${trip_costs[$name]}" | median)
    touch[$name]=$(printf '%s' "${touch_costs[$name]}" | median_less 0)
    tap[$name]=$(printf '%s' "${tap_costs[$name]}" | median_less "${trip[$name]}")
done
others_ns=$(( $(cpu_ns large) - $(engine_cpu) - others_start ))
run_ns=$(( $(now_ns) - run_start_ns ))
for name in small large; do send "$name" quit; done
wait || true

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "whole process, driver on a generated story, LP_NUM_THREADS=0, 640 x 960"
echo "start to first paragraph on screen: $start_ms ms"
echo "resident memory after start: $(awk -v k="$rss_start" 'BEGIN { printf "%.1f", k / 1024 }') MB ($rss_start kB)"
echo "CPU per still frame: ${idle_small} us at 10 paragraphs, ${idle_large} us at $N"
echo "CPU per touch on no control (dispatch alone): ${touch[small]} us at 10 paragraphs," \
    "${touch[large]} us at $N (x$(ratio "${touch[large]}" "${touch[small]}"))"
echo "CPU per tap: ${tap[small]} us at 10 paragraphs, ${tap[large]} us at $N" \
    "(x$(ratio "${tap[large]}" "${tap[small]}"))"
echo "other threads while tapping (audio mixer, JVM compiler and timers; not in the figures above):" \
    "$(awk -v c="$others_ns" -v w="$run_ns" 'BEGIN { printf "%.1f", c / w * 1000 }') ms of CPU per second"
echo "resident memory growth: $(awk -v a="$rss_n" -v b="$rss_1000" -v n="$N" -v m="$shown_1000" \
    'BEGIN { printf "%.2f", (a - b) / (n - m) }') KB per paragraph ($shown_1000 to $N paragraphs;" \
    "$(( rss_n / 1024 )) MB at $N)"
