#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only sink is a null sink named
# "tonvelo_test", so that the built-in synthesizer really plays (and can be recorded from
# "tonvelo_test.monitor") on a machine without a sound card. The command finds the server's
# pid in TONVELO_TEST_PULSE_PID, to take the server away under it.
# Exits 77, which CTest counts as skipped, when PulseAudio is not installed.
set -u
if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null; then
    echo "pulseaudio and parec are needed for this test"
    exit 77
fi
run=$(mktemp -d /tmp/tonvelo-pulse.XXXXXX)
stop_server() {
    kill "$pa" 2>/dev/null
    while kill -0 "$pa" 2>/dev/null; do sleep 0.05; done
    rm -rf "$run"
}
trap stop_server EXIT
mkdir -p "$run/runtime/pulse" "$run/home"
chmod 700 "$run/runtime"
socket="$run/runtime/pulse/native"
HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    --log-level=error \
    --load="module-null-sink sink_name=tonvelo_test rate=48000" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
    >"$run/pulse.log" 2>&1 &
pa=$!
# A test may kill the server; bash need not report that.
disown "$pa"
for _ in $(seq 1 50); do [ -S "$socket" ] && break; sleep 0.1; done
if [ ! -S "$socket" ]; then
    echo "PulseAudio did not start:"
    cat "$run/pulse.log"
    exit 1
fi
export XDG_RUNTIME_DIR="$run/runtime" PULSE_SERVER="unix:$socket" TONVELO_TEST_PULSE_PID="$pa"
"$@"
