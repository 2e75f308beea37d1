#!/usr/bin/env bash
# Installs the packages, builds the program (its own target only: no tests) and starts orvacast-vk.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target orvacast-vk -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/dev/app/orvacast-vk "$@"
