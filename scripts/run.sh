#!/usr/bin/env bash
# Installs the packages the program needs (the runtime set: no test peer, no server), builds the
# program (its own target, in build/app, configured without tests) and starts orvacast-vk.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --runtime
# The dev preset's compiler and flags (so ccache shares its objects with the dev build), in a
# folder of its own: without tests, the test libraries need not be installed. Configured once:
# the build configures again by itself when a CMake file changes, and a configure of its own at
# every start would rebuild the application shell (its generated resource list is written anew).
[ -f build/app/CMakeCache.txt ] || cmake --preset dev -B build/app -DBUILD_TESTING=OFF >/dev/null
cmake --build build/app --target orvacast-vk -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/app/app/orvacast-vk "$@"
