#!/bin/bash
# Writes the reference pictures of the playthrough test anew, after an intended change of what the
# screens show: plays tests/host/drive/playthrough.txt through ./drive as the test does (fresh
# save folder, the same clock) and writes each "# shot NAME" point to pictures/NAME.png here.
# Run from anywhere after ./build.sh; BUILD_DIR chooses the build as for ./drive.
#   tests/host/drive/rewrite-pictures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$here/pictures"
output=$(sed -E "s|^# shot (.*)$|screenshot $here/pictures/\1.png|" "$here/playthrough.txt" \
    | "$root/drive" --clock 1000000 2>/dev/null)
if grep '^error' <<< "$output"; then
    echo "rewrite-pictures: the playthrough reported errors; the pictures may be incomplete" >&2
    exit 1
fi
echo "rewrite-pictures: wrote $(grep -c '^# shot ' "$here/playthrough.txt") pictures into $here/pictures"
