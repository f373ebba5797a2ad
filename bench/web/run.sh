#!/usr/bin/env bash
# The page's rhythm and load time in each browser engine (bench/web/rhythm.mjs), each engine in
# the surroundings its tests have (tests/web/run.sh: a private audio server, a display):
#   bench/web/run.sh [PLAYBACKS] [SITE]       (after scripts/web --build)
set -uo pipefail
cd "$(dirname "$0")/../.."
playbacks=${1:-5}
site=${2:-build/web/site}
for engine in chromium firefox webkit; do
    tests/web/run.sh "$site" "$engine" node bench/web/rhythm.mjs "$playbacks" "$site"
    echo
done
