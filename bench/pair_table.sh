#!/bin/bash
# What a tap costs, ours beside ONScripter (Debian's `onscripter`), in one run on the same pinned
# processors: one 40-character paragraph a tap in the same font, whole processes. Prints one row
# per measure with both figures and their ratio:
#   still page        CPU per 1/60 s while the page waits for a tap (bench/pair_onscripter.sh)
#   tap wall          wall time from a tap until its first frame is drawn, at N paragraphs
#   tap + frame CPU   CPU of the whole process for a tap and the frame drawn after it, at 10 and
#                     at N paragraphs
#   fade frame CPU    CPU per frame while the new paragraph fades in and the pane scrolls (ours:
#                     the 29 frames after the first; ONScripter: a 0.5 s cross-fade per page)
#   resident          VmRSS at 10, 1,000 and N paragraphs, and the growth per paragraph between
#                     1,000 and N
#   start             wall time from starting the program until it has shown the first paragraph
#                     and exited
# Ours runs in the headless driver (SDL's offscreen GL surface, llvmpipe with LP_NUM_THREADS as
# ./drive sets it unless given). ONScripter runs on an Xvfb display (SDL 1.2 reads no input on
# its dummy driver) and is tapped with xdotool; a tap's CPU is the process's CPU over a window
# after the click less its CPU over as long a window just before, and its wall time is when the CPU
# spent since the click reaches that figure (sampled about every millisecond), counted from the
# start of xdotool less what xdotool takes to start and reach the display.
#   bench/pair_table.sh [N [TAPS [RUNS]]]   N paragraphs (default 10000), TAPS timed taps at each
#                                           length (default 40), RUNS starts (default 10)
# BENCH_CPUS names the processors both are pinned to (default: the last three this shell may
# use); BUILD_DIR the build folder, as for ./drive; PAIR_TABLE_ONLY=start times the starts alone
# and prints only their row.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
N=${1:-10000}
TAPS=${2:-40}
RUNS=${3:-10}
[[ "$N" =~ ^[0-9]+$ && "$N" -ge 1000 && "$TAPS" =~ ^[1-9][0-9]*$ && "$RUNS" =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: bench/pair_table.sh [N (1000 or more) [TAPS [RUNS]]]" >&2
    exit 2
}
FONT=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
ONSCRIPTER=/usr/games/onscripter
BUILD=${BUILD_DIR:-build}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
export BUILD_DIR=$BUILD

missing=()
[ -x "$ONSCRIPTER" ] || missing+=(onscripter)
command -v xdotool >/dev/null || missing+=(xdotool)
command -v Xvfb >/dev/null || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
    echo "pair_table: installing ${missing[*]} from Debian" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y "${missing[@]}" >&2; else sudo apt-get install -y "${missing[@]}" >&2; fi
fi
[ -f "$FONT" ] || { echo "pair_table: the game's font $FONT is missing (fonts-ipafont-gothic)" >&2; exit 1; }

. "$ROOT/bench/measure.sh"
now_ns() { date +%s%N; }
imedian() { median | awk '{ printf "%.0f", $1 }'; }
# The last three processors this shell may use, unless named.
if [ -z "${BENCH_CPUS:-}" ]; then
    BENCH_CPUS=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ if (NF == 2) for (i = $1; i <= $2; ++i) print i; else print $1 }' | tail -n 3 | paste -sd,)
fi
PIN=(taskset -c "$BENCH_CPUS")
all_rows() { [ "${PAIR_TABLE_ONLY:-}" != start ]; }

scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/pair-table-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

PARAGRAPH="あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。"
TOTAL=$(( N + 2 * TAPS + 50 ))
# Numbers in full-width digits: ONScripter reads some half-width digits in a text line as the
# end of its page.
wide() { sed '/^第/y/0123456789/０１２３４５６７８９/'; }
# Ours: the flashback screen, no music (ONScripter plays none), a paragraph a tap, numbered so
# that no two lay out alike.
# File 0 warms the process up (the JVM compiles the step's and the save's code, the atlas holds
# the glyphs) with WARM_UP paragraphs; file 1, in a fresh pane, is the story measured.
WARM_UP=1000
mkdir -p "$work/ours" "$work/ours-start"
{
    echo "modechange 4"
    echo "endbgm"
    for (( i = 1; i <= WARM_UP; ++i )); do echo "前${i}段。${PARAGRAPH}"; echo "pause"; done
    echo "filechange 1"
} >"$work/ours/scenario0.txt"
{
    echo "modechange 4"
    echo "endbgm"
    for (( i = 1; i <= TOTAL; ++i )); do echo "第${i}段。${PARAGRAPH}"; echo "pause"; done
} | wide >"$work/ours/scenario1.txt"
printf 'modechange 4\nendbgm\n%s\npause\n' "$PARAGRAPH" >"$work/ours-start/scenario0.txt"
# ONScripter: text at once (speed 0), a page a paragraph; one story waits for clicks, one
# cross-fades every page in over 0.5 s, one shows the page and ends.
mkdir -p "$work/ons" "$work/ons-fade" "$work/ons-start"
for folder in ons ons-fade ons-start; do cp "$FONT" "$work/$folder/default.ttf"; done
{
    printf '*define\ngame\n*start\n!s0\n'
    for (( i = 1; i <= TOTAL; ++i )); do printf '第%s段。%s\\\n' "$i" "$PARAGRAPH"; done
    printf 'end\n'
} | wide | iconv -f UTF-8 -t SHIFT_JIS >"$work/ons/0.txt"
{
    printf '*define\ngame\n*start\n!s0\n'
    for (( i = 1; i <= TAPS + 10; ++i )); do printf 'print 10,500\n第%s段。%s\\\n' "$i" "$PARAGRAPH"; done
    printf 'end\n'
} | wide | iconv -f UTF-8 -t SHIFT_JIS >"$work/ons-fade/0.txt"
printf '*define\ngame\n*start\n!s0\n%s\n!d1\nend\n' "$PARAGRAPH" | iconv -f UTF-8 -t SHIFT_JIS >"$work/ons-start/0.txt"

# ---- ours, in the driver -------------------------------------------------------------------
declare -A IN OUT JAVA
start_driver() {
    local name=$1 assets=$2 pid java_pid="" i
    mkdir -p "$work/$name-save"
    mkfifo "$work/$name-in" "$work/$name-out"
    "${PIN[@]}" "$ROOT/drive" --assets "$assets" --save-dir "$work/$name-save" --clock 1000000 \
        <"$work/$name-in" >"$work/$name-out" 2>"$work/$name.log" &
    pid=$!
    pids+=("$pid")
    exec {IN[$name]}>"$work/$name-in" {OUT[$name]}<"$work/$name-out"
    java_pid=$(driver_jvm "$pid")
    [ -n "$java_pid" ] || { echo "pair_table: the driver's JVM did not start" >&2; exit 1; }
    JAVA[$name]=$java_pid
}
send() { local name=$1; shift; printf '%s\n' "$@" >&"${IN[$name]}"; }
answer() { IFS= read -r line <&"${OUT[$1]}" || { echo "pair_table: the $1 driver ended early" >&2; exit 1; }; }
settle() { local name=$1; shift; send "$name" "$@" hostsave; answer "$name"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }
# Whole-process CPU and wall time (ns) of the commands, the round trip of one hostsave included.
timed() {
    local name=$1 before after start
    shift
    before=$(process_cpu_ns "${JAVA[$name]}")
    start=$(now_ns)
    send "$name" "$@" hostsave
    answer "$name"
    wall_ns=$(( $(now_ns) - start ))
    after=$(process_cpu_ns "${JAVA[$name]}")
    cpu_ns=$(( after - before ))
}
shown=0
tap_to() {
    local target=$1 batch i
    while (( shown < target )); do
        batch=$(( target - shown > 500 ? 500 : target - shown ))
        for (( i = 0; i < batch; ++i )); do printf 'touch 320 50\nframes 1\n'; done >&"${IN[ours]}"
        shown=$(( shown + batch ))
        settle ours
    done
}
# TAPS taps, each: the tap and its first frame, then the 29 frames of its fade and scroll, then
# an untimed half second. Sets tap_cpu, tap_wall, fade_cpu (ms, medians) less the round trip.
measure_taps() {
    local trips=() trip_wall=() taps=() walls=() fades=() i trip wtrip
    settle ours "wait 1"
    for (( i = 0; i < TAPS; ++i )); do timed ours; trips+=("$cpu_ns"); trip_wall+=("$wall_ns"); done
    trip=$(printf "%s\n" "${trips[@]}" | imedian)
    wtrip=$(printf "%s\n" "${trip_wall[@]}" | imedian)
    for (( i = 0; i < TAPS; ++i )); do
        timed ours "touch 320 50" "frames 1"
        taps+=("$(( cpu_ns - trip ))")
        walls+=("$(( wall_ns - wtrip ))")
        timed ours "frames 29"
        fades+=("$(( (cpu_ns - trip) / 29 ))")
        settle ours "frames 30"
        shown=$(( shown + 1 ))
    done
    tap_cpu=$(printf '%s\n' "${taps[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
    tap_cpu_q=$(printf '%s\n' "${taps[@]}" | quartiles | awk -F- '{ printf "%.1f-%.1f", $1 / 1e6, $2 / 1e6 }')
    tap_wall=$(printf '%s\n' "${walls[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
    fade_cpu=$(printf '%s\n' "${fades[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
}

# An untimed start first, for the page cache and the stored GL programs of this set-up.
printf 'frames 3\nquit\n' | "${PIN[@]}" "$ROOT/drive" --assets "$work/ours-start" >/dev/null 2>&1 || true

if all_rows; then
start_driver ours "$work/ours"
# The first paragraph is on screen once a dump lists it in the pane.
while true; do
    send ours "frames 1" dump
    answer ours
    [[ "$line" == *'"pane":[{'* ]] && break
done
shown=1
tap_to "$WARM_UP"
for (( tries = 0; ; ++tries )); do
    (( tries < 100 )) || { echo "pair_table: the long story did not start after the warm-up" >&2; exit 1; }
    send ours "touch 320 50" "wait 1" dump
    answer ours
    [[ "$line" == *'"fileNo":1,'* ]] && break
done
shown=1
tap_to 10
settle ours "wait 1"
ours_rss10=$(rss_kb "${JAVA[ours]}")
measure_taps
ours_tap10=$tap_cpu ours_tap10_q=$tap_cpu_q ours_fade10=$fade_cpu
tap_to 1000
settle ours "wait 1"
ours_rss1000=$(rss_kb "${JAVA[ours]}")
shown1000=$shown
tap_to "$N"
settle ours "wait 1"
ours_rssN=$(rss_kb "${JAVA[ours]}")
measure_taps
ours_tapN=$tap_cpu ours_tapN_q=$tap_cpu_q ours_wallN=$tap_wall ours_fadeN=$fade_cpu
# Dragging back through the history: DRAGS touches, each moving its finger 750 points down over
# 15 frames, one after another, so the view runs back through older and older paragraphs (those
# out of view for long have let their layouts go and lay them out again); the frame time is the
# wall time per frame of the drags, and how far back they went is printed beside it.
DRAGS=${DRAGS:-400}
drag_frames=0
drag_start=$(now_ns)
for (( i = 0; i < DRAGS; ++i )); do
    send ours "drag 320 900 320 150 0.25" hostsave
    answer ours
    drag_frames=$(( drag_frames + 15 ))
done
ours_drag=$(awk -v t="$(( $(now_ns) - drag_start ))" -v f="$drag_frames" 'BEGIN { printf "%.2f", t / f / 1e6 }')
send ours dump
answer ours
drag_back=$(sed -n 's/.*"offset":\[0,-\{0,1\}\([0-9.]*\)\].*/\1/p' <<<"$line" | head -n1)
send ours quit
wait "${pids[-1]}" 2>/dev/null || true
fi

# Start: to the first paragraph on screen, then quit and wait for the exit.
ours_start_run() {
    local start line
    start=$(now_ns)
    coproc DRIVER { exec "${PIN[@]}" "$ROOT/drive" --assets "$work/ours-start" 2>/dev/null; }
    while true; do
        printf 'frames 1\ndump\n' >&"${DRIVER[1]}"
        IFS= read -r line <&"${DRIVER[0]}" || { echo "pair_table: the driver ended early" >&2; exit 1; }
        [[ "$line" == *'"pane":[{'* ]] && break
    done
    printf 'frames 1\nquit\n' >&"${DRIVER[1]}"
    wait "$DRIVER_PID" || true
    echo $(( ($(now_ns) - start) / 1000000 ))
}

# ---- ONScripter, on Xvfb -------------------------------------------------------------------
Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp >"$work/display" 2>/dev/null &
pids+=("$!")
for (( i = 0; i < 500; ++i )); do [ -s "$work/display" ] && break; sleep 0.01; done
export DISPLAY=:$(head -n1 "$work/display")
ons_run() { SDL_AUDIODRIVER=dummy "${PIN[@]}" "$ONSCRIPTER" -r "$1" >/dev/null 2>&1; }
# In the background, as the process $! names.
ons_launch() { ( SDL_AUDIODRIVER=dummy exec "${PIN[@]}" "$ONSCRIPTER" -r "$1" >/dev/null 2>&1 ) & }
ons_start_run() {
    local start
    start=$(now_ns)
    ons_run "$work/ons-start" || true
    echo $(( ($(now_ns) - start) / 1000000 ))
}
# The display has no window manager: ONScripter's window sits at its top left, under the pointer.
ons_click() { xdotool mousemove 320 240 click 1; }
ONS_WINDOW_MS=150
# What starting xdotool and reaching the display takes before a click is sent: a tap's wall time
# counts from the start of its xdotool less this.
xdotool_launch_ns() {
    local i start times=()
    for (( i = 0; i < 20; ++i )); do
        start=$(now_ns)
        xdotool getmouselocation >/dev/null
        times+=("$(( $(now_ns) - start ))")
    done
    printf '%s\n' "${times[@]}" | imedian
}
# The still page's CPU per nanosecond of wall time, over 3 s after 2 s to settle.
ons_idle_rate() {
    local before after start
    sleep 2
    before=$(process_cpu_ns "$1")
    start=$(now_ns)
    sleep 3
    after=$(process_cpu_ns "$1")
    awk -v c="$(( after - before ))" -v w="$(( $(now_ns) - start ))" 'BEGIN { printf "%.6f", c / w }'
}
# TAPS clicks: CPU over ONS_WINDOW_MS after each, less the still page's over the same time just
# before it, and when the CPU since the click reached that. Sets tap_cpu, tap_wall (ms, medians).
ons_measure_taps() {
    local pid=$1 rate i before after click now cpus=() walls=() times=() samples=() extra k
    for (( i = 0; i < TAPS; ++i )); do
        # The still page's rate just before, over a window as long as the tap's: what the
        # machine lets an idle ONScripter spend drifts over a run.
        before=$(process_cpu_ns "$pid")
        click=$(now_ns)
        sleep "$(awk -v w="$ONS_WINDOW_MS" 'BEGIN { printf "%.3f", w / 1000 }')"
        rate=$(awk -v c="$(( $(process_cpu_ns "$pid") - before ))" -v w="$(( $(now_ns) - click ))" \
            'BEGIN { printf "%.6f", c / w }')
        before=$(process_cpu_ns "$pid")
        click=$(now_ns)
        ons_click
        times=() samples=()
        while true; do
            now=$(now_ns)
            (( now - click < ONS_WINDOW_MS * 1000000 )) || break
            times+=("$now")
            samples+=("$(process_cpu_ns "$pid")")
            sleep 0.001
        done
        after=$(process_cpu_ns "$pid")
        extra=$(awk -v c="$(( after - before ))" -v r="$rate" -v w="$(( now - click ))" 'BEGIN { printf "%.0f", c - r * w }')
        cpus+=("$extra")
        # Done when the CPU spent since the click, less the still page's, reaches the tap's.
        for (( k = 0; k < ${#times[@]}; ++k )); do
            awk -v c="$(( samples[k] - before ))" -v r="$rate" -v w="$(( times[k] - click ))" -v e="$extra" \
                'BEGIN { exit !(c - r * w >= e) }' && break
        done
        (( k < ${#times[@]} )) || k=$(( ${#times[@]} - 1 ))
        walls+=("$(( times[k] - click - XDOTOOL_NS ))")
        sleep 0.2
    done
    tap_cpu=$(printf '%s\n' "${cpus[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
    tap_cpu_q=$(printf '%s\n' "${cpus[@]}" | quartiles | awk -F- '{ printf "%.1f-%.1f", $1 / 1e6, $2 / 1e6 }')
    tap_wall=$(printf '%s\n' "${walls[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
}
ons_clicks() {
    local count=$1
    while (( count > 0 )); do
        local batch=$(( count > 200 ? 200 : count ))
        xdotool mousemove 320 240 click --repeat "$batch" --delay 15 1
        count=$(( count - batch ))
    done
    sleep 1
}

if all_rows; then
ons_launch "$work/ons"
ons_pid=$!
pids+=("$ons_pid")
sleep 1.5
XDOTOOL_NS=$(xdotool_launch_ns)
ons_clicks 9
ons_rss10=$(rss_kb "$ons_pid")
rate=$(ons_idle_rate "$ons_pid")
ons_still=$(awk -v r="$rate" 'BEGIN { printf "%.3f", r * 1e9 / 60 / 1e6 }')
ons_measure_taps "$ons_pid" "$rate"
ons_tap10=$tap_cpu ons_tap10_q=$tap_cpu_q
ons_clicks $(( 1000 - 10 - TAPS ))
ons_rss1000=$(rss_kb "$ons_pid")
ons_clicks $(( N - 1000 ))
ons_rssN=$(rss_kb "$ons_pid")
ons_measure_taps "$ons_pid" "$rate"
ons_tapN=$tap_cpu ons_tapN_q=$tap_cpu_q ons_wallN=$tap_wall
kill "$ons_pid" 2>/dev/null || true
wait "$ons_pid" 2>/dev/null || true

# The cross-fade: the CPU over the 0.5 s after each click, per 1/60 s.
ons_launch "$work/ons-fade"
ons_pid=$!
pids+=("$ons_pid")
sleep 1.5
fades=()
for (( i = 0; i < TAPS; ++i )); do
    before=$(process_cpu_ns "$ons_pid")
    ons_click
    sleep 0.5
    after=$(process_cpu_ns "$ons_pid")
    fades+=("$(( (after - before) / 30 ))")
    sleep 0.3
done
ons_fade=$(printf '%s\n' "${fades[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
kill "$ons_pid" 2>/dev/null || true
wait "$ons_pid" 2>/dev/null || true
fi

# Starts, in turns.
ours_start_run >/dev/null
ons_start_run >/dev/null
ours_starts=() ons_starts=()
for (( i = 0; i < RUNS; ++i )); do
    ours_starts+=("$(ours_start_run)")
    ons_starts+=("$(ons_start_run)")
done
ours_start=$(printf '%s\n' "${ours_starts[@]}" | median)
ons_start=$(printf '%s\n' "${ons_starts[@]}" | median)
ours_start_q=$(printf '%s\n' "${ours_starts[@]}" | quartiles)
ons_start_q=$(printf '%s\n' "${ons_starts[@]}" | quartiles)

if all_rows; then
# The still page of ours: the desktop host's own loop, as bench/pair_onscripter.sh measures it.
JAVA_BIN=java
if [ -n "${JAVA_HOME:-}" ] && [ -x "$JAVA_HOME/bin/java" ]; then JAVA_BIN=$JAVA_HOME/bin/java; fi
options=()
[ -f "$BUILD/host/storyhost.jvm-options" ] && options=("@$BUILD/host/storyhost.jvm-options")
mkdir -p "$work/still-save"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=${LP_NUM_THREADS:-0} "${PIN[@]}" "$JAVA_BIN" \
    "${options[@]}" -Djava.library.path="$BUILD/android" -jar "$BUILD/host/storyhost.jar" --headless \
    --save-dir "$work/still-save" --assets "$work/ours-start" >/dev/null 2>&1 &
still_pid=$!
pids+=("$still_pid")
sleep 3
before=$(process_cpu_ns "$still_pid")
start=$(now_ns)
sleep 5
after=$(process_cpu_ns "$still_pid")
ours_still=$(awk -v c="$(( after - before ))" -v w="$(( $(now_ns) - start ))" 'BEGIN { printf "%.3f", c / w * 1e9 / 60 / 1e6 }')
kill "$still_pid" 2>/dev/null || true
wait "$still_pid" 2>/dev/null || true
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
growth() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.2f", (a - b) / n }'; }
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4"; }
echo "pinned to processors $BENCH_CPUS; LP_NUM_THREADS=${LP_NUM_THREADS:-0} (ours); $TAPS taps at each length, medians" \
    "[middle half]; $RUNS starts"
echo "| measure | ours | ONScripter | ratio |"
echo "|---|---|---|---|"
if all_rows; then
row "still page, CPU per 1/60 s" "$ours_still ms" "$ons_still ms" "$(ratio "$ours_still" "$ons_still")"
row "wall time per tap at $N paragraphs" "$ours_wallN ms" "$ons_wallN ms" "$(ratio "$ours_wallN" "$ons_wallN")"
row "CPU per tap and its first frame, at 10 paragraphs" "$ours_tap10 ms [$ours_tap10_q]" \
    "$ons_tap10 ms [$ons_tap10_q]" "$(ratio "$ours_tap10" "$ons_tap10")"
row "CPU per tap and its first frame, at $N paragraphs" "$ours_tapN ms [$ours_tapN_q]" \
    "$ons_tapN ms [$ons_tapN_q]" "$(ratio "$ours_tapN" "$ons_tapN")"
row "CPU per frame while a paragraph fades in and the pane scrolls (10 / $N)" \
    "$ours_fade10 / $ours_fadeN ms" "$ons_fade ms" "$(ratio "$ours_fadeN" "$ons_fade")"
row "resident memory at 10 / 1,000 / $N paragraphs" \
    "$(mb "$ours_rss10") / $(mb "$ours_rss1000") / $(mb "$ours_rssN") MB" \
    "$(mb "$ons_rss10") / $(mb "$ons_rss1000") / $(mb "$ons_rssN") MB" \
    "$(ratio "$ours_rss10" "$ons_rss10") / $(ratio "$ours_rss1000" "$ons_rss1000") / $(ratio "$ours_rssN" "$ons_rssN")"
row "growth 10 -> $N paragraphs" "$(mb $(( ours_rssN - ours_rss10 ))) MB" "$(mb $(( ons_rssN - ons_rss10 ))) MB" "-"
row "growth per paragraph, 1,000 -> $N" "$(growth "$ours_rssN" "$ours_rss1000" $(( N - shown1000 ))) KiB" \
    "$(growth "$ons_rssN" "$ons_rss1000" $(( N - 1000 ))) KiB" "-"
fi
row "start to exit after the first paragraph, wall" "$ours_start ms [$ours_start_q]" "$ons_start ms [$ons_start_q]" \
    "$(ratio "$ours_start" "$ons_start")"
if all_rows; then
echo "ours: frame time of a drag back through the history at $N paragraphs: $ours_drag ms a frame," \
    "$DRAGS drags, ${drag_back:-?} points back (about $(awk -v p="${drag_back:-0}" 'BEGIN { printf "%.0f", p / 120 }') paragraphs)"
fi
