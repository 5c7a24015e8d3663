#!/bin/bash
# Set-up, build and test entry point.
#   ./build.sh          install missing Debian packages, configure and build (and link the build's
#                       compile_commands.json at the root for editors)
#   ./build.sh test     the same, then run every test through CTest, then the web build (as
#                       ./build.sh web) and its tests in Debian's Chromium under node's test runner
#   ./build.sh play     the same, then play the sample story in a window; the story is saved in
#                       ${XDG_DATA_HOME:-~/.local/share}/storyreader (STORY_SAVE_DIR overrides);
#                       `--assets DIR` plays the story of DIR (saved in storyreader/stories/NAME-HASH),
#                       `--fresh` starts it from a fresh record, `--at scenario1.txt:40` at a line,
#                       `--size WxH` opens the window at W x H screen units
#   ./build.sh sanitize with clang: every test, and a short run of each fuzz target, in a build
#                       with AddressSanitizer and UndefinedBehaviorSanitizer (BUILD_DIR-asan), then
#                       the suites without a JVM under ThreadSanitizer (BUILD_DIR-tsan)
#   ./build.sh fuzz NAME [SECONDS]
#                       with clang: builds the fuzz run NAME (a target of tests/fuzz, or
#                       scenario_long) with coverage and the sanitizers (BUILD_DIR-fuzz) and runs it
#                       on its corpus for SECONDS (default 3600) with its limits
#   ./build.sh web     the native build's assets, then the WebAssembly build with Debian's Emscripten
#                       and the site in BUILD_DIR-web/site: serve that folder with any static server,
#                       e.g. python3 -m http.server -d build-web/site
# BUILD_DIR (default: build) chooses the build folder; BUILD_TYPE (default: RelWithDebInfo) its type.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
COMMAND=${1:-build}
[ $# -gt 0 ] && shift

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages [LIST...]: the packages of deps/debian-packages.txt and of each further list.
install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(cat deps/debian-packages.txt "$@" | grep -v -E '^\s*(#|$)')
    local pkg status
    for pkg in "${wanted[@]}"; do
        status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
        [ "${status:0:2}" = "ii" ] || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "build.sh: installing ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# configure [DIR [CMAKE ARGUMENTS...]]: configures DIR (default: BUILD_DIR) once.
configure() {
    local dir=${1:-$BUILD_DIR}
    shift || true
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@"
    fi
}

configure_and_build() {
    configure
    cmake --build "$BUILD_DIR"
    link_compile_commands
}

# Editors and clangd look for compile_commands.json at the root: link the build's there, unless
# the root holds a file of that name that is not such a link.
link_compile_commands() {
    local commands=$BUILD_DIR/compile_commands.json link=$ROOT/compile_commands.json
    [ -f "$commands" ] || return 0
    if [ -L "$link" ] || [ ! -e "$link" ]; then ln -sfn "$commands" "$link"; fi
}

# The suites without a JVM that run under ThreadSanitizer: they own the threads of the engine (the
# engine-thread queue, the HTTP worker, the audio back end) and the race of the video request.
# A test that hangs fails by name after this many seconds instead of holding the whole run; the
# tests that need longer say so themselves (their TIMEOUT property wins).
TEST_TIMEOUT=300

TSAN_TARGETS=(test_engine_base test_engine_audio test_engine_network test_android_tsan)
TSAN_TESTS='^(engine_base|engine_audio|engine_network|android_tsan)\.'

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz targets' short
# runs included), then the threaded suites with ThreadSanitizer. Both builds use clang, which has
# libFuzzer; any report fails its test.
sanitize() {
    local asan_dir=$BUILD_DIR-asan tsan_dir=$BUILD_DIR-tsan
    export CC=clang CXX=clang++
    configure "$asan_dir" -DSANITIZE=address,undefined
    cmake --build "$asan_dir"
    ctest --test-dir "$asan_dir" --output-on-failure --timeout "$TEST_TIMEOUT" -j "$(nproc)"
    configure "$tsan_dir" -DSANITIZE=thread
    cmake --build "$tsan_dir" --target "${TSAN_TARGETS[@]}"
    ctest --test-dir "$tsan_dir" --output-on-failure --timeout "$TEST_TIMEOUT" -j "$(nproc)" -R "$TSAN_TESTS"
}

# The desktop host with the built library in a window. Each story keeps its progress in a save
# folder of its own (tools/story-launch.sh), so it resumes where it was left when the game is
# opened again; --fresh starts it from a fresh record, --at FILE:LINE at a line.
play() {
    source "$ROOT/tools/story-launch.sh"
    local args=() fresh=0 at=""
    while [ $# -gt 0 ]; do
        case "$1" in
            --fresh)
                fresh=1
                shift
                ;;
            --at)
                if [ $# -lt 2 ]; then
                    echo "build.sh: --at needs a place such as scenario1.txt:40" >&2
                    exit 2
                fi
                at=$2
                shift 2
                ;;
            *)
                args+=("$1")
                shift
                ;;
        esac
    done
    local story save_dir
    story_assets_exist build.sh "${args[@]}" || exit 2
    story=$(story_folder "${args[@]}")
    save_dir=${STORY_SAVE_DIR:-$(story_save_dir "$story")}
    if [ -n "$at" ]; then
        # A start at a line keeps its progress apart: the story's own stays as it was.
        PLAY_AT_SAVE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/story-at-XXXXXX")
        trap 'rm -rf "$PLAY_AT_SAVE_DIR"' EXIT
        save_dir=$PLAY_AT_SAVE_DIR
        local status=0
        story_start_at "$BUILD_DIR" "$at" "$save_dir" "${args[@]}" || status=$?
        [ $status -eq 0 ] || exit $status
        echo "build.sh: starting at $at; progress from there is not kept" >&2
    else
        mkdir -p "$save_dir"
        [ $fresh -eq 0 ] || story_fresh_start "$save_dir"
        echo "build.sh: this story's progress is kept in $save_dir" >&2
    fi
    local java=java
    if [ -n "${JAVA_HOME:-}" ] && [ -x "$JAVA_HOME/bin/java" ]; then java=$JAVA_HOME/bin/java; fi
    # The host's JVM options come from the build (a class archive, a small heap, the serial collector).
    local options=()
    if [ -f "$BUILD_DIR/host/storyhost.jvm-options" ]; then options=("@$BUILD_DIR/host/storyhost.jvm-options"); fi
    # Where GL is Mesa's software renderer, it starts a rasterizer thread per core. None is kept
    # (bench/rasterizer_threads.sh): the engine thread draws the frame's pixels itself, for as
    # little CPU as one thread or less (a tap and its frame 3.25-3.33 ms, against 3.31-3.43 with
    # one thread, 3.45-3.9 with two and 3.9-4.4 with four) and a wall time well inside a frame
    # (about 3 ms; two threads give 2.2-2.4, four 1.8-1.95, each for more CPU); memory is the
    # same for every count.
    LP_NUM_THREADS=${LP_NUM_THREADS:-0} \
        "$java" "${options[@]}" -Djava.library.path="$BUILD_DIR/android" -jar "$BUILD_DIR/host/storyhost.jar" \
        --save-dir "$save_dir" "${args[@]}"
}

# Node.js and npm: Debian's packages, unless a node is installed already (its own npm with it).
install_node() {
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        echo "build.sh: installing nodejs npm"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends nodejs npm
    fi
}

# The page's npm packages as web/package-lock.json pins them; no browser is downloaded (the tests
# drive Debian's chromium).
install_page_packages() {
    install_node
    # The lockfile the installed packages came from is kept beside them, so npm runs only when it changed.
    if ! cmp -s web/package-lock.json web/node_modules/.installed-from-lock.json; then
        (cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
        cp web/package-lock.json web/node_modules/.installed-from-lock.json
    fi
}

# The WebAssembly build in BUILD_DIR-web and its site. Debian's Emscripten runs the python3 first
# on the PATH, so it is told which one; its JS optimiser needs Debian's node modules.
WEB_BUILD_DIR=${WEB_BUILD_DIR:-$BUILD_DIR-web}
web() {
    install_page_packages
    configure
    cmake --build "$BUILD_DIR" --target layouts
    export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
    if [ ! -f "$WEB_BUILD_DIR/CMakeCache.txt" ]; then
        emcmake cmake -S "$ROOT/web" -B "$WEB_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$WEB_BUILD_DIR"
    "$ROOT/web/make-site.sh" "$WEB_BUILD_DIR" "$BUILD_DIR"
}

# The browser tests: the built site in Chromium, against the native build beside it.
web_tests() {
    (cd web && BUILD_DIR="$BUILD_DIR" WEB_BUILD_DIR="$WEB_BUILD_DIR" node --test tests/)
}

# One fuzz run for a while: a target, or another run of one with options of its own (every run is
# described by the build in BUILD_DIR-fuzz/tests/fuzz/NAME.fuzz). New inputs go to
# BUILD_DIR-fuzz/corpus/NAME (kept between runs), findings to BUILD_DIR-fuzz/NAME-crash-* and the like.
fuzz() {
    local name=${1:-} seconds=${2:-3600} fuzz_dir=$BUILD_DIR-fuzz
    export CC=clang CXX=clang++
    configure "$fuzz_dir" -DSANITIZE=address,undefined -DFUZZ_COVERAGE=ON
    local run=$fuzz_dir/tests/fuzz/$name.fuzz
    if [ -z "$name" ] || [ ! -f "$run" ]; then
        echo "build.sh: fuzz needs the name of a run, one of:" \
            "$(cd "$fuzz_dir/tests/fuzz" && ls ./*.fuzz | sed 's|^./||; s|\.fuzz$||' | tr '\n' ' ')" >&2
        exit 2
    fi
    # The program's target, the program, its seeds, then its options (the limits among them).
    local lines
    mapfile -t lines < "$run"
    cmake --build "$fuzz_dir" --target "${lines[0]}"
    local options=("${lines[@]:3}" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$fuzz_dir/$name-")
    mkdir -p "$fuzz_dir/corpus/$name"
    "${lines[1]}" "${options[@]}" "$fuzz_dir/corpus/$name" "${lines[2]}"
}

case "$COMMAND" in
    build)
        install_packages
        configure_and_build
        ;;
    test)
        install_packages deps/web-packages.txt
        configure_and_build
        ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout "$TEST_TIMEOUT" -j "$(nproc)"
        web
        web_tests
        ;;
    play)
        install_packages
        configure_and_build
        play "$@"
        ;;
    web)
        install_packages deps/web-packages.txt
        web
        ;;
    sanitize)
        install_packages deps/sanitize-packages.txt
        sanitize
        ;;
    fuzz)
        install_packages deps/sanitize-packages.txt
        fuzz "$@"
        ;;
    *)
        echo "build.sh: unknown command '$COMMAND' (use: build, test, play, web, sanitize, fuzz)" >&2
        exit 2
        ;;
esac
