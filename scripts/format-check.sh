#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format 14 makes of it.
# One clang-format process per batch of files, a batch per core: the whole tree in seconds.
set -uo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
    echo "format-check: clang-format not found (install clang-format)" >&2
    exit 1
fi
jobs=$(nproc 2>/dev/null || echo 2)
# --dry-run --Werror names each file that would change as "<file>:<line>:<col>: error: ...".
out=$(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' 2>/dev/null |
      xargs -0 -r -n 50 -P "$jobs" "$fmt" --dry-run --Werror 2>&1 >/dev/null)
rc=$?
bad=$(printf '%s\n' "$out" | sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    while IFS= read -r f; do
        echo "format-check: $f is not formatted (run: $fmt -i $f)"
    done <<< "$bad"
    exit 1
fi
if [ $rc -ne 0 ]; then
    # clang-format itself failed (a file it cannot read, a bad .clang-format): show what it said.
    printf '%s\n' "$out" >&2
    echo "format-check: clang-format failed" >&2
    exit 1
fi
echo "format-check: ok"
