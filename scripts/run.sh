#!/usr/bin/env bash
# Installs the packages the program needs (the runtime set: no test peer, no server), builds the
# program (its own target, optimised, in build/app, configured without tests) and starts orvacast-vk.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --runtime
# The app preset: the dev build's compiler (so its warnings are the ones the tests saw), optimised
# and with NDEBUG and QT_NO_DEBUG, so a developer check that fails on air takes its fallback
# instead of ending the broadcast. Configured once for that preset: the build configures again by
# itself when a CMake file changes, and a configure at every start would rebuild the application
# shell (its generated resource list is written anew). A folder configured by an earlier version
# of this script (a Debug build) is configured anew with the preset.
if ! grep -qs '^CMAKE_BUILD_TYPE:STRING=RelWithDebInfo$' build/app/CMakeCache.txt; then
    cmake --preset app >/dev/null
fi
cmake --build --preset app -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/app/app/orvacast-vk "$@"
