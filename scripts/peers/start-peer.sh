#!/usr/bin/env bash
# Starts a peer for an end-to-end run in the background, writes its PID to a file and waits,
# bounded, until it is ready. Stop it with stop-peer.sh and the same PID file.
#
#   start-peer.sh --pid-file F --log L [--ready tcp:ADDR:PORT|udp:ADDR:PORT|log:TEXT]
#                 [--timeout SECONDS] -- command [args...]
#
# Exit status 0 when the peer is ready. 1 when it exited or was not ready in time (it is then
# stopped, and its log is printed); 2 on bad usage or a program that is not installed.
#
# The wait ends as soon as the peer is ready or has exited; --timeout (default 300 s) ends a hang
# of a peer that runs on without getting ready. It is no timing of the start: on two cores beside
# a machine whose other cores are all busy, a start of a second took close to a minute.
set -u

pid_file="" log="" ready="" timeout=300
while [ $# -gt 0 ]; do
    case "$1" in
        --pid-file) pid_file="${2:-}"; shift 2 ;;
        --log) log="${2:-}"; shift 2 ;;
        --ready) ready="${2:-}"; shift 2 ;;
        --timeout) timeout="${2:-}"; shift 2 ;;
        --) shift; break ;;
        *) echo "start-peer: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -z "$pid_file" ] || [ -z "$log" ] || [ $# -eq 0 ]; then
    echo "usage: start-peer.sh --pid-file F --log L [--ready tcp:A:P|udp:A:P|log:TEXT]" \
         "[--timeout S] -- command [args...]" >&2
    exit 2
fi
case "$timeout" in ''|*[!0-9]*) echo "start-peer: --timeout takes whole seconds" >&2; exit 2 ;; esac

if ! command -v "$1" >/dev/null 2>&1; then
    echo "start-peer: peer $(basename "$1") is not installed: run scripts/install-deps.sh" >&2
    exit 2
fi

prog="$1"
# A session and process group of its own (setsid does not fork here, since a background job of a
# script is no group leader, so $! stays the peer's PID): stop-peer.sh can then SIGKILL helpers
# the peer started itself.
# The log exists before the readiness check first reads it, however late the background job runs.
: >>"$log"
setsid "$@" >>"$log" 2>&1 </dev/null &
pid=$!
echo "$pid" >"$pid_file"

alive() {
    kill -0 "$pid" 2>/dev/null || return 1
    # An orphan that nobody reaped yet is a zombie: it has exited.
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != "Z" ]
}

is_ready() {
    case "$ready" in
        "") return 0 ;;
        tcp:*)
            local a="${ready#tcp:}"
            (exec 3<>"/dev/tcp/${a%:*}/${a##*:}") 2>/dev/null ;;
        udp:*)
            local a="${ready#udp:}"
            [ -n "$(ss -Hlun "src ${a%:*}:${a##*:}" 2>/dev/null)" ] ;;
        log:*) grep -qF -- "${ready#log:}" "$log" 2>/dev/null ;;
        *) echo "start-peer: unknown readiness check $ready" >&2; return 2 ;;
    esac
}

fail() {
    echo "start-peer: $*" >&2
    echo "---- log of $prog ($log) ----" >&2
    cat "$log" >&2
    echo "---- end of log ----" >&2
    exit 1
}

deadline=$((SECONDS + timeout))
while :; do
    is_ready
    case $? in
        0) exit 0 ;;
        2) "$(dirname "$0")/stop-peer.sh" --pid-file "$pid_file" --timeout 5 >/dev/null 2>&1
           exit 2 ;;
    esac
    if ! alive; then
        rm -f "$pid_file"
        fail "$prog (pid $pid) exited before it was ready"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        "$(dirname "$0")/stop-peer.sh" --pid-file "$pid_file" --timeout 5 >&2
        fail "$prog (pid $pid) not ready ($ready) within ${timeout} s"
    fi
    sleep 0.1
done
