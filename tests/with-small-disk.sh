#!/usr/bin/env bash
# Runs a command with a small file system of its own, to fill up as a full disk would be: a
# 256 KB tmpfs in a private mount namespace, at the folder named by TONVELO_SMALL_DISK.
#   with-small-disk.sh COMMAND...
# Exits 77, which CTest counts as skipped, where this process may not have a mount namespace
# (no unshare, or user namespaces turned off for a user who is not root).
set -u
command -v unshare >/dev/null || { echo "unshare is needed for this test (util-linux)"; exit 77; }
disk=$(mktemp -d /tmp/tonvelo-disk.XXXXXX)
trap 'rmdir "$disk" 2>/dev/null' EXIT
namespace=(--mount)
[ "$(id -u)" -eq 0 ] || namespace=(--user --map-root-user --mount)
unshare "${namespace[@]}" -- sh -c '
    disk=$1
    shift
    mount -t tmpfs -o size=256k tonvelo-test "$disk" 2>/dev/null || {
        echo "no tmpfs could be mounted here"
        exit 77
    }
    TONVELO_SMALL_DISK=$disk exec "$@"
' sh "$disk" "$@"
