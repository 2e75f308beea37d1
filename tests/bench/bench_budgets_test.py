#!/usr/bin/env python3
"""Cases of scripts/bench_budgets.py on results as Google Benchmark writes them: every budget row
is judged, a goal against a base that did not run fails the table, a missed budget does not."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "bench_budgets.py")


def run(name, real_ms=None, cpu_ms=10.0, label=None, **counters):
    r = {"name": name, "run_name": name, "run_type": "iteration", "iterations": 3,
         "real_time": real_ms if real_ms is not None else cpu_ms, "cpu_time": cpu_ms,
         "time_unit": "ms"}
    if label is not None:
        r["label"] = label
    r.update(counters)
    return r


def median(name, cpu_ms, **counters):
    r = run(name, cpu_ms=cpu_ms, **counters)
    r.update({"name": name + "_median", "run_type": "aggregate", "aggregate_name": "median"})
    return r


class BudgetTable(unittest.TestCase):
    def table(self, files):
        """Runs the script on files {executable: [runs]}; (exit code, output, rows)."""
        with tempfile.TemporaryDirectory() as d:
            for exe, runs in files.items():
                with open(os.path.join(d, exe + ".json"), "w") as f:
                    json.dump({"context": {}, "benchmarks": runs}, f)
            out = os.path.join(d, "budgets.json")
            p = subprocess.run([sys.executable, SCRIPT, d, out], capture_output=True, text=True,
                               timeout=60)
            rows = None
            if os.path.exists(out):
                with open(out) as f:
                    rows = json.load(f)
            return p.returncode, p.stdout + p.stderr, rows

    def test_every_kind_of_budget_is_judged(self):
        code, output, rows = self.table({"kinds": [
            run("Fast", cpu_ms=1.0, budget_ns=2e6),
            run("Slow", cpu_ms=5.0, budget_ns=2e6),
            run("Rss", rss_growth_MiB=4.0, budget_rss_growth_MiB=16.0),
            run("Speed", x_speed=0.5, budget_x_speed=1.0),
            run("Ours/real_time", real_ms=50.0, cpu_ms=1.0, budget_x_base=0.8,
                label="base Theirs/real_time"),
            run("Theirs/real_time", real_ms=40.0, cpu_ms=1.0),
        ]})
        self.assertEqual(code, 0, output)
        verdicts = {r["benchmark"]: r["met"] for r in rows}
        self.assertEqual(verdicts, {"Fast": True, "Slow": False, "Rss": True, "Speed": False,
                                    "Ours/real_time": True})
        base = [r for r in rows if r["benchmark"] == "Ours/real_time"][0]
        self.assertAlmostEqual(base["measured"], 0.8)  # the base's real time over ours
        self.assertIn("OVER BUDGET", output)

    def test_a_base_that_did_not_run_fails_the_table(self):
        # The goal names the base by the name it is registered under; a function name is no
        # run name.
        for runs in (
                [run("DiraChunks/real_time", real_ms=90.0, budget_x_base=0.8,
                     label="base CurlDiraChunks/real_time"),
                 run("BM_CurlDiraChunks/real_time", real_ms=30.0)],
                [run("Deflate/0", budget_x_base=0.8, label="base ZlibDeflate/0")],
        ):
            with self.subTest(base=runs[0]["label"]):
                code, output, _ = self.table({"newsroom_bench": runs})
                self.assertNotEqual(code, 0, output)
                self.assertIn(runs[0]["label"][len("base "):], output)
                self.assertIn("did not run", output)

    def test_a_base_that_failed_counts_as_not_run(self):
        failed = run("Theirs", cpu_ms=1.0)
        failed["error_occurred"] = True
        code, output, _ = self.table({"e": [
            run("Ours", budget_x_base=1.0, label="base Theirs"), failed]})
        self.assertNotEqual(code, 0, output)

    def test_repetitions_are_judged_by_their_medians(self):
        code, output, rows = self.table({"reps": [
            run("Ours", cpu_ms=100.0, budget_x_base=1.0, label="base Theirs"),
            run("Theirs", cpu_ms=1.0),
            median("Ours", cpu_ms=10.0, budget_x_base=1.0, label="base Theirs"),
            median("Theirs", cpu_ms=20.0),
        ]})
        self.assertEqual(code, 0, output)
        self.assertEqual(len(rows), 1)
        self.assertAlmostEqual(rows[0]["measured"], 2.0)

    def test_files_that_are_no_results_are_left_out(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "side_by_side.json"), "w") as f:
                json.dump([{"setting": "x"}], f)
            with open(os.path.join(d, "broken.json"), "w") as f:
                f.write("{")
            out = os.path.join(d, "budgets.json")
            p = subprocess.run([sys.executable, SCRIPT, d, out], capture_output=True, text=True,
                               timeout=60)
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
            with open(out) as f:
                self.assertEqual(json.load(f), [])


if __name__ == "__main__":
    unittest.main()
