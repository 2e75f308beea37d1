#!/usr/bin/env bash
# Installs the packages, builds the program and starts orvacast-vk.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/dev/app/orvacast-vk "$@"
