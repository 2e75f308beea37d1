#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format 14 makes of it.
set -uo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
    echo "format-check: clang-format not found (install clang-format)" >&2
    exit 1
fi
bad=0
while IFS= read -r -d '' f; do
    if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "format-check: $f is not formatted (run: $fmt -i $f)"
        bad=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' 2>/dev/null)
[ $bad -eq 0 ] && echo "format-check: ok"
exit $bad
