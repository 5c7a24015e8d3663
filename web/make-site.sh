#!/bin/bash
# Assembles the web build's site folder from the built module, the page, the pinned page
# packages and the story's assets:
#   web/make-site.sh BUILD_WEB_DIR NATIVE_BUILD_DIR
# writes BUILD_WEB_DIR/site/. The font the site ships is IPA Gothic cut down to the characters
# the story and the screens use (pyftsubset), so the download stays small.
set -euo pipefail
WEB=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$WEB")
BUILD_WEB=$1
NATIVE=$2
SITE=$BUILD_WEB/site
FONT=${STORY_WEB_FONT:-/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf}

# The advert server the page asks: a scheme and host as HOUSE_AD_SERVER takes them; empty, the
# site's own origin.
if [ -n "${WEB_HOUSE_AD_SERVER:-}" ] && ! [[ "$WEB_HOUSE_AD_SERVER" =~ ^https?://[A-Za-z0-9.-]+(:[0-9]+)?$ ]]; then
    echo "web: WEB_HOUSE_AD_SERVER '$WEB_HOUSE_AD_SERVER' is not a scheme and host such as https://ads.example.com" >&2
    exit 2
fi

rm -rf "$SITE.new"
mkdir -p "$SITE.new/assets" "$SITE.new/lib"
cp "$WEB"/page/index.html "$WEB"/page/*.js "$SITE.new/"
cp "$BUILD_WEB/story.js" "$BUILD_WEB/story.wasm" "$SITE.new/"
# The page's ES modules: the line breaker and what it imports, as the lockfile pins them.
cp -r "$WEB/node_modules/linebreak" "$WEB/node_modules/unicode-trie" "$WEB/node_modules/fflate" "$SITE.new/lib/"
rm -rf "$SITE.new/lib/unicode-trie/test" "$SITE.new/lib/fflate/umd" "$SITE.new/lib/fflate/lib"

# Assets in one folder, as the engine's search path sees them: the compiled layouts first, then
# the source folders by kind.
for folder in "$ROOT/assets/scenario" "$ROOT/assets/sounds" "$ROOT/assets/pictures" "$ROOT/assets/fonts"; do
    [ -d "$folder" ] || continue
    find "$folder" -maxdepth 1 -type f \( -name '*.txt' -o -name '*.csv' -o -name '*.mp3' -o -name '*.png' \
        -o -name '*.jpg' -o -name '*.ttf' -o -name '*.fnt' -o -name '*.plist' \) -exec cp {} "$SITE.new/assets/" \;
done
cp "$NATIVE"/assets/*.ccbi "$SITE.new/assets/"

# The house-advert list the page asks its own origin for: none yet. A writer with adverts puts
# theirs here (or names another server with WEB_HOUSE_AD_SERVER).
mkdir -p "$SITE.new/ad"
: >"$SITE.new/ad/adandroid.txt"

# Every character the story, the layouts and the game's own texts can show, with ASCII and the
# kana and punctuation a house advert's labels are likely to use.
characters=$(mktemp)
trap 'rm -f "$characters"' EXIT
cat "$ROOT"/assets/scenario/* "$ROOT"/assets/layouts/*.json "$ROOT"/Classes/*/*.cpp "$ROOT"/Classes/*/*.h >"$characters"
python3 - "$characters" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8", errors="ignore").read()
extra = "".join(chr(c) for c in list(range(0x20, 0x7f)) + list(range(0x3000, 0x3100)) + list(range(0xff01, 0xff5f)))
open(path, "w", encoding="utf-8").write("".join(sorted(set(text + extra))))
PY
# The subset is a font derived from IPA Gothic, so its licence asks for another font and file
# name, its licence with the site, and a way back to the original: the engine takes "ipag.ttf" from
# the assets before "story-gothic.ttf", so putting IPA Gothic's own file into assets/ (and into
# assets/files.json) replaces the subset.
pyftsubset "$FONT" --text-file="$characters" --output-file="$SITE.new/assets/story-gothic.ttf" \
    --layout-features='*' --no-hinting --desubroutinize 2>/dev/null
# Debian's fonttools belongs to Debian's python3, whatever python3 comes first on the PATH.
/usr/bin/python3 - "$SITE.new/assets/story-gothic.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
path = sys.argv[1]
font = TTFont(path)
names = {1: "Story Gothic", 3: "Story Gothic (a subset of IPA Gothic)", 4: "Story Gothic", 6: "StoryGothic",
         16: "Story Gothic", 17: "Regular"}
for record in list(font["name"].names):
    if record.nameID in names or record.nameID in (18, 21, 22):
        font["name"].removeNames(nameID=record.nameID)
for name_id, text in names.items():
    font["name"].setName(text, name_id, 3, 1, 0x409)
    font["name"].setName(text, name_id, 1, 0, 0)
font.save(path)
PY
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$SITE.new/story-gothic-LICENSE.txt"

(cd "$SITE.new/assets" && find . -type f ! -name files.json | sed 's|^\./||' | sort \
    | python3 -c 'import json, sys; print(json.dumps([l.strip() for l in sys.stdin if l.strip()]))' >files.json)

# What the page needs of the build: the natives' exported names and the advert server.
cat >"$SITE.new/config.js" <<JS
globalThis.storyBuild = {
  houseAdServer: "${WEB_HOUSE_AD_SERVER:-}",
  videoOk: "_$(cat "$BUILD_WEB/jni-prefix.txt")koukokuAdfurikunMovieOk",
  videoNg: "_$(cat "$BUILD_WEB/jni-prefix.txt")koukokuAdfurikunMovieNg",
};
JS
rm -rf "$SITE"
mv "$SITE.new" "$SITE"
echo "web: the site is in $SITE (serve it with: python3 -m http.server -d $SITE)"
