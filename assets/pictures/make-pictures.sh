#!/bin/bash
# Regenerates the committed interface pictures: builds every make-*-pictures.cpp generator here
# (C++ with libpng, sharing PictureCanvas.h) and runs each into the output folder. The outputs are
# committed, so a build never runs this; run it by hand after changing a picture.
# Needs g++, pkg-config and libpng-dev.
#   assets/pictures/make-pictures.sh [output folder]   (default: the folder of this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for source in "$here"/make-*-pictures.cpp; do
    tool=$(basename "$source" .cpp)
    g++ -std=c++17 -O2 -Wall -Wextra -o "$work/$tool" "$source" $(pkg-config --cflags --libs libpng)
    "$work/$tool" "$out"
done
