#!/bin/bash
# Our game beside ONScripter (Debian's `onscripter`, installed here if it is missing) on one
# matching page: the same paragraph in the same font, the rest of each screen as each engine
# draws it. Both run without a display: ours on SDL's offscreen GL surface (llvmpipe), ONScripter
# on SDL 1.2's dummy video driver. Prints, for each:
#   start       milliseconds from starting the program until the paragraph is on screen (ours:
#               bench/startup.sh's measure; ONScripter: until it exits after showing the page,
#               which it does at once), median of RUNS runs
#   still page  CPU of the whole process per 1/60 s while the page waits for a tap, over SECONDS
#               seconds of wall-clock time in each program's own loop (ours: the window loop of
#               the desktop host, not the driver), after a few seconds to settle
#   bench/pair_onscripter.sh [RUNS [SECONDS]]    defaults 10 and 10; BUILD_DIR as for ./drive
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-10}
SECONDS_IDLE=${2:-10}
SETTLE=3
FONT=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
ONSCRIPTER=/usr/games/onscripter
BUILD=${BUILD_DIR:-build}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac

if [ ! -x "$ONSCRIPTER" ]; then
    echo "pair_onscripter: installing onscripter from Debian" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y onscripter >&2; else sudo apt-get install -y onscripter >&2; fi
fi
[ -f "$FONT" ] || { echo "pair_onscripter: the game's font $FONT is missing (fonts-ipafont-gothic)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pair-onscripter-XXXXXX")
trap 'rm -rf "$work"' EXIT
PARAGRAPH="あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。"

# Ours: the flashback screen with the one paragraph, its music stopped as ONScripter plays none.
mkdir -p "$work/ours"
printf 'modechange 4\nendbgm\n%s\npause\n' "$PARAGRAPH" >"$work/ours/scenario0.txt"
# ONScripter: the page shown at once (text speed 0); one script waits for a click on it, the
# other ends as soon as it is drawn.
mkdir -p "$work/ons-still" "$work/ons-start"
cp "$FONT" "$work/ons-still/default.ttf"
cp "$FONT" "$work/ons-start/default.ttf"
printf '*define\ngame\n*start\n!s0\n%s\\\nend\n' "$PARAGRAPH" | iconv -f UTF-8 -t SHIFT_JIS >"$work/ons-still/0.txt"
printf '*define\ngame\n*start\n!s0\n%s\n!d1\nend\n' "$PARAGRAPH" | iconv -f UTF-8 -t SHIFT_JIS >"$work/ons-start/0.txt"

. "$ROOT/bench/measure.sh"
# CPU per 1/60 s, in milliseconds, of process $1 over SECONDS_IDLE seconds after SETTLE seconds.
still_page() {
    local pid=$1 before after
    sleep "$SETTLE"
    before=$(process_cpu_ns "$pid")
    sleep "$SECONDS_IDLE"
    after=$(process_cpu_ns "$pid")
    awk -v a="$after" -v b="$before" -v s="$SECONDS_IDLE" 'BEGIN { printf "%.3f", (a - b) / (s * 60) / 1e6 }'
}

ons_start_run() {
    local start end
    start=$(date +%s%N)
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$ONSCRIPTER" -r "$work/ons-start" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}
ons_start_run >/dev/null
ons_starts=()
for (( i = 0; i < RUNS; ++i )); do ons_starts+=("$(ons_start_run)"); done
ons_start=$(printf '%s\n' "${ons_starts[@]}" | median)

ours_start=$(STARTUP_ASSETS="$work/ours" "$ROOT/bench/startup.sh" "$RUNS" | sed -n 's/^start to first paragraph on screen: \([0-9.]*\) ms.*/\1/p')

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$ONSCRIPTER" -r "$work/ons-still" >/dev/null 2>&1 &
ons_pid=$!
ons_still=$(still_page "$ons_pid")
kill "$ons_pid" 2>/dev/null || true
wait "$ons_pid" 2>/dev/null || true

JAVA=java
if [ -n "${JAVA_HOME:-}" ] && [ -x "$JAVA_HOME/bin/java" ]; then JAVA=$JAVA_HOME/bin/java; fi
options=()
[ -f "$BUILD/host/storyhost.jvm-options" ] && options=("@$BUILD/host/storyhost.jvm-options")
mkdir -p "$work/save"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 "$JAVA" "${options[@]}" \
    -Djava.library.path="$BUILD/android" -jar "$BUILD/host/storyhost.jar" --headless \
    --save-dir "$work/save" --assets "$work/ours" >/dev/null 2>&1 &
ours_pid=$!
# The host's JVM is the process started here.
ours_still=$(still_page "$ours_pid")
kill "$ours_pid" 2>/dev/null || true
wait "$ours_pid" 2>/dev/null || true

echo "one page, medians of $RUNS starts; still page over $SECONDS_IDLE s after $SETTLE s"
printf '%-28s %12s %12s %8s\n' "" "ours" "ONScripter" "ratio"
printf '%-28s %9s ms %9s ms %8s\n' "start to the page on screen" "$ours_start" "$ons_start" \
    "$(awk -v a="$ours_start" -v b="$ons_start" 'BEGIN { printf "%.2f", a / b }')"
printf '%-28s %9s ms %9s ms %8s\n' "CPU per 1/60 s, still page" "$ours_still" "$ons_still" \
    "$(awk -v a="$ours_still" -v b="$ons_still" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
