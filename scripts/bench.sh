#!/usr/bin/env bash
# Builds the preset "release" (RelWithDebInfo, benchmarks only) and runs every benchmark
# executable, each writing its results as JSON to build/bench/<name>.json.
#   scripts/bench.sh [extra benchmark arguments, e.g. --benchmark_filter=Opus]
# Each benchmark states its budget (tests/support/bench_budget.h); build/bench/budgets.json puts
# every budget beside its figure. On a busy machine the goals against another benchmark (x_base)
# are steadier with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the
# table then takes the medians.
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

# Layer II side by side: each encoder's frames per second as a ratio to twolame's at the same
# setting, with the quality counters, in build/bench/mp2_side_by_side.json.
if [[ -s build/bench/mp2_bench.json ]]; then
    python3 - build/bench/mp2_bench.json build/bench/mp2_side_by_side.json <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
runs = [r for r in runs if r.get("run_type", "iteration") == "iteration" and "label" in r]
rows = {}
for r in runs:
    coder, setting = r["label"].split(", base ")[0].split(" ", 1)
    rows.setdefault(setting, {})[coder] = r
out = []
for setting, coders in rows.items():
    base = coders.get("twolame")
    for coder, r in coders.items():
        out.append({
            "setting": setting, "encoder": coder,
            "frames_per_second": r["items_per_second"], "x_realtime": r["x_realtime"],
            "ratio_to_twolame": r["items_per_second"] / base["items_per_second"] if base else None,
            "segsnr_db": r["segsnr_db"], "nmr_worst_db": r["nmr_worst_db"],
            "nmr_frames_over": r["nmr_frames_over"],
        })
json.dump(out, open(sys.argv[2], "w"), indent=1)
for o in out:
    print("bench: %-36s %-16s %8.0f frames/s  x%.2f of twolame  segSNR %.2f dB  NMR %.2f dB %.3f" % (
        o["setting"], o["encoder"], o["frames_per_second"], o["ratio_to_twolame"] or 0,
        o["segsnr_db"], o["nmr_worst_db"], o["nmr_frames_over"]))
PY
fi
# Every benchmark's budget beside its figure, one row each in build/bench/budgets.json and on the
# terminal (scripts/bench_budgets.py). A goal against a base that did not run fails the run.
if ! python3 scripts/bench_budgets.py build/bench build/bench/budgets.json; then
    echo "bench: the budget table failed (a row that could not be judged is named above)" >&2
    status=1
fi
exit "$status"
