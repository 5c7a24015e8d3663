#!/bin/sh
# A short run of a fuzz target for the sanitizer tests: SCRATCH is emptied first, so every run
# starts from the seeds alone and (with a fixed -seed and -runs) tries the same inputs each time.
#   short-run.sh SCRATCH SEEDS PROGRAM OPTIONS...
set -eu
scratch=$1
seeds=$2
shift 2
rm -rf "$scratch"
mkdir -p "$scratch"
exec "$@" "$scratch" "$seeds"
