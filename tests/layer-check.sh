#!/usr/bin/env bash
# The layers keep to their doors: only src/sound/ reaches the MIDI layer in src/platform/;
# nothing below the front ends includes a Qt header, so that the core builds for Windows and
# the web; and nothing in src/ includes a file under assets/ or tools/.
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
# The program stands on its own sources: nothing in src/ includes a file of the data in assets/
# or of the tools that make it, by a name that climbs out of src/ or by one that only an include
# path into those folders would find.
here=$(pwd -P)
mapfile -t outside < <(cd .. && find assets tools -type f 2>/dev/null)
hits=
while IFS=: read -r file line text; do
    name=${text##*[\"<]}
    reached=
    if [ -e "${file%/*}/$name" ] || [ -e "$name" ]; then
        if [[ $name == *../* ]]; then
            path=$(realpath -e "${file%/*}/$name" 2>/dev/null || realpath -e "$name")
            [[ $path == "$here"/* ]] || reached=${path#"${here%/*}"/}
        fi
    else
        for path in "${outside[@]}"; do
            if [[ /$path == */"$name" ]]; then
                reached=$path
                break
            fi
        done
    fi
    if [ -n "$reached" ]; then
        hits+="${file#./}:$line: $name is $reached"$'\n'
    fi
done < <(grep -rnoE '^\s*#\s*include\s*["<][^">]+' --include='*.cpp' --include='*.h' .)
if [ -n "$hits" ]; then
    echo "src/ includes no file under assets/ or tools/:"
    printf '%s' "$hits"
    status=1
fi
[ "$status" -eq 0 ] && echo "every layer keeps to its doors"
exit "$status"
