#!/usr/bin/env bash
# Starts the program on a private X11 display with a private D-Bus session, whose accessibility
# bus the program joins as it would for a screen reader, and runs the AT-SPI check against it.
#   with-atspi.sh PROGRAM CHECK
# Exits 77, which CTest counts as skipped, with the reason, when the bus cannot be had.
set -u
program=$1
check=$2
python=/usr/bin/python3
for tool in dbus-run-session xvfb-run /usr/libexec/at-spi-bus-launcher "$python"; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (packages dbus, xvfb, at-spi2-core)"
        exit 77
    fi
done
if ! "$python" -c "import pyatspi" 2>/dev/null; then
    echo "skipped: python3-pyatspi is not installed"
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
inner=$(mktemp /tmp/tonvelo-atspi.XXXXXX)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
# Inside the session: the accessibility bus must answer before the program starts.
if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1; then
    echo "skipped: the accessibility bus did not start"
    exit 77
fi
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$HERE/with-pulse.sh" "$PROGRAM" &
app=$!
"$PYTHON" "$CHECK"
status=$?
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
exit "$status"
INNER
chmod +x "$inner"
HERE=$here PROGRAM=$program CHECK=$check PYTHON=$python \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$inner"
