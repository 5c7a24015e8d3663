#!/bin/bash
# Regenerates the pictures of the main reading screen and its windows from make-game-pictures.cpp
# (C++ with libpng). The outputs are committed, so a build never runs this; run it by hand after
# changing a picture.
# Needs g++, pkg-config and libpng-dev.
#   assets/pictures/make-game-pictures.sh [output folder]   (default: the folder of this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O2 -Wall -Wextra -o "$work/make-game-pictures" "$here/make-game-pictures.cpp" $(pkg-config --cflags --libs libpng)
"$work/make-game-pictures" "$out"
