#!/bin/bash
# Writes the reference pictures of the playthrough test anew, after an intended change of what the
# screens show: plays tests/host/drive/playthrough.txt through ./drive as the test does (fresh
# save folder, the same clock) and writes each "# shot NAME" point to pictures/NAME.png here.
# Run from anywhere after ./build.sh; BUILD_DIR chooses the build as for ./drive. With a FOLDER
# the pictures go there instead, to be looked at before they replace the reference pictures.
#   tests/host/drive/rewrite-pictures.sh [FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
pictures=$here/pictures
if [ $# -gt 0 ]; then
    mkdir -p "$1"
    pictures=$(cd "$1" && pwd)
fi
mkdir -p "$pictures"
output=$(sed -E "s|^# shot (.*)$|screenshot $pictures/\1.png|" "$here/playthrough.txt" \
    | "$root/drive" --clock 1000000 2>/dev/null)
if grep '^error' <<< "$output"; then
    echo "rewrite-pictures: the playthrough reported errors; the pictures may be incomplete" >&2
    exit 1
fi
echo "rewrite-pictures: wrote $(grep -c '^# shot ' "$here/playthrough.txt") pictures into $pictures"
