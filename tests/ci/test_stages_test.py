#!/usr/bin/env python3
"""A test stage cannot pass without its tests: every test preset of CMakePresets.json, run with a
filter that matches nothing, fails (ctest's no-tests rule), and "app: e2e" fails unless each case
its preset names ran and passed (scripts/check_ran_cases.py on a ctest log). A case that skips
itself is reported by ctest as skipped, not passed, both as a test of its own and inside an
executable run as one test, and the check counts it as not run."""

import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")

sys.path.insert(0, os.path.join(ROOT, "scripts"))
import check_ran_cases  # noqa: E402


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=120)


class EmptyFilters(unittest.TestCase):
    """The project's test presets over a project of one test per label, configured by the
    project's configure presets (compilers unused: the project has no language)."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="test-stages-")
        with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as f:
            presets = json.load(f)
        cls.test_presets = [p["name"] for p in presets["testPresets"]]
        scratch = copy.deepcopy(presets)
        for p in scratch["configurePresets"]:
            p.pop("cacheVariables", None)
        with open(os.path.join(cls.scratch.name, "CMakePresets.json"), "w") as f:
            json.dump(scratch, f)
        with open(os.path.join(cls.scratch.name, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(stages NONE)\n"
                    "enable_testing()\n"
                    "foreach(label unit gui stress e2e fuzz)\n"
                    "    add_test(NAME ${label}.one COMMAND ${CMAKE_COMMAND} -E true)\n"
                    "    set_tests_properties(${label}.one PROPERTIES LABELS ${label})\n"
                    "endforeach()\n")
        configured = {p["configurePreset"] for p in presets["testPresets"]}
        for name in sorted(configured):
            result = run([CMAKE, "--preset", name], cls.scratch.name)
            if result.returncode != 0:
                raise RuntimeError(f"cmake --preset {name} failed:\n{result.stdout}")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_every_test_preset_fails_when_its_filter_finds_no_test(self):
        self.assertGreaterEqual(len(self.test_presets), 6)
        for name in self.test_presets:
            with self.subTest(preset=name):
                empty = run([CTEST, "--preset", name, "-R", "no_such_test_xyz"], self.scratch.name)
                self.assertNotEqual(empty.returncode, 0, empty.stdout)
                self.assertIn("No tests were found", empty.stdout)
                # The same run passes once the no-tests rule is lifted: the failure above is the
                # rule's, not a broken build folder's.
                ignored = run([CTEST, "--preset", name, "-R", "no_such_test_xyz",
                               "--no-tests=ignore"], self.scratch.name)
                self.assertEqual(ignored.returncode, 0, ignored.stdout)


def passed_line(index, name, outcome="  Passed"):
    return f"{index}/3 Test #{index + 10}: {name} {'.' * 20}{outcome}    1.00 sec\n"


class AppE2eCases(unittest.TestCase):
    def setUp(self):
        self.names = check_ran_cases.named_cases(os.path.join(ROOT, "CMakePresets.json"),
                                                 "app-e2e")
        self.scratch = tempfile.TemporaryDirectory(prefix="app-e2e-cases-")

    def tearDown(self):
        self.scratch.cleanup()

    def check(self, log):
        path = os.path.join(self.scratch.name, "ctest-app-e2e.log")
        with open(path, "w") as f:
            f.write(log)
        return run([sys.executable, os.path.join(ROOT, "scripts", "check_ran_cases.py"),
                    "app-e2e", path], ROOT)

    def test_the_preset_names_its_five_cases(self):
        self.assertEqual(len(self.names), 5)
        self.assertIn("StartupE2E.FirstInstanceComesUpAndAKilledOneIsTakenOver", self.names)
        self.assertIn("ProgramLateAnswerE2E.AnswerAfterNoAnswerIsAckedAndEndedWithOneBye",
                      self.names)
        self.assertIn("ProgramLateAnswerE2E.StarvedBaresipsLateAnswerIsAckedAndEndedWithOneBye",
                      self.names)

    def test_passes_only_when_every_named_case_passed(self):
        first, second, *rest = self.names
        others = [(name, "  Passed") for name in rest]
        cases = {
            "all_passed": ([(first, "  Passed"), (second, "  Passed")] + others, 0),
            "one_renamed": ([(first, "  Passed"), (second + "Renamed", "  Passed")] + others, 1),
            "one_skipped": ([(first, "  Passed"), (second, "***Skipped")] + others, 1),
            "one_failed": ([(first, "  Passed"), (second, "***Failed")] + others, 1),
            "none_found": ([], 1),
        }
        for label, (rows, status) in cases.items():
            with self.subTest(case=label):
                log = "Test project /build/dev\n" + "".join(
                    passed_line(i + 1, name, outcome) for i, (name, outcome) in enumerate(rows))
                if not rows:
                    log += "No tests were found!!!\n"
                result = self.check(log)
                self.assertEqual(result.returncode, status, result.stdout)
                if status != 0:
                    self.assertIn("not run or not passed", result.stdout)
                    self.assertIn("  " + (second if rows else first), result.stdout)
                    self.assertEqual(label == "one_skipped",
                                     f"  {second} (skipped)" in result.stdout)
                if rows:
                    self.assertNotIn("  " + first, result.stdout)

    def test_a_log_that_is_missing_fails(self):
        result = run([sys.executable, os.path.join(ROOT, "scripts", "check_ran_cases.py"),
                      "app-e2e", os.path.join(self.scratch.name, "absent.log")], ROOT)
        self.assertEqual(result.returncode, 1, result.stdout)


# A fake GoogleTest executable of the cases CASES (Suite.Case: ok, skip or fail): it prints what
# GoogleTest prints for each case it runs and the summary, and exits with 1 when one failed. It
# runs every case, or the one --gtest_filter names; --gtest_list_tests lists them.
FAKE_GTEST = """#!/usr/bin/env python3
import sys
CASES = %r
args = sys.argv[1:]
if "--gtest_list_tests" in args:
    for suite in dict.fromkeys(n.split(".")[0] for n in CASES):
        print(suite + ".")
        for n in CASES:
            if n.startswith(suite + "."):
                print("  " + n.split(".")[1])
    sys.exit(0)
chosen = [a.split("=", 1)[1] for a in args if a.startswith("--gtest_filter=")]
run = {n: o for n, o in CASES.items() if not chosen or n == chosen[0]}
mark = {"ok": "[       OK ]", "skip": "[  SKIPPED ]", "fail": "[  FAILED  ]"}
for n, o in run.items():
    print("[ RUN      ] " + n)
    print(mark[o] + " " + n + " (0 ms)")
def listed(o):
    names = [n for n in run if run[n] == o]
    if names:
        print(mark[o] + " %%d test%%s, listed below:" %% (len(names), "" if len(names) == 1 else "s"))
        for n in names:
            print(mark[o] + " " + n)
print("[  PASSED  ] %%d tests." %% sum(o == "ok" for o in run.values()))
listed("skip")
listed("fail")
sys.exit(1 if "fail" in run.values() else 0)
"""


class SkippedCases(unittest.TestCase):
    """The project's test functions (cmake/ProjectTest.cmake) over fake GoogleTest executables:
    each one registered as one test (the unit label's way) and case by case (the e2e label's)."""

    FAKES = {
        "passes": {"Passes.A": "ok"},
        "skips": {"Skips.A": "ok", "Skips.B": "skip"},
        "skips_and_fails": {"Mixed.A": "skip", "Mixed.B": "fail", "Mixed.C": "ok"},
    }

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="skipped-cases-")
        src = os.path.join(cls.scratch.name, "src")
        os.mkdir(src)
        for name, cases in cls.FAKES.items():
            path = os.path.join(src, name + ".py")
            with open(path, "w") as f:
                f.write(FAKE_GTEST % cases)
            os.chmod(path, 0o755)
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(skips NONE)\n"
                    "enable_testing()\n"
                    # What the project's own build defines for the function list below.
                    "function(project_compiled_targets out which)\n"
                    "    set(${out} \"\" PARENT_SCOPE)\n"
                    "endfunction()\n"
                    "set(PROJECT_TESTS_PER_EXECUTABLE unit)\n"
                    f"include({ROOT}/cmake/ProjectTest.cmake)\n"
                    "foreach(name passes skips skips_and_fails)\n"
                    "    add_executable(${name} IMPORTED)\n"
                    "    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION\n"
                    "                          ${CMAKE_CURRENT_SOURCE_DIR}/${name}.py)\n"
                    "    project_discover_tests(${name} PROPERTIES LABELS unit)\n"
                    "    project_discover_tests(${name} DISCOVERY_MODE PRE_TEST\n"
                    "                           PROPERTIES LABELS e2e)\n"
                    "endforeach()\n")
        build = os.path.join(cls.scratch.name, "build")
        result = run([CMAKE, "-S", src, "-B", build], cls.scratch.name)
        if result.returncode != 0:
            raise RuntimeError(f"cmake failed:\n{result.stdout}")
        cls.logs = {label: run([CTEST, "--test-dir", build, "-L", label], build)
                    for label in ("unit", "e2e")}

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def outcomes(self, label):
        log = self.logs[label].stdout
        return {outcome: check_ran_cases.cases_with_outcome(log, outcome)
                for outcome in ("Passed", "Skipped", "Failed")}

    def test_an_executable_run_whole_is_skipped_when_a_case_skipped_and_none_failed(self):
        self.assertEqual(self.outcomes("unit"), {"Passed": {"passes"}, "Skipped": {"skips"},
                                                 "Failed": {"skips_and_fails"}},
                         self.logs["unit"].stdout)
        # A failed case fails the run beside a skipped one; a skipped one alone does not.
        self.assertNotEqual(self.logs["unit"].returncode, 0)

    def test_a_case_that_skipped_is_skipped_and_counts_as_not_run(self):
        log = self.logs["e2e"].stdout
        self.assertEqual(self.outcomes("e2e"),
                         {"Passed": {"Passes.A", "Skips.A", "Mixed.C"},
                          "Skipped": {"Skips.B", "Mixed.A"}, "Failed": {"Mixed.B"}}, log)
        self.assertNotIn("Skips.B", check_ran_cases.passed_cases(log))
        self.assertEqual({"Skips.B", "Mixed.A"}, check_ran_cases.skipped_cases(log))


if __name__ == "__main__":
    unittest.main()
