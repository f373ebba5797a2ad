#!/usr/bin/env bash
# Runs a command on a private X11 display (Xvfb, 1366 x 768, the most common school laptop
# panel, or TONVELO_SCREEN, e.g. 1920x1080x24) managed by openbox, as a pupil's desktop would be.
# The display comes with a D-Bus session of its own (Qt's accessibility bridge asks for one as
# soon as a window has a text), so that neither the host's bus nor its absence changes the run;
# where dbus-run-session is missing, D-Bus is plainly unavailable.
# Exits 77, which CTest counts as skipped, when Xvfb or openbox is not installed.
set -u
for tool in xvfb-run openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is needed for this test"
        exit 77
    fi
done
inner=$(mktemp /tmp/tonvelo-openbox.XXXXXX)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Managed once openbox has announced itself on the root window.
for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
"$@"
status=$?
kill "$wm" 2>/dev/null
exit "$status"
INNER
chmod +x "$inner"
session=()
if command -v dbus-run-session >/dev/null; then
    session=(dbus-run-session --)
else
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
fi
QT_QPA_PLATFORM=xcb "${session[@]}" xvfb-run -a -s "-screen 0 ${TONVELO_SCREEN:-1366x768x24}" \
    "$inner" "$@"
