#!/usr/bin/env bash
# Installs the build into a scratch directory and checks what a desktop gets: the executable
# with its twelve pictures in one directory, the launcher on the PATH leading there, the menu
# entry (which takes MIDI files), the icon and the software-centre description, each valid, and
# the fonts the program carries with their licence.
#   install-check.sh BUILD_DIR PICTURE_FILE...
set -euo pipefail
build="$1"
shift
root=$(mktemp -d /tmp/tonvelo-install.XXXXXX)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
app=org.tonvelo.Tonvelo
program="$root/usr/lib/tonvelo/tonvelo"
[ -x "$program" ] || fail "no executable at /usr/lib/tonvelo/tonvelo"
[ $# -gt 0 ] || fail "no picture files named"
for picture in "$@"; do
    [ -s "$root/usr/lib/tonvelo/$picture" ] || fail "$picture is not beside the executable"
done
launcher="$root/usr/bin/tonvelo"
[ -L "$launcher" ] || fail "no launcher on the PATH"
[ "$(readlink -f "$launcher")" = "$(readlink -f "$program")" ] || fail "the launcher leads elsewhere"
for size in 48 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
    [ -s "$icon" ] || fail "no ${size}px icon"
done
[ -s "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "no scalable icon"

for file in TonveloGothic.ttf TonveloMincho.ttf LICENSE-IPA.txt; do
    [ -s "$root/usr/share/tonvelo/fonts/$file" ] || fail "no $file in /usr/share/tonvelo/fonts"
done

desktop="$root/usr/share/applications/$app.desktop"
# A file manager offers it for a melody file, and hands it the files chosen.
grep -q '^Exec=tonvelo %F$' "$desktop" || fail "the menu entry does not start the launcher with files"
grep -q '^MimeType=\(.*;\)\?audio/midi;' "$desktop" || fail "the menu entry does not take MIDI files"
grep -q "^Icon=$app\$" "$desktop" || fail "the menu entry names another icon"
desktop-file-validate "$desktop"
# As scripts/install leaves it: the desktop's cache of which program opens what names it.
update-desktop-database "$root/usr/share/applications"
grep -q "^audio/midi=\(.*;\)\?$app.desktop;" "$root/usr/share/applications/mimeinfo.cache" ||
    fail "the desktop does not offer the program for MIDI files"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml"
echo "installed tree is complete and valid"
