#!/usr/bin/env bash
# The layers keep to their doors: only src/sound/ reaches the MIDI layer in src/platform/, and
# nothing below the front ends includes a Qt header, so that the core builds for Windows and
# the web.
#   layer-check.sh SOURCE_DIR
set -euo pipefail
cd "$1/src"
status=0
# Everything but the layer itself and its one user.
if hits=$(grep -rnE '#include\s*"platform/' --include='*.cpp' --include='*.h' . |
    grep -vE '^\./(platform|sound)/'); then
    echo "only src/sound/ may include src/platform/ headers:"
    echo "$hits"
    status=1
fi
if hits=$(grep -rnE '#include\s*<Q' --include='*.cpp' --include='*.h' platform sound melody design form); then
    echo "the core includes no Qt header:"
    echo "$hits"
    status=1
fi
[ "$status" -eq 0 ] && echo "every layer keeps to its doors"
exit "$status"
