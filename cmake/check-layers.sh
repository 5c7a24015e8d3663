#!/bin/bash
# The layer rule of the source tree, checked on every quoted #include: a folder may include its
# own layer and the layers below it, never one above. Lowest first:
#
#   engine/base < engine/render < engine/scene = engine/runtime < engine/layout < engine/audio
#   < engine/network < engine/platform
#   < Classes/host < Classes/text < Classes/persistence < Classes/audio < Classes/ui
#   < Classes/story < Classes/ads < Classes/allowance < Classes/screens < Classes/app
#   < android < desktop
#
# The scene graph and its runtime are one layer: nodes run actions and timers, actions drive
# nodes. tools/, bench/ and tests/ sit above everything and are not checked.
#
#   check-layers.sh [ROOT]          report every include that reaches upwards; exit 1 if any
#   check-layers.sh --list [ROOT]   print each folder's included folders, then check
set -uo pipefail

list=false
if [ "${1:-}" = "--list" ]; then
    list=true
    shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || { echo "check-layers: cannot enter $root" >&2; exit 2; }

declare -A rank=(
    [engine/base]=0 [engine/render]=1 [engine/scene]=2 [engine/runtime]=2 [engine/layout]=3
    [engine/audio]=4 [engine/network]=5 [engine/platform]=6
    [Classes/host]=10 [Classes/text]=11 [Classes/persistence]=12 [Classes/audio]=13
    [Classes/ui]=14 [Classes/story]=15 [Classes/ads]=16 [Classes/allowance]=17
    [Classes/screens]=18 [Classes/app]=19
    [android]=20 [desktop]=30
)

# The layer folder of a path inside the tree, or nothing for a path outside every layer.
layer_of() {
    local top=${1%%/*} rest=${1#*/}
    local candidate
    for candidate in "$top/${rest%%/*}" "$top"; do
        if [ -n "${rank[$candidate]+set}" ]; then
            layer=$candidate
            return
        fi
    done
    layer=
}

# Where an include names a file of the tree: from the root, from Classes/ (the game's modules
# have both on their include path) or beside the including file.
resolve() {
    local from_dir=$1 name=$2
    target=
    if [ -f "$name" ]; then
        target=$name
    elif [ -f "Classes/$name" ]; then
        target=Classes/$name
    elif [ -f "$from_dir/$name" ]; then
        target=$(realpath --relative-to=. "$from_dir/$name")
    fi
}

violations=0
declare -A reached=()
while IFS= read -r file; do
    layer_of "$file"
    from=$layer
    [ -n "$from" ] || continue
    while IFS= read -r name; do
        resolve "${file%/*}" "$name"
        [ -n "$target" ] || continue
        layer_of "$target"
        to=$layer
        [ -n "$to" ] || continue
        reached[$from]+=" $to"
        if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
            echo "$file: includes \"$name\" from $to, a layer above $from" >&2
            violations=$((violations + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find engine Classes android desktop -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

if $list; then
    for from in $(printf '%s\n' "${!reached[@]}" | sort); do
        echo "$from: $(printf '%s\n' ${reached[$from]} | sort -u | tr '\n' ' ')"
    done
fi

if [ "$violations" -gt 0 ]; then
    echo "check-layers: $violations include(s) reach a higher layer" >&2
    exit 1
fi
echo "check-layers: every include stays in its layer or below"
