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
# Every benchmark's budget beside its figure (counters of tests/support/bench_budget.h), one row
# each in build/bench/budgets.json and on the terminal. A ratio above 1 misses the budget; the
# run still succeeds, since budgets are goals, not assertions.
python3 - build/bench build/bench/budgets.json <<'PY'
import glob, json, os, statistics, sys
NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    try:
        runs = json.load(open(path)).get("benchmarks")
    except (ValueError, AttributeError):
        continue
    if not isinstance(runs, list):
        continue
    # Each benchmark's figures: its median when repetitions were asked for, else its one run.
    byname, medians = {}, {}
    for r in runs:
        if "error_occurred" in r:
            continue
        if r.get("run_type") == "aggregate":
            if r.get("aggregate_name") == "median":
                medians[r["run_name"]] = [r]
        else:
            byname.setdefault(r.get("run_name", r["name"]), []).append(r)
    byname.update(medians)
    # A benchmark timed on the wall clock (UseRealTime: its run name ends in "/real_time", as
    # for work done by a child process) is compared by its real time.
    def cpu_ns(name):
        key = "real_time" if name.endswith("/real_time") else "cpu_time"
        return statistics.median(r[key] * NS[r["time_unit"]] for r in byname[name])
    def counter(name, key):
        return statistics.median(r[key] for r in byname[name])
    exe = os.path.splitext(os.path.basename(path))[0]
    for name, reps in byname.items():
        first = reps[0]
        for key in sorted(k for k in first if k.startswith("budget_")):
            budget = counter(name, key)
            what = key[len("budget_"):]
            if what == "ns":
                goal, measured = "cpu ns <=", cpu_ns(name)
            elif what == "x_base":
                base = first.get("label", "").split("base ")[-1]
                if base not in byname:
                    print("bench: %s %s: its base %s did not run" % (exe, name, base))
                    continue
                goal, measured = "x %s >=" % base, cpu_ns(base) / cpu_ns(name)
            elif what == "x_realtime":
                continue  # the same budget as budget_ns, counted in deadlines
            elif what.startswith("x_"):
                goal, measured = what + " >=", counter(name, what)
            else:
                goal, measured = what + " <=", counter(name, what)
            least = goal.endswith(">=")
            ratio = (budget / measured if measured else float("inf")) if least else measured / budget
            rows.append({"executable": exe, "benchmark": name, "goal": goal, "budget": budget,
                         "measured": measured, "ratio": ratio, "met": ratio <= 1.0})
json.dump(rows, open(sys.argv[2], "w"), indent=1)
for o in rows:
    print("bench: %-22s %-48s %-28s budget %-12.4g measured %-12.4g ratio %.3f%s" % (
        o["executable"], o["benchmark"], o["goal"], o["budget"], o["measured"], o["ratio"],
        "" if o["met"] else "  OVER BUDGET"))
PY
exit "$status"
