#!/bin/bash
# What the whole game holds resident right after start: the driver (JVM, native library, GL
# through llvmpipe with LP_NUM_THREADS=0, as bench/whole_process.sh runs it) on a generated
# story in the flashback screen, read when the first paragraph is on screen.
#
# It prints VmRSS, the file-backed and anonymous totals, then the mappings that hold the most: per
# file, its pages read from the file and those written (relocations, copied-on-write data); the
# anonymous regions one by one (malloc arenas, the Java heap, the JIT's code, GL buffers).
#   bench/start_memory.sh [TOP]      TOP lines of each list (default 15); BUILD_DIR as for ./drive
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/measure.sh"
TOP=${1:-15}
[[ "$TOP" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/start_memory.sh [TOP]" >&2; exit 2; }

scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
story=$(mktemp -d "$scratch/start-memory-XXXXXX")
trap 'rm -rf "$story"' EXIT
{
    echo "modechange 4"
    for (( i = 1; i <= 50; ++i )); do
        echo "第${i}段。あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。"
        echo "pause"
    done
} >"$story/scenario0.txt"
mkdir -p "$story/save"

coproc DRIVER { LP_NUM_THREADS=0 exec "$ROOT/drive" --assets "$story" --save-dir "$story/save" --clock 1000000 2>/dev/null; }
java_pid=""
java_pid=$(driver_jvm "$DRIVER_PID")
[ -n "$java_pid" ] || { echo "start_memory: the driver's JVM did not start" >&2; exit 1; }
answer() { IFS= read -r line <&"${DRIVER[0]}" || { echo "start_memory: the driver ended early" >&2; exit 1; }; }
# As bench/whole_process.sh: frames until a paragraph is in the pane, then one that draws it.
while true; do
    printf 'frames 1\ndump\n' >&"${DRIVER[1]}"
    answer
    [[ "$line" == *'"pane":[{'* ]] && break
done
printf 'frames 1\ndump\n' >&"${DRIVER[1]}"
answer
cp /proc/"$java_pid"/smaps "$story/smaps"
rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$java_pid"/status)
printf 'quit\n' >&"${DRIVER[1]}"
wait "$DRIVER_PID" || true

echo "resident memory after start: $rss kB ($(( rss / 1024 )) MB)"
awk -v top="$TOP" '
    /^[0-9a-f]+-[0-9a-f]+ / {
        n = ++count; name[n] = $6; size[n] = 0
        split($1, range, "-"); address[n] = range[1]
        if (name[n] == "" && count > 1 && name[n - 1] ~ /^\//) after[n] = name[n - 1]
        next
    }
    /^Size:/ { size[n] = $2 }
    /^Rss:/ { rss[n] = $2 }
    /^Anonymous:/ { anonymous[n] = $2 }
    END {
        for (k = 1; k <= count; ++k) {
            if (name[k] ~ /^\//) {
                file[name[k]] += rss[k] - anonymous[k]; written[name[k]] += anonymous[k]
                fileTotal += rss[k] - anonymous[k]; anonymousTotal += anonymous[k]
            } else {
                anonymousTotal += rss[k]
            }
        }
        printf "file-backed %d kB, anonymous %d kB\n\n", fileTotal, anonymousTotal
        printf "%10s %10s  file (pages read, pages written)\n", "read kB", "written kB"
        shown = 0
        while (shown < top) {
            best = ""
            for (f in file) if (best == "" || file[f] + written[f] > file[best] + written[best]) best = f
            if (best == "" || file[best] + written[best] == 0) break
            printf "%10d %10d  %s\n", file[best], written[best], best
            delete file[best]; ++shown
        }
        printf "\n%10s %10s  anonymous region (address, the file mapped just before it)\n", "rss kB", "size kB"
        for (shown = 0; shown < top; ++shown) {
            best = 0
            for (k = 1; k <= count; ++k)
                if (name[k] !~ /^\// && !(k in taken) && (best == 0 || rss[k] > rss[best])) best = k
            if (best == 0 || rss[best] == 0) break
            taken[best] = 1
            printf "%10d %10d  %s %s%s\n", rss[best], size[best], address[best], name[best],
                (best in after) ? "after " after[best] : ""
        }
    }' "$story/smaps"
