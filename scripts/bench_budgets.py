#!/usr/bin/env python3
"""Every benchmark's budget beside its figure (the counters of tests/support/bench_budget.h).

Usage: bench_budgets.py BENCH_DIR OUT_JSON
  Reads every BENCH_DIR/*.json that Google Benchmark wrote, and writes one row per budget to
  OUT_JSON and to the terminal. A ratio above 1 misses the budget; the run still succeeds, since
  budgets are goals, not assertions. A goal against a base (budget_x_base) whose base did not run
  cannot be judged: the row says so and the script fails, since a row that is never judged hides
  a missed goal (a base registered under another name than its label gives, or filtered out).
"""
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
                goal = "x %s >=" % base
                if base not in byname:
                    rows.append({"executable": exe, "benchmark": name, "goal": goal,
                                 "budget": budget, "measured": None, "ratio": None,
                                 "met": False, "judged": False, "base": base})
                    continue
                measured = cpu_ns(base) / cpu_ns(name)
            elif what == "x_realtime":
                continue  # the same budget as budget_ns, counted in deadlines
            elif what.startswith("x_"):
                goal, measured = what + " >=", counter(name, what)
            else:
                goal, measured = what + " <=", counter(name, what)
            least = goal.endswith(">=")
            ratio = (budget / measured if measured else float("inf")) if least else measured / budget
            rows.append({"executable": exe, "benchmark": name, "goal": goal, "budget": budget,
                         "measured": measured, "ratio": ratio, "met": ratio <= 1.0,
                         "judged": True})
json.dump(rows, open(sys.argv[2], "w"), indent=1)
for o in rows:
    if o["judged"]:
        print("bench: %-22s %-48s %-28s budget %-12.4g measured %-12.4g ratio %.3f%s" % (
            o["executable"], o["benchmark"], o["goal"], o["budget"], o["measured"], o["ratio"],
            "" if o["met"] else "  OVER BUDGET"))
    else:
        print("bench: %-22s %-48s %-28s budget %-12.4g NOT JUDGED: the base did not run" % (
            o["executable"], o["benchmark"], o["goal"], o["budget"]))
unjudged = [o for o in rows if not o["judged"]]
for o in unjudged:
    print("bench: %s %s names the base %s, which did not run" % (
        o["executable"], o["benchmark"], o["base"]), file=sys.stderr)
sys.exit(1 if unjudged else 0)
