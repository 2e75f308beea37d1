#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and stops the server afterwards. Xvfb picks
# a free display number itself (-displayfd), so any number of these run at once, where
# `xvfb-run -a` can pick the same number twice.
#
#   with-xvfb.sh [-screen WxHxD] -- command [args...]
#
# Exit status: the command's; 2 when Xvfb is not installed, exits before it takes a display, or
# has taken none after 300 s.
#
# The wait for the display is a bound on a hang, not a timing of the start: on a machine whose
# cores are all busy, Xvfb (and the xkbcomp it runs for its keymap) took close to a minute to
# start where it takes a second on an idle one. The wait ends at once when Xvfb exits.
#
# Nothing started here outlives the script: the server and the command are started through
# `setpriv --pdeathsig KILL`, so the kernel ends both when the script itself is killed (SIGKILL
# from ctest's TIMEOUT, for one), when no trap of its own runs.
set -u
screen=1280x1024x24
if [ "${1:-}" = "-screen" ]; then
    screen=${2:-}
    shift 2
fi
[ "${1:-}" = "--" ] && shift
if [ $# -eq 0 ]; then
    echo "usage: with-xvfb.sh [-screen WxHxD] -- command [args...]" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "peer Xvfb is not installed: run scripts/install-deps.sh" >&2
    exit 2
fi
bound=300

dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 2
xpid=""
stop_server() {
    if [ -n "$xpid" ]; then
        kill "$xpid" 2>/dev/null
        # Xvfb ends at SIGTERM; the 60 s end a hang, then SIGKILL.
        local i
        for ((i = 0; i < 600; i++)); do
            alive || break
            sleep 0.1
        done
        kill -KILL "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

alive() {
    kill -0 "$xpid" 2>/dev/null || return 1
    # Xvfb is this shell's child: once it has exited it stays a zombie until waited for.
    [ "$(awk '{print $3}' "/proc/$xpid/stat" 2>/dev/null)" != "Z" ]
}

# Xvfb writes the display number and a line break to fd 3 once it accepts clients. A plain file,
# read again every tenth of a second, where a FIFO's read with a timeout would time the start.
: >"$dir/display" || exit 2
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
xpid=$!
number=""
deadline=$((SECONDS + bound))
# read fails until the whole line is there.
until read -r number <"$dir/display" && [ -n "$number" ]; do
    if ! alive; then
        echo "with-xvfb: Xvfb exited before it took a display; its output:" >&2
        cat "$dir/xvfb.log" >&2
        exit 2
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "with-xvfb: Xvfb still running but took no display within ${bound} s; its output:" >&2
        cat "$dir/xvfb.log" >&2
        exit 2
    fi
    sleep 0.1
done
DISPLAY=":$number" setpriv --pdeathsig KILL -- "$@"
