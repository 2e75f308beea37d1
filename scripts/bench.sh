#!/usr/bin/env bash
# Builds the preset "release" (RelWithDebInfo, benchmarks only) and runs every benchmark
# executable, each writing its results as JSON to build/bench/<name>.json.
#   scripts/bench.sh [extra benchmark arguments, e.g. --benchmark_filter=Opus]
# Builds with -j3 unless JOBS says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-3}"

cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs"

list=build/release/benchmarks.txt
if [[ ! -s "$list" ]]; then
    echo "bench: no benchmarks listed in $list" >&2
    exit 1
fi
mkdir -p build/bench
status=0
while IFS= read -r exe; do
    [[ -n "$exe" ]] || continue
    name="$(basename "$exe")"
    echo "bench: $name"
    if ! "$exe" --benchmark_out="build/bench/$name.json" --benchmark_out_format=json "$@"; then
        echo "bench: $name failed" >&2
        status=1
    fi
done <"$list"
exit "$status"
