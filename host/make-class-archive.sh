#!/bin/bash
# Makes the class-data-sharing archive of the desktop host: one short headless game (SDL's
# offscreen driver, the driver stepping the first second and saving once), with the JVM options
# the launchers use, lists the classes a start of the game loads, the save's and the host calls'
# included (and the removal of its temporary save folder, as ./drive asks); the archive is then
# dumped from that list alone. It is a static archive, standing in
# for the JDK's own instead of on top of it: the JDK's holds some 1,300 classes the game never
# loads, and a start maps and touches most of it (about 4 MB more resident than this one). A
# machine that cannot start the host here (no GL, a sanitizer build) gets no archive; the JVM
# then starts without it (-Xshare:auto).
#   make-class-archive.sh ARCHIVE OPTIONS_FILE JAVA JAR LIBRARY_DIR WORK_DIR
set -u
archive=$1 options=$2 java=$3 jar=$4 library_dir=$5 work=$6
rm -f "$archive"
mkdir -p "$work"
# The options file names the archive itself; it is left out for the runs that make it.
mapfile -t flags < <(grep -v -e '^-XX:SharedArchiveFile=' -e '^-Xshare:' "$options")
rm -rf "$work/save" "$work/classes.list"
if ! printf 'wait 1\ntouch 320 50\nframes 1\ndump\nhostsave\nquit\n' |
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$java" "${flags[@]}" -Xshare:off \
        -XX:DumpLoadedClassList="$work/classes.list" \
        -Djava.library.path="$library_dir" -jar "$jar" --save-dir "$work/save" --remove-save-dir --drive --clock 1000000 \
        >"$work/archive.log" 2>&1; then
    echo "make-class-archive: the host did not start here (see $work/archive.log); it runs without a class archive" >&2
elif ! "$java" "${flags[@]}" -Xshare:dump -XX:SharedClassListFile="$work/classes.list" \
        -XX:SharedArchiveFile="$archive" -cp "$jar" >>"$work/archive.log" 2>&1; then
    echo "make-class-archive: the archive could not be dumped (see $work/archive.log); it runs without a class archive" >&2
    rm -f "$archive"
fi
# The build's stamp: the archive may rightly be missing.
touch "$work/archive.stamp"
