#!/usr/bin/env bash
# The whole test suite from a fresh clone: installs the packages, builds and runs three passes.
#   dev  (clang):               unit, gui and stress tests (an executable a test), e2e tests (a case
#                               a test, four at once)
#   asan (clang, ASan + UBSan): unit and gui tests (an executable a test) and fuzz smoke runs
#   tsan (clang, TSan):         stress tests of engine, codecs and signalling
# Each build compiles only what its tests run. Beside them, the app preset builds the program as
# scripts/run.sh builds it for a user (optimised, NDEBUG), since what a user builds must build. The
# app build and the asan and tsan passes (build, then tests) run at the lowest priority beside the
# dev build and the dev tests. After the dev end-to-end tests, a few of them start that program
# (app: e2e): start-up and SIGTERM, a call with baresip, SIGTERM during a Qt audio call, a late
# answer after "No answer" from a scripted studio and from a starved baresip.
# Every ctest run fails when its filter finds no test (--no-tests=error, as the test presets
# set it too). A test ctest reports as skipped (a case that called GTEST_SKIP) is named in its
# pass's summary; "app: e2e" fails on one. Exits non-zero on any configure, build, test or
# sanitizer failure.
# Run it as root: the install step installs Debian packages; the end-to-end case with a starved
# baresip moves baresip into a cpu cgroup of its own (a writable cpu controller: cgroup v1's
# /sys/fs/cgroup/cpu, or cgroup v2 with cpu in /sys/fs/cgroup/cgroup.subtree_control) and reads
# the SIP messages on loopback through a packet socket; the multicast route is added as root too.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
status=0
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

# Runs of this script side by side on one machine share the loopback multicast route: each holds
# a shared lock on route_lock from the route's check to its exit, and the route goes with the last
# run that holds it, and only when one of these runs added it (route_mark), not when the machine
# had it before. The check and the add are one step under a second lock (route_lock.add), held
# only for that step: an exclusive lock on route_lock would wait for every other run's end.
route_lock=/tmp/orvacast-test-multicast.lock
route_mark=/tmp/orvacast-test-multicast.added
route_fd=""
cleanup() {
    [ -n "$route_fd" ] || return 0
    # Exclusive without waiting only when no other run holds the lock any more.
    if flock -x -n "$route_fd" && [ -f "$route_mark" ]; then
        as_root ip route del 224.0.0.0/4 dev lo 2>/dev/null || true
        rm -f "$route_mark"
    fi
}
trap cleanup EXIT

# Multicast stays on loopback for the end-to-end tests (tests only check the route).
add_multicast_route() {
    local add_fd
    exec {route_fd}>>"$route_lock"
    flock -s "$route_fd"
    exec {add_fd}>>"$route_lock.add"
    flock -x "$add_fd"
    as_root ip link set lo multicast on 2>/dev/null || true
    if ! ip route get 239.255.1.1 2>/dev/null | grep -q ' dev lo '; then
        if as_root ip route add 224.0.0.0/4 dev lo src 127.0.0.1; then
            touch "$route_mark"
        else
            echo "test: could not add the loopback multicast route; multicast tests will fail" >&2
        fi
    fi
    exec {add_fd}>&-
    return 0
}

configure() {  # configure <preset>
    stage "$1: configure" cmake --preset "$1" >/dev/null
}

build() {  # build <preset>: builds what the preset's tests run (PROJECT_TEST_LABELS)
    stage "$1: build" cmake --build --preset "$1" -j "$jobs"
}

app_flags_check() {  # every compile of the program in build/app is optimised, with NDEBUG and QT_NO_DEBUG
    local compiles missing
    compiles=$(ninja -C build/app -t commands orvacast-vk | grep -E '(^| )[^ ]*clang\+\+ .* -c ')
    [ -n "$compiles" ] || { echo "app: no compile command found in build/app"; return 1; }
    missing=$(grep -vE -- ' -O2 ' <<<"$compiles"; grep -vE -- ' -DNDEBUG ' <<<"$compiles";
              grep -E -- ' -DQT_CORE_LIB ' <<<"$compiles" | grep -vE -- ' -DQT_NO_DEBUG ')
    [ -z "$missing" ] && return 0
    echo "app: compiled without -O2, -DNDEBUG or -DQT_NO_DEBUG:"
    head -n 3 <<<"$missing"
    return 1
}

app_e2e() {  # the cases of the test preset app-e2e; fails unless each case it names passed
    ctest --preset app-e2e --no-tests=error 2>&1 | tee build/ctest-app-e2e.log
    local rc=${PIPESTATUS[0]}
    python3 scripts/check_ran_cases.py app-e2e build/ctest-app-e2e.log > build/app-e2e-cases.log ||
        rc=1
    cat build/app-e2e-cases.log
    return $rc
}

ctest_summary() {  # ctest_summary <log>: ctest's totals, which count a skipped test as passed, and
                  # each test it reports as skipped
    grep -E 'tests passed|tests failed|Total Test time|No tests were found' "$1" || true
    grep -E '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$1" | sed -E 's/^[[:space:]]+/skipped: /' || true
}

test_pass() {  # test_pass <preset> <test preset...>
    local preset=$1; shift
    local tp
    for tp in "$@"; do
        echo "--- ctest --preset $tp"
        # One test per core, except the unit pass: its preset's four at once, since most of its
        # time is the SIP library's timers running out in real time.
        local j="-j $jobs"
        [ "$tp" = unit ] && j=""
        stage "$preset: ctest $tp" bash -c "ctest --preset '$tp' --no-tests=error $j 2>&1 | tee build/ctest-$tp.log; exit \${PIPESTATUS[0]}"
        echo "--- summary of $tp:"
        ctest_summary "build/ctest-$tp.log"
    done
}

mkdir -p build
stage "install dependencies" ./scripts/install-deps.sh || { echo "test: dependency install failed" >&2; exit 1; }
stage "format check" ./scripts/format-check.sh
stage "translations check" ./scripts/update-translations.sh --check

# The dev configure writes CMake's codemodel (the query file asks for it), from which the layer
# check reads what links what: no circle between the top-level folders, and upload built without
# live, audio, settings and editor.
python3 scripts/check_layers.py --query build/dev
configure dev; dev_ok=$?
[ $dev_ok -eq 0 ] && stage "dev: layers" python3 scripts/check_layers.py build/dev
configure asan; asan_ok=$?
configure tsan; tsan_ok=$?
configure app; app_ok=$?

# The sanitizer passes start at once, at the lowest priority (SCHED_IDLE): their builds take the
# processor time the dev build leaves (its links, its code generators) and then the time the dev
# tests spend waiting on real time (calls, peers, jitter buffers); their tests follow in the same
# way, and have the processor to themselves once the end-to-end tests are done. Their times and
# output are reported once they end.
sanitizer_passes() {
    summary=()
    local asan=$1 tsan=$2 app=$3
    # The program a user builds and starts (scripts/run.sh): what they build must build, and it
    # is compiled optimised, with the developer checks off.
    [ "$app" -eq 0 ] && { build app; app=$?; }
    [ "$app" -eq 0 ] && { stage "app: flags" app_flags_check; app=$?; }
    # The main lane's "app: e2e" waits for this.
    echo "app=$app" > build/app-build.status
    [ "$asan" -eq 0 ] && { build asan; asan=$?; }
    [ "$tsan" -eq 0 ] && { build tsan; tsan=$?; }
    # stage sets status on a failed test run; test_pass itself ends with its summary's status.
    status=0
    [ "$asan" -eq 0 ] && test_pass asan asan
    [ "$tsan" -eq 0 ] && test_pass tsan tsan
    printf '%s\n' "${summary[@]}" > build/sanitizer-passes.times
    echo "asan=$asan tsan=$tsan app=$app tests=$status" > build/sanitizer-passes.status
}
rm -f build/sanitizer-passes.times build/sanitizer-passes.status build/app-build.status \
    build/ctest-app-e2e.log build/app-e2e-cases.log
# SCHED_IDLE where chrt offers it: nice alone still lets a build take the processor from a test's
# audio thread for tens of milliseconds at a time.
idle="nice -n 19"
chrt --idle 0 true 2>/dev/null && idle="chrt --idle 0 nice -n 19"
$idle bash -c "$(declare -f stage build app_flags_check ctest_summary test_pass sanitizer_passes); jobs=$jobs; status=0; sanitizer_passes $asan_ok $tsan_ok $app_ok" \
    > build/sanitizer-passes.log 2>&1 &
passes_pid=$!

if [ $dev_ok -eq 0 ]; then
    build dev && test_pass dev unit stress
    dev_ok=$?
fi
add_multicast_route
if [ $dev_ok -eq 0 ]; then
    # Four at once (the preset's jobs): they mostly wait on real time.
    stage "dev: ctest e2e" bash -c "ctest --preset e2e --no-tests=error 2>&1 | tee build/ctest-e2e.log; exit \${PIPESTATUS[0]}"
    ctest_summary build/ctest-e2e.log
fi
# The program users run (build/app) started by the dev build's test executables: the cases of the
# test preset app-e2e, which points them at it (ORVACAST_TEST_PROGRAM), once the app build is
# done, at normal priority. It passes only when every case the preset names ran and passed: a
# renamed or unbuilt case is not found by the preset's filter, and ctest passes without it.
t_wait=$(date +%s)
while [ ! -f build/app-build.status ] && kill -0 $passes_pid 2>/dev/null; do sleep 1; done
summary+=("$(printf '%-28s %4ss' "app build, after e2e" "$(( $(date +%s) - t_wait ))")")
if [ $dev_ok -eq 0 ] && grep -q 'app=0' build/app-build.status 2>/dev/null; then
    stage "app: e2e" app_e2e
    ctest_summary build/ctest-app-e2e.log
else
    summary+=("$(printf '%-28s %4ss  %s' "app: e2e" 0 "not run (no dev or app build)")")
fi
t_wait=$(date +%s)
wait $passes_pid
summary+=("$(printf '%-28s %4ss' "sanitizer passes, after e2e" "$(( $(date +%s) - t_wait ))")")
while IFS= read -r line; do summary+=("  (overlapped) $line"); done < build/sanitizer-passes.times 2>/dev/null
asan_ok=1; tsan_ok=1; app_ok=1; san_tests_ok=1
if [ -f build/sanitizer-passes.status ]; then
    grep -q 'asan=0' build/sanitizer-passes.status && asan_ok=0
    grep -q 'tsan=0' build/sanitizer-passes.status && tsan_ok=0
    grep -q 'app=0' build/sanitizer-passes.status && app_ok=0
    grep -q 'tests=0' build/sanitizer-passes.status && san_tests_ok=0
fi
if [ $asan_ok -ne 0 ] || [ $tsan_ok -ne 0 ] || [ $app_ok -ne 0 ]; then
    status=1
    echo "=== a sanitizer or app configure or build failed; the end of its output:"
    grep -E 'error|FAILED' build/sanitizer-passes.log | head -n 40
    tail -n 40 build/sanitizer-passes.log
fi
for tp in asan tsan; do
    if [ -f "build/ctest-$tp.log" ]; then
        echo "--- summary of $tp:"
        ctest_summary "build/ctest-$tp.log"
    fi
done
[ $san_tests_ok -eq 0 ] || status=1
[ $dev_ok -eq 0 ] || status=1

# The CI output keeps only its tail: name each failed test again here, with the end of its output.
failure_report() {
    local log name
    if grep -q 'not run or not passed' build/app-e2e-cases.log 2>/dev/null; then
        echo "=== app: e2e"
        cat build/app-e2e-cases.log
    fi
    for log in build/ctest-*.log; do
        [ -f "$log" ] || continue
        grep -q 'The following tests FAILED' "$log" || continue
        echo "=== failed in $log"
        sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
        grep -E 'Test +#[0-9]+: .*\*\*\*' "$log" | grep -v '\*\*\*Skipped' | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' |
            sort -u | head -n 5 | while read -r name; do
                local out
                out=$(awk -v n="$name" '
                    index($0, ": " n " ") && /Test +#/ { on = 1; next }
                    on && /^ *[0-9]+\/[0-9]+ Test +#|^ +Start +[0-9]+:/ { on = 0 }
                    on { print }' "$log" | grep -vE '^\[ +(RUN|OK) +\]')
                echo "--- where $name failed"
                grep -E -A8 ': Failure$|^watchdog:|ERROR: [A-Za-z]+Sanitizer|^SUMMARY: ' <<<"$out" | head -n 60 || true
                echo "--- last lines of $name"
                tail -n 15 <<<"$out"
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
