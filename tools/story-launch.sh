# Shell functions the launchers (./build.sh play, ./drive) share: which folder is the story,
# where its progress is kept, and the save record that starts it at a line. Sourced, not run.

# story_folder ARGS...: the first folder given with --assets that holds scenario files; empty
# for the sample story.
story_folder() {
    while [ $# -gt 0 ]; do
        if [ "$1" = "--assets" ] && [ $# -ge 2 ]; then
            # The folder's own name is quoted, so "[", "*" or "?" in it match only themselves.
            local script
            for script in "$2"/scenario[0-9]*.txt; do
                if [ -e "$script" ]; then
                    (cd "$2" && pwd -P)
                    return
                fi
            done
            shift
        fi
        shift
    done
}

# story_assets_exist WHO ARGS...: every folder given with --assets is there. A slip in a folder's
# name would otherwise play the sample story in its place; says so and returns 2.
story_assets_exist() {
    local who=$1
    shift
    while [ $# -gt 0 ]; do
        if [ "$1" = "--assets" ] && [ $# -ge 2 ]; then
            if [ ! -d "$2" ]; then
                echo "$who: --assets $2: no such folder" >&2
                return 2
            fi
            shift
        fi
        shift
    done
}

# story_save_dir STORY: the folder that keeps a story's progress. The sample story keeps the
# one it always had; any other story one of its own under it, named after the story folder and
# told apart by a hash of its whole path.
story_save_dir() {
    local base=${XDG_DATA_HOME:-$HOME/.local/share}/storyreader
    if [ -z "$1" ]; then
        echo "$base"
    else
        local name hash
        name=$(basename "$1")
        name=$(printf '%s' "$name" | tr -c 'A-Za-z0-9._-' '_' | cut -c1-40)
        hash=$(printf '%s' "$1" | sha256sum | cut -c1-12)
        echo "$base/stories/$name-$hash"
    fi
}

# story_fresh_start SAVE_DIR: the story in SAVE_DIR starts from a fresh record. The old record is
# kept beside it (savedat.sav.before-fresh), not deleted; other stories' folders are not touched.
story_fresh_start() {
    if [ -f "$1/savedat.sav" ]; then
        mv -f "$1/savedat.sav" "$1/savedat.sav.before-fresh"
    fi
}

# story_start_at BUILD PLACE SAVE_DIR ARGS...: writes into SAVE_DIR the save record of a reader
# who has just read PLACE (scenarioN.txt:LINE) on the shortest path through the story that ARGS'
# --assets folders name. Returns storycheck's status: 2, with the nearest line a path reaches on
# standard error, when no path reaches PLACE.
story_start_at() {
    local build=$1 place=$2 save_dir=$3
    shift 3
    local checker=$build/tools/storycheck assets=()
    if [ ! -x "$checker" ]; then
        echo "the story checker is not built ($checker); build first with ./build.sh" >&2
        return 2
    fi
    while [ $# -gt 0 ]; do
        if [ "$1" = "--assets" ] && [ $# -ge 2 ]; then
            assets+=(--assets "$2")
            shift
        fi
        shift
    done
    mkdir -p "$save_dir"
    "$checker" "${assets[@]}" --at "$place" --save-record "$save_dir/savedat.sav"
}
