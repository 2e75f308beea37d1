#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and stops the server afterwards. Xvfb picks
# a free display number itself (-displayfd), so any number of these run at once, where
# `xvfb-run -a` can pick the same number twice.
#
#   with-xvfb.sh [-screen WxHxD] -- command [args...]
#
# Exit status: the command's; 2 when Xvfb is not installed or does not start within 30 s.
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

dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 2
xpid=""
stop_server() {
    if [ -n "$xpid" ]; then
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

mkfifo "$dir/display" || exit 2
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xpid=$!
# Xvfb writes the display number once it accepts clients; end of file means it failed.
number=""
read -r -t 30 number <"$dir/display"
if [ -z "$number" ]; then
    echo "with-xvfb: Xvfb did not start; its output:" >&2
    cat "$dir/xvfb.log" >&2
    exit 2
fi
DISPLAY=":$number" "$@"
