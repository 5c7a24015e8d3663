#!/bin/bash
# Hard kills of the whole game while it is tapped through a story: how often the stored record is
# torn, and how many steps a kill loses. Each run starts ./drive on a fresh save folder, taps a
# random number of paragraphs (a dump after each tells the step the engine reached and handed to
# the host), sends one more tap and kills the JVM with SIGKILL a random moment later, while that
# tap's step and save may be under way. The stored record must then be 64 bytes with its check
# bytes right, and at least as far as the step before the last one dumped: a save may lose the
# last step, never more. A run that leaves the temporary save file is started once more, and the
# file must be gone after that start has read the record.
#   bench/kill_during_taps.sh [KILLS [WORKERS]]     defaults 300 and 6; BUILD_DIR as for ./drive
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/measure.sh"
KILLS=${1:-300}
WORKERS=${2:-6}
[[ "$KILLS" =~ ^[1-9][0-9]*$ && "$WORKERS" =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: bench/kill_during_taps.sh [KILLS [WORKERS]]" >&2
    exit 2
}
work=$(mktemp -d "${TMPDIR:-/tmp}/kill-taps-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/story"
{
    echo "modechange 4"
    for (( i = 1; i <= 200; ++i )); do
        echo "${i}段。あの夏のことを、今でもときどき思い出す。"
        echo "pause"
    done
} >"$work/story/scenario0.txt"

# lineNo of the record in a dump line, and of the 64-byte file (little-endian word at 8).
dump_line_no() { sed -n 's/.*"save":{[^}]*"lineNo":\([0-9-]*\).*/\1/p' <<<"$1"; }
record_check() {
    local file=$1
    [ -f "$file" ] || { echo "missing"; return; }
    local bytes
    bytes=$(od -An -v -tu1 "$file" | tr -s ' \n' ' ')
    read -r -a b <<<"$bytes"
    if (( ${#b[@]} != 64 )); then echo "torn"; return; fi
    local sum1=$(( (b[0] + b[1]) % 256 ))
    local sum2=$(( (sum1 + b[0]) % 256 ))
    if (( b[62] != sum1 || b[63] != sum2 || b[0] != 1 )); then echo "torn"; return; fi
    echo $(( b[8] | b[9] << 8 | b[10] << 16 | b[11] << 24 ))
}

one_run() {
    local id=$1 dir=$work/run-$1 taps lines=() line pid java_pid="" i delay stored acked
    mkdir -p "$dir/save"
    mkfifo "$dir/in" "$dir/out"
    "$ROOT/drive" --assets "$work/story" --save-dir "$dir/save" --clock 1000000 <"$dir/in" >"$dir/out" 2>/dev/null &
    pid=$!
    exec {to}>"$dir/in" {from}<"$dir/out"
    java_pid=$(driver_jvm "$pid")
    # Until the first paragraph shows, then TAPS taps, each answered by a dump.
    while true; do
        printf 'frames 1\ndump\n' >&$to
        IFS= read -r line <&$from || break
        [[ "$line" == *'"pane":[{'* ]] && break
    done
    # The screen takes taps once its fade-in is over.
    printf 'wait 1\ndump\n' >&$to
    IFS= read -r line <&$from || true
    lines+=("$(dump_line_no "$line")")
    taps=$(( RANDOM % 20 + 1 ))
    for (( i = 0; i < taps; ++i )); do
        printf 'touch 320 50\nframes 1\ndump\n' >&$to
        IFS= read -r line <&$from || break
        lines+=("$(dump_line_no "$line")")
    done
    printf 'touch 320 50\nframes 1\ntouch 320 50\nframes 1\n' >&$to
    delay=$(( RANDOM % 25 ))
    sleep "$(awk -v d="$delay" 'BEGIN { printf "%.3f", d / 1000 }')"
    kill -KILL "$java_pid" 2>/dev/null || true
    exec {to}>&- {from}<&-
    wait "$pid" 2>/dev/null || true
    stored=$(record_check "$dir/save/savedat.sav")
    # The step before the last one the engine reported.
    acked=${lines[-1]}
    (( ${#lines[@]} > 1 )) && acked=${lines[-2]}
    local verdict=kept
    if [ "$stored" = torn ] || [ "$stored" = missing ]; then verdict=$stored
    elif (( stored < acked )); then verdict=lost
    fi
    local left=no
    if [ -e "$dir/save/savedat.sav.tmp" ]; then
        left=yes
        printf 'frames 30\nquit\n' | "$ROOT/drive" --assets "$work/story" --save-dir "$dir/save" --clock 1000000 \
            >/dev/null 2>&1 || true
        [ -e "$dir/save/savedat.sav.tmp" ] && left=stays
    fi
    echo "$id $verdict $stored ${lines[-1]} $left"
    rm -rf "$dir"
}

worker() {
    local w=$1 k
    for (( k = w; k < KILLS; k += WORKERS )); do one_run "$k"; done
}
for (( w = 0; w < WORKERS; ++w )); do worker "$w" >"$work/results-$w" & done
wait
cat "$work"/results-* >"$work/results"
awk '
    { runs++; verdict[$2]++; if ($5 != "no") left++; if ($5 == "stays") stays++ }
    END {
        printf "%d hard kills during taps: %d torn, %d missing, %d lost more than the last step, %d kept\n",
            runs, verdict["torn"], verdict["missing"], verdict["lost"], verdict["kept"]
        printf "temporary save file left by %d kills; still there after the next start: %d\n", left, stays
    }' "$work/results"
awk '$2 != "kept" { print "  run " $1 ": " $2 ", stored lineNo " $3 ", last dumped " $4 }' "$work/results"
