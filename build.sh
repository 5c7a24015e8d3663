#!/bin/bash
# Set-up, build and test entry point.
#   ./build.sh          install missing Debian packages, configure and build
#   ./build.sh test     the same, then run every test through CTest
#   ./build.sh play     the same, then play the sample story in a window; the story is saved in
#                       ${XDG_DATA_HOME:-~/.local/share}/storyreader (STORY_SAVE_DIR overrides)
# BUILD_DIR (default: build) chooses the build folder; BUILD_TYPE (default: RelWithDebInfo) its type.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
COMMAND=${1:-build}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v -E '^\s*(#|$)' deps/debian-packages.txt)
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

configure_and_build() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE"
    fi
    cmake --build "$BUILD_DIR"
}

# The desktop host with the built library in a window. The save folder is the player's own, so the
# story resumes where it was left when the game is opened again.
play() {
    local save_dir=${STORY_SAVE_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/storyreader}
    mkdir -p "$save_dir"
    local java=java
    if [ -n "${JAVA_HOME:-}" ] && [ -x "$JAVA_HOME/bin/java" ]; then java=$JAVA_HOME/bin/java; fi
    # The host's JVM options come from the build (a class archive, a small heap, the serial collector).
    local options=()
    if [ -f "$BUILD_DIR/host/storyhost.jvm-options" ]; then options=("@$BUILD_DIR/host/storyhost.jvm-options"); fi
    "$java" "${options[@]}" -Djava.library.path="$BUILD_DIR/android" -jar "$BUILD_DIR/host/storyhost.jar" \
        --save-dir "$save_dir"
}

case "$COMMAND" in
    build)
        install_packages
        configure_and_build
        ;;
    test)
        install_packages
        configure_and_build
        ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
        ;;
    play)
        install_packages
        configure_and_build
        play
        ;;
    *)
        echo "build.sh: unknown command '$COMMAND' (use: build, test, play)" >&2
        exit 2
        ;;
esac
