#!/usr/bin/env bash
# Stops a peer started by start-peer.sh, by the PID in its PID file: SIGTERM, a bounded wait,
# then SIGKILL. Never by name.
#
#   stop-peer.sh --pid-file F [--timeout SECONDS]
#
# Exit status 0 when the peer exited after SIGTERM (or was already gone); 1 when it needed
# SIGKILL (that is a failure of the run); 2 on bad usage.
set -u

pid_file="" timeout=5
while [ $# -gt 0 ]; do
    case "$1" in
        --pid-file) pid_file="${2:-}"; shift 2 ;;
        --timeout) timeout="${2:-}"; shift 2 ;;
        *) echo "stop-peer: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -z "$pid_file" ]; then
    echo "usage: stop-peer.sh --pid-file F [--timeout S]" >&2
    exit 2
fi
case "$timeout" in ''|*[!0-9]*) echo "stop-peer: --timeout takes whole seconds" >&2; exit 2 ;; esac
[ -f "$pid_file" ] || exit 0
pid=$(cat "$pid_file")
case "$pid" in ''|*[!0-9]*) echo "stop-peer: no PID in $pid_file" >&2; exit 2 ;; esac

alive() {
    kill -0 "$pid" 2>/dev/null || return 1
    # An orphan that nobody reaped yet is a zombie: it has exited.
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != "Z" ]
}

if ! alive; then
    rm -f "$pid_file"
    exit 0
fi
kill -TERM "$pid" 2>/dev/null
# Poll in tenths of a second up to the bound.
for _ in $(seq 1 $((timeout * 10))); do
    if ! alive; then
        rm -f "$pid_file"
        exit 0
    fi
    sleep 0.1
done
# The peer and every helper in its process group (start-peer.sh made the peer its leader).
if [ "$(ps -o pgid= -p "$pid" 2>/dev/null | tr -d ' ')" = "$pid" ]; then
    kill -KILL -- "-$pid" 2>/dev/null
fi
kill -KILL "$pid" 2>/dev/null
for _ in $(seq 1 30); do
    alive || break
    sleep 0.1
done
rm -f "$pid_file"
echo "stop-peer: pid $pid did not exit within ${timeout} s of SIGTERM; killed with SIGKILL" >&2
exit 1
