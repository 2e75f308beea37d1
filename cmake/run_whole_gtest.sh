#!/usr/bin/env bash
# run_whole_gtest.sh <executable> [arguments]: runs a GoogleTest executable as one ctest test for
# all its cases (project_discover_tests), its output passed on as it comes. Exits with its status,
# or with 77, the test's SKIP_RETURN_CODE, when it passed and a case skipped itself (GTEST_SKIP):
# ctest then reports the test as skipped, not passed. A SKIP_REGULAR_EXPRESSION cannot tell this
# for many cases in one run: ctest lets its match win over a failed status, so a case that failed
# beside one that skipped would pass unseen.
set -u
"$@" 2>&1 | awk '
    { print; fflush() }
    /^\[  SKIPPED \] [0-9]+ tests?, listed below:/ { skipped = 1 }
    END { exit skipped }'
status=("${PIPESTATUS[@]}")
if [ "${status[0]}" -gt 128 ]; then
    # Ended by a signal: so does this script, so that ctest names it (a crash, an abort).
    kill -s "$((status[0] - 128))" $$
fi
[ "${status[0]}" -eq 0 ] && [ "${status[1]}" -eq 1 ] && exit 77
exit "${status[0]}"
