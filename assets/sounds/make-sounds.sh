#!/bin/bash
# Regenerates the sample story's sounds: short, mono, low-bitrate MP3 files built from synthesized
# tones with sox (to WAV) and lame (to MP3). The outputs are committed, so a build never runs this;
# run it by hand after changing a tune. Needs the Debian packages sox and lame.
#   assets/sounds/make-sounds.sh [output folder]   (default: the folder of this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=22050

# tune NAME WAVE SECONDS_PER_NOTE NOTE...: one note after another (sox note names such as A4, or
# "-" for a rest), each faded in and out a little so that notes do not click.
tune() {
    local name=$1 wave=$2 length=$3
    shift 3
    local parts=() index=0 note
    for note in "$@"; do
        local part="$work/$name-$index.wav"
        if [ "$note" = "-" ]; then
            sox -R -n -r "$rate" -c 1 -b 16 "$part" trim 0 "$length"
        else
            sox -R -n -r "$rate" -c 1 -b 16 "$part" synth "$length" "$wave" "$note" \
                fade t 0.01 "$length" 0.04 vol 0.6
        fi
        parts+=("$part")
        index=$((index + 1))
    done
    sox -R "${parts[@]}" "$work/$name.wav"
    # Constant 32 kbit/s mono; no ID3 tag, so the files stay small and byte-for-byte reproducible.
    lame --quiet -m m -b 32 --resample 22.05 --noreplaygain -t "$work/$name.wav" "$out/$name.mp3"
}

# Background music: one bar of each screen's own tune, looped by the game.
tune game     sine     0.25 C4 E4 G4 E4 D4 F4 A4 G4
tune furi     triangle 0.25 A4 C5 E5 C5 B4 D5 E5 -
tune kaiso    sine     0.40 E4 D4 C4 D4 E4
tune akuma    square   0.25 C3 Eb3 Gb3 Eb3 C3 Gb2 C3 -
tune ending   sine     0.50 C5 G4 E4 C4
tune minigame square   0.125 C5 E5 G5 C6 G5 E5 C5 G4 C5 E5 G5 C6 G5 E5 C5 -
# Button tap: one short high blip.
tune ef_button sine    0.08 A5

ls -l "$out"/*.mp3
