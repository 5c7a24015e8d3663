#!/bin/bash
# The one layer order (cmake/layers.txt) against the places that follow it: the README's table is
# the one the check prints, and a folder the order lists but the tree lacks fails both the
# configure-time reading and the layer check.
#   layer-order.sh readme ROOT
#   layer-order.sh missing ROOT WORK_DIR
set -uo pipefail
what=$1
root=$2

case "$what" in
readme)
    expected=$("$root/cmake/check-layers.sh" --table "$root")
    shown=$(sed -n '/^<!-- layer table:/,/^<!-- end of layer table -->/p' "$root/README.md" | sed '1d;$d')
    if [ "$expected" != "$shown" ]; then
        echo "README.md's layer table is not cmake/layers.txt's; put in the output of cmake/check-layers.sh --table:"
        diff <(echo "$shown") <(echo "$expected")
        exit 1
    fi
    echo "the README's layer table is the layer order"
    ;;
missing)
    work=$3
    tree=$work/tree
    rm -rf "$tree"
    mkdir -p "$tree/cmake"
    cp "$root/cmake/layers.txt" "$tree/cmake/"
    while read -r folder; do mkdir -p "$tree/$folder"; done < <(grep -v '^#' "$root/cmake/layers.txt" | tr ' ' '\n' | grep -v -e '^(' -e '^$')
    failures=0
    if ! out=$(cmake -DLAYERS_ROOT="$tree" -P "$root/cmake/Layers.cmake" 2>&1); then
        echo "FAIL: the complete tree does not read: $out"
        failures=$((failures + 1))
    fi
    rmdir "$tree/Classes/ads"
    if out=$(cmake -DLAYERS_ROOT="$tree" -P "$root/cmake/Layers.cmake" 2>&1); then
        echo "FAIL: a tree without Classes/ads reads"
        failures=$((failures + 1))
    elif ! grep -q "lists Classes/ads, which the source tree does not hold" <<<"$out"; then
        echo "FAIL: the configure error does not name Classes/ads: $out"
        failures=$((failures + 1))
    fi
    if out=$("$root/cmake/check-layers.sh" "$tree" 2>&1); then
        echo "FAIL: the layer check passes a tree without Classes/ads"
        failures=$((failures + 1))
    elif ! grep -q "lists Classes/ads" <<<"$out"; then
        echo "FAIL: the layer check does not name Classes/ads: $out"
        failures=$((failures + 1))
    fi
    [ "$failures" -eq 0 ] && echo "a missing layer folder stops the configuration and the layer check"
    [ "$failures" -eq 0 ]
    ;;
esac
