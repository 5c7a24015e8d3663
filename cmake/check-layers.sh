#!/bin/bash
# The layer rule of the source tree, checked on every quoted #include: a folder may include its
# own layer and the layers below it, never one above. The order is cmake/layers.txt (the tree's
# own when it has one, else the one beside this script); tools/, bench/ and tests/ sit above
# everything and are not checked. Every folder the tree's own order lists must exist.
#
#   check-layers.sh [ROOT]          report every include that reaches upwards; exit 1 if any
#   check-layers.sh --list [ROOT]   print each folder's included folders, then check
#   check-layers.sh --table [ROOT]  print the layer order as the README's Markdown table
set -uo pipefail

list=false
table=false
case "${1:-}" in
--list) list=true; shift ;;
--table) table=true; shift ;;
esac
script_dir=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$script_dir/.." && pwd)}
cd "$root" || { echo "check-layers: cannot enter $root" >&2; exit 2; }

own_order=false
layers_file=$script_dir/layers.txt
if [ -f cmake/layers.txt ]; then
    own_order=true
    layers_file=cmake/layers.txt
fi

# rank[folder]: the line of the folder among the layers; lines[n]: the folders of layer n; marks[n].
declare -A rank=()
declare -a lines=() marks=()
tops=()
n=0
while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    read -ra words <<<"$line"
    [ ${#words[@]} -gt 0 ] || continue
    folders=()
    mark=
    for word in "${words[@]}"; do
        case "$word" in
        \(*\)) mark+="${mark:+, }${word:1:${#word}-2}" ;;
        *) folders+=("$word"); rank[$word]=$n; tops+=("${word%%/*}") ;;
        esac
    done
    lines[n]="${folders[*]}"
    marks[n]=$mark
    n=$((n + 1))
done <"$layers_file"

if $table; then
    echo "| layer | folders | notes |"
    echo "|---|---|---|"
    for ((i = 0; i < n; i++)); do
        names=$(sed -E 's/([^ ]+)/`\1`/g; s/ /, /g' <<<"${lines[i]}")
        notes=$(sed -E 's/headers/headers only, no library/; s/desktop/not in a phone build/; s/^web$/the web build only/' <<<"${marks[i]}")
        echo "| $((i + 1)) | $names | $notes |"
    done
    exit 0
fi

if $own_order; then
    missing=0
    for folder in "${!rank[@]}"; do
        if [ ! -d "$folder" ]; then
            echo "check-layers: $layers_file lists $folder, which the tree does not hold" >&2
            missing=$((missing + 1))
        fi
    done
    [ "$missing" -eq 0 ] || exit 1
fi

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
# have both on their include path), from web/ for a file of the web build, or beside the
# including file.
resolve() {
    local from_dir=$1 name=$2
    target=
    if [ -f "$name" ]; then
        target=$name
    elif [ -f "Classes/$name" ]; then
        target=Classes/$name
    elif [ "${from_dir%%/*}" = web ] && [ -f "web/$name" ]; then
        # The web build puts web/ first on its include path, for the headers of its back ends.
        target=web/$name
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
done < <(find $(printf '%s\n' "${tops[@]}" | sort -u) -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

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
