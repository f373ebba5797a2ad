#!/usr/bin/env bash
# The browser tests, one file after another (timing is measured in them):
#   run.sh SITE_DIRECTORY
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
    echo "chromium is not installed"
    exit 77
fi
[ -d node_modules/playwright-core ] || { echo "no node_modules: run npm ci"; exit 77; }
export TONVELO_SITE="$1"
exec node --test --test-concurrency=1 tests/web/
