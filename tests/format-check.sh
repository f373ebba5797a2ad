#!/usr/bin/env bash
# Every C++ source follows .clang-format.
#   format-check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
find src tests bench tools -name '*.cpp' -o -name '*.h' | sort |
    xargs clang-format --dry-run -Werror
echo "every source is formatted"
