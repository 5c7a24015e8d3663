#!/bin/bash
# Start-up time of the headless driver on a fresh save: from starting ./drive until the first
# paragraph of the story is on screen, beside the same start doing nothing: ./drive
# --surface-only, which starts the same JVM with the same options, loads the native library,
# makes the GL surface and back end, and exits without starting the application.
#
# The first paragraph is on screen when a dump after a frame lists a label in the pane; one more
# frame then draws it with its fade under way, and the time is taken when that frame's dump line
# arrives. Each measure is the median of RUNS runs (default 10), in milliseconds.
#   bench/startup.sh [RUNS]          BUILD_DIR names the build folder, as for ./drive;
#                                    STARTUP_ASSETS, a folder searched first (another story)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DRIVE=$ROOT/drive
RUNS=${1:-10}
[[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/startup.sh [RUNS]" >&2; exit 2; }
MAX_FRAMES=3000
assets=()
[ -n "${STARTUP_ASSETS:-}" ] && assets=(--assets "$STARTUP_ASSETS")

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

. "$ROOT/bench/measure.sh"

# Milliseconds from start to exit of ./drive --surface-only.
idle_run() {
    local start end
    start=$(now_ms)
    "$DRIVE" --surface-only </dev/null >/dev/null 2>/dev/null || { echo "startup: ./drive --surface-only failed" >&2; exit 1; }
    end=$(now_ms)
    echo $(( end - start ))
}

# Milliseconds from start until the first paragraph is on screen; the frames it took go to
# the file named by $frames_file.
first_paragraph_run() {
    local start end line frames=0
    start=$(now_ms)
    coproc DRIVER { exec "$DRIVE" "${assets[@]}" 2>/dev/null; }
    while true; do
        if (( frames >= MAX_FRAMES )); then
            echo "startup: no paragraph in the pane after $MAX_FRAMES frames" >&2
            exit 1
        fi
        printf 'frames 1\ndump\n' >&"${DRIVER[1]}"
        frames=$(( frames + 1 ))
        IFS= read -r line <&"${DRIVER[0]}" || { echo "startup: the driver ended early" >&2; exit 1; }
        [[ "$line" == *'"pane":[{'* ]] && break
    done
    printf 'frames 1\ndump\n' >&"${DRIVER[1]}"
    IFS= read -r line <&"${DRIVER[0]}"
    end=$(now_ms)
    frames=$(( frames + 1 ))
    printf 'quit\n' >&"${DRIVER[1]}"
    wait "$DRIVER_PID" || true
    echo "$frames" >"$frames_file"
    echo $(( end - start ))
}

frames_file=$(mktemp "${TMPDIR:-/tmp}/startup-frames-XXXXXX")
trap 'rm -f "$frames_file"' EXIT

# One untimed start of each, so both find the files in the page cache.
idle_run >/dev/null
first_paragraph_run >/dev/null

idle=()
first=()
for (( i = 0; i < RUNS; ++i )); do
    idle+=("$(idle_run)")
    first+=("$(first_paragraph_run)")
done
idle_median=$(printf '%s\n' "${idle[@]}" | median)
first_median=$(printf '%s\n' "${first[@]}" | median)
echo "runs: $RUNS (medians, ms; in brackets the middle half of the runs, which shows the machine's noise)"
echo "start to first paragraph on screen: $first_median ms [$(printf '%s\n' "${first[@]}" | quartiles)]" \
    "($(cat "$frames_file") frames of 1/60 s)"
echo "start of the same JVM and GL surface doing nothing: $idle_median ms [$(printf '%s\n' "${idle[@]}" | quartiles)]"
awk -v a="$first_median" -v b="$idle_median" 'BEGIN { printf "difference (the game'"'"'s own start-up): %.0f ms, ratio %.2f\n", a - b, a / b }'
