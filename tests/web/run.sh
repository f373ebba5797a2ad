#!/usr/bin/env bash
# The browser tests in one engine, one file after another (timing is measured in them):
#   run.sh SITE_DIRECTORY [chromium|firefox|webkit] [COMMAND ...]
# or, given one, another command in the same surroundings (the benchmarks).
# The browser plays into a private PulseAudio server (tests/with-pulse.sh): Firefox and WebKit
# run their audio only where there is an audio server, and the recorded playback is taken from
# its monitor. Chromium's recording and WebKit's browser need a display: a private Xvfb, with a
# D-Bus session of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
site=$1
engine=${2:-chromium}
shift $(($# < 2 ? $# : 2))
missing() {
    echo "$1"
    exit 77
}
case $engine in
chromium) command -v chromium >/dev/null || command -v chromium-browser >/dev/null || missing "chromium is not installed" ;;
firefox) command -v firefox-esr >/dev/null || command -v firefox >/dev/null || missing "firefox-esr is not installed" ;;
webkit)
    command -v WebKitWebDriver >/dev/null || missing "webkit2gtk-driver (WebKitWebDriver) is not installed"
    command -v xvfb-run >/dev/null || missing "xvfb-run is needed for WebKit's browser"
    ;;
*) missing "no browser engine called $engine" ;;
esac
for module in playwright-core puppeteer-core selenium-webdriver; do
    [ -d "node_modules/$module" ] || missing "no node_modules/$module: run npm ci"
done
export TONVELO_SITE="$site" TONVELO_ENGINE="$engine"
run=(node --test --test-concurrency=1 tests/web/)
[ $# -gt 0 ] && run=("$@")
# Chromium plays to the audio server only with a window of its own (its recording); WebKit's
# browser has no headless mode.
if [ "$engine" != firefox ] && command -v xvfb-run >/dev/null; then
    display=(xvfb-run -a -s "-screen 0 2560x1600x24")
    if command -v dbus-run-session >/dev/null; then
        run=(dbus-run-session -- "${display[@]}" "${run[@]}")
    else
        export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
        run=("${display[@]}" "${run[@]}")
    fi
fi
if command -v pulseaudio >/dev/null && command -v parec >/dev/null; then
    exec tests/with-pulse.sh "${run[@]}"
fi
echo "no PulseAudio: $engine runs without an audio server"
exec "${run[@]}"
