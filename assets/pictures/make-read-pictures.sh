#!/bin/bash
# Regenerates the pictures of the devil-talk, Furi and flashback screens and the choice panel from
# make-read-pictures.cpp (C++ with libpng). The outputs are committed, so a build never runs this;
# run it by hand after changing a picture.
# Needs g++, pkg-config and libpng-dev.
#   assets/pictures/make-read-pictures.sh [output folder]   (default: the folder of this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O2 -Wall -Wextra -o "$work/make-read-pictures" "$here/make-read-pictures.cpp" $(pkg-config --cflags --libs libpng)
"$work/make-read-pictures" "$out"
