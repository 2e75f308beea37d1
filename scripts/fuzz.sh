#!/usr/bin/env bash
# Runs one libFuzzer target for a while over a working copy of its checked-in seeds.
# Usage: scripts/fuzz.sh TARGET [SECONDS]
#   TARGET   a target name with or without its fuzz_ prefix (rtp_receive, fuzz_sip_digest...)
#   SECONDS  how long to fuzz (default 600)
# Configures and builds the fuzz preset's target when needed (build/fuzz). The working corpus is
# build/fuzz/fuzz-work/TARGET/corpus: seeded from tests/fuzz/corpus/TARGET on every run, and kept
# between runs, so new inputs never land in the checked-in corpus. Crash, timeout and leak files
# go to build/fuzz/fuzz-work/TARGET/artifacts. Prints executions, coverage and what was found.
# Environment: FUZZ_JOBS (default 3) for the build; FUZZ_ARGS adds libFuzzer flags (for example
# "-fork=2 -ignore_crashes=1" to go on past a known crash).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# Every target the build has: the names of tests/fuzz/CMakeLists.txt's project_fuzzer() calls.
mapfile -t kTargets < <(sed -n 's/^[[:space:]]*project_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' \
    "$root/tests/fuzz/CMakeLists.txt")

usage() {
    echo "usage: $0 TARGET [SECONDS]" >&2
    echo "targets: ${kTargets[*]}" >&2
    exit 2
}

# The flags a target needs beyond the default -max_len=4096. -max_len: room for the longest
# inputs worth trying (two datagrams of 2047 bytes, the receiver's limit, for rtp_receive; one
# such payload and its header for payload_dispatch; a dozen SIP messages for sipua_receive, and
# one past the library's 16 kB message limit; a phonebook or zip archive of some entries).
# -len_control=0 for the packet targets: length control otherwise keeps long runs far below a
# full 2047-byte payload. -close_fd_mask closes the output the code under test writes (2 its
# stderr, 3 its stdout too, where libosip2 traces every message it cannot parse); libFuzzer's
# own lines still reach the log.
declare -A kFlags=(
    [rtp_receive]="-max_len=4200 -len_control=0"
    [payload_dispatch]="-max_len=2100 -len_control=0"
    [sipua_receive]="-close_fd_mask=3 -max_len=20000"
    [sdp_offer]="-close_fd_mask=3 -max_len=4096"
    [sip_digest]="-close_fd_mask=3 -max_len=4096"
    [sip_stream_frame]="-max_len=8192"
    [profile_csv]="-close_fd_mask=3 -max_len=16384"
    [profiles_xml]="-close_fd_mask=3 -max_len=16384"
    [zip_reader]="-max_len=16384"
    [zip_writer]="-max_len=8192"
    [remote_config]="-close_fd_mask=2 -max_len=8192"
)
kDefaultFlags="-max_len=4096"

[[ $# -ge 1 && $# -le 2 ]] || usage
name=${1#fuzz_}
seconds=${2:-600}
known=0
for t in "${kTargets[@]}"; do
    [[ $t == "$name" ]] && known=1
done
[[ $known -eq 1 ]] || { echo "unknown fuzz target: $1" >&2; usage; }
flags=${kFlags[$name]:-$kDefaultFlags}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "SECONDS must be a positive number" >&2; exit 2; }

build=$root/build/fuzz
seeds=$root/tests/fuzz/corpus/$name
target=fuzz_$name

cd "$root"
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake --preset fuzz >/dev/null
fi
if ! cmake --build --preset fuzz -j"${FUZZ_JOBS:-3}" --target "$target"; then
    echo "fuzz.sh: $target is not built (no such target in this tree, or its build failed)" >&2
    exit 1
fi
binary=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name "$target" -perm -u+x | head -n 1)
[[ -n $binary ]] || { echo "fuzz.sh: $target built, but its binary was not found" >&2; exit 1; }

work=$build/fuzz-work/$name
mkdir -p "$work/corpus" "$work/artifacts"
if [[ -d $seeds ]]; then
    cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
fi
dict=()
if [[ -f $root/tests/fuzz/$name.dict ]]; then
    dict=("-dict=$root/tests/fuzz/$name.dict")
fi
log=$work/last-run.log

# The sanitizer settings of ctest's asan pass (CMakePresets.json), its leak suppressions among
# them: without them the libraries' allocations kept until exit end every run as a leak.
# Options already set come first, so that the preset's win where both set one.
while IFS='=' read -r name value; do
    export "$name=${!name:+${!name}:}$value"
done < <(python3 - "$root/CMakePresets.json" "$root" <<'PY'
import json, sys
presets = json.load(open(sys.argv[1]))
for preset in presets.get("testPresets", []):
    if preset.get("name") == "asan":
        for name, value in preset.get("environment", {}).items():
            print(f"{name}={value.replace('${sourceDir}', sys.argv[2])}")
PY
)
before=$(find "$work/artifacts" -type f | wc -l)

echo "fuzz.sh: $target for ${seconds} s; corpus $work/corpus; log $log"
set +e
# shellcheck disable=SC2086 # the flags are words
"$binary" $flags ${FUZZ_ARGS:-} "${dict[@]}" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$log" 2>&1
status=$?
set -e

# The last status line ("#N DONE/pulse/NEW ... cov: C ft: F corp: ...") and the final statistics.
last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
[[ -n $execs ]] || execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")  # -fork runs print no stat:: lines
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
corp=$(sed -n 's/.* corp: \([0-9]*\(\/[0-9a-zA-Z]*\)\{0,1\}\).*/\1/p' <<<"$last")
rate=$(sed -n 's/.* exec\/s:\{0,1\} \([0-9]*\).*/\1/p' <<<"$last")
echo "fuzz.sh: $target exit $status: executions ${execs:-?}, cov ${cov:-?}, ft ${ft:-?}," \
    "corpus ${corp:-?}, ${rate:-?} exec/s"
after=$(find "$work/artifacts" -type f | wc -l)
if [[ $after -gt $before || $status -ne 0 ]]; then
    grep -E '^==[0-9]+==ERROR|^SUMMARY|deadly signal|Test unit written' "$log" | head -n 20 || true
fi
if [[ $after -gt 0 ]]; then
    echo "fuzz.sh: findings in $work/artifacts:"
    find "$work/artifacts" -type f -printf '  %p (%s bytes)\n'
fi
exit $status
