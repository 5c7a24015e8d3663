#!/bin/bash
# Runs every command of the maintainer's guide: each ```sh block of HACKING.md in turn, from the
# repository's root, as one bash script that stops at its first failing command. "build/" at the
# start of a word means the build folder given (BUILD_DIR is set to it as well). Each block is
# named as it starts and given BLOCK_TIMEOUT seconds (240 unless set), so a block that hangs fails
# by name rather than leaving the whole run to be cut off by the test's own timeout.
#   run-commands.sh ROOT BUILD_DIR     run them; exit 1 when a block fails
#   run-commands.sh --list ROOT        print the blocks as they are written
set -uo pipefail
list=false
if [ "${1:-}" = "--list" ]; then
    list=true
    shift
fi
root=$(cd "$1" && pwd)
guide=$root/HACKING.md

# The blocks, each ended by a line holding only a NUL character.
blocks() {
    awk '/^```sh[[:space:]]*$/ { inside = 1; next }
         inside && /^```/ { inside = 0; printf "%c\n", 0; next }
         inside { print }' "$guide"
}

if $list; then
    blocks | tr -d '\0'
    exit 0
fi

build=$(cd "$2" && pwd)
limit=${BLOCK_TIMEOUT:-240}
count=0
failures=0
while IFS= read -r -d '' block; do
    block=${block#$'\n'}
    [ -n "${block//[[:space:]]/}" ] || continue
    count=$((count + 1))
    script=$(sed -E "s#(^|[[:space:]=<>'\"])build/#\\1$build/#g" <<<"$block")
    echo "block $count: ${block%%$'\n'*}"
    started=$SECONDS
    # Standard input is the guide's blocks; no command of the guide may read them.
    if output=$(cd "$root" && BUILD_DIR=$build timeout --kill-after=10 "$limit" \
        bash -euo pipefail -c "$script" 2>&1 </dev/null); then
        echo "  ok in $((SECONDS - started)) s"
    else
        status=$?
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
            echo "FAIL: block $count of HACKING.md did not end within $limit s:"
        else
            echo "FAIL: block $count of HACKING.md:"
        fi
        echo "$block"
        echo "--- its output:"
        tail -n 40 <<<"$output"
        failures=$((failures + 1))
    fi
done < <(blocks)
echo "$count blocks of HACKING.md run, $failures failed"
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
