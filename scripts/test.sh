#!/usr/bin/env bash
# The whole test suite from a fresh clone: installs the packages, builds and runs three passes.
#   dev  (g++):                 unit, gui, e2e and stress tests, benchmarks built
#   asan (clang, ASan + UBSan): unit tests and fuzz smoke runs of engine, codecs and signalling
#   tsan (clang, TSan):         stress tests of engine, codecs and signalling
# Exits non-zero on any configure, build, test or sanitizer failure.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
status=0
route_added=0
start_all=$(date +%s)
summary=()

stage() {  # stage <name> <command...>: runs a stage, times it, remembers a failure
    local name=$1; shift
    local t0=$(date +%s)
    echo "=== $name"
    "$@"
    local rc=$?
    local dt=$(( $(date +%s) - t0 ))
    summary+=("$(printf '%-28s %4ss  %s' "$name" "$dt" "$([ $rc -eq 0 ] && echo ok || echo "FAILED ($rc)")")")
    [ $rc -eq 0 ] || status=1
    return $rc
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; elif sudo -n true 2>/dev/null; then sudo -n "$@"; else return 1; fi
}

cleanup() {
    if [ "$route_added" -eq 1 ]; then
        as_root ip route del 224.0.0.0/4 dev lo 2>/dev/null || true
    fi
}
trap cleanup EXIT

# Multicast stays on loopback for the end-to-end tests (tests only check the route).
add_multicast_route() {
    as_root ip link set lo multicast on 2>/dev/null || true
    if ! ip route get 239.255.1.1 2>/dev/null | grep -q ' dev lo '; then
        if as_root ip route add 224.0.0.0/4 dev lo src 127.0.0.1; then
            route_added=1
        else
            echo "test: could not add the loopback multicast route; multicast tests will fail" >&2
        fi
    fi
    return 0
}

pass() {  # pass <preset> <test preset...>
    local preset=$1; shift
    stage "$preset: configure" cmake --preset "$preset" >/dev/null || return 1
    stage "$preset: build" cmake --build --preset "$preset" -j "$jobs" || return 1
    local tp
    for tp in "$@"; do
        echo "--- ctest --preset $tp"
        stage "$preset: ctest $tp" bash -c "ctest --preset '$tp' -j $jobs 2>&1 | tee build/ctest-$tp.log; exit \${PIPESTATUS[0]}"
        echo "--- summary of $tp:"
        grep -E 'tests passed|tests failed|Total Test time|No tests were found' "build/ctest-$tp.log" || true
    done
}

mkdir -p build
stage "install dependencies" ./scripts/install-deps.sh || { echo "test: dependency install failed" >&2; exit 1; }
stage "format check" ./scripts/format-check.sh

pass dev unit stress
add_multicast_route
stage "dev: ctest e2e" bash -c "ctest --preset e2e 2>&1 | tee build/ctest-e2e.log; exit \${PIPESTATUS[0]}"
grep -E 'tests passed|tests failed|No tests were found' build/ctest-e2e.log || true
pass asan asan
pass tsan tsan

# The CI output keeps only its tail: name each failed test again here, with the end of its output.
failure_report() {
    local log name
    for log in build/ctest-*.log; do
        [ -f "$log" ] || continue
        grep -q 'The following tests FAILED' "$log" || continue
        echo "=== failed in $log"
        sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
        grep -E 'Test +#[0-9]+: .*\*\*\*' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' |
            sort -u | head -n 5 | while read -r name; do
                echo "--- last lines of $name"
                awk -v n="$name" '
                    index($0, ": " n " ") && /Test +#/ { on = 1; next }
                    on && /^ *[0-9]+\/[0-9]+ Test +#|^ +Start +[0-9]+:/ { on = 0 }
                    on { print }' "$log" | grep -vE '^\[ +(RUN|OK) +\]' | tail -n 25
            done
    done
}
failure_report

echo
echo "=== stage times"
printf '%s\n' "${summary[@]}"
echo "total $(( $(date +%s) - start_all ))s"
if [ $status -ne 0 ]; then
    echo "test: FAILED"
else
    echo "test: all passes succeeded"
fi
exit $status
