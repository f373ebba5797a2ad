#!/usr/bin/env bash
# The page's ways of sounding side by side in Chromium (bench/web/sound.mjs), then the rhythm and
# load time of the page and of its sound before (FluidSynth in an AudioWorklet) in each browser
# engine (bench/web/rhythm.mjs), what its audio costs while it waits (bench/web/idle.mjs), and
# what a first visit downloads and how soon a press at load sounds (bench/web/visit.mjs), each
# engine in the surroundings its tests have
# (tests/web/run.sh: a private audio server, a display):
#   bench/web/run.sh [ROUNDS] [PLAYBACKS]       (after scripts/web --build)
set -uo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-2}
playbacks=${2:-3}
site=build/web/site
candidates=build/bench-candidates
tests/web/run.sh "$site" chromium node bench/web/sound.mjs "$rounds" "$candidates"
echo
for engine in chromium firefox webkit; do
    for dir in "$site" "$candidates/worklet"; do
        tests/web/run.sh "$site" "$engine" node bench/web/rhythm.mjs "$playbacks" "$dir"
        echo
    done
    tests/web/run.sh "$site" "$engine" node bench/web/idle.mjs "$rounds"
    echo
    tests/web/run.sh "$site" "$engine" node bench/web/visit.mjs "$rounds"
    echo
done
