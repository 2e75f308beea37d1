#!/usr/bin/env python3
"""Fails unless every case a test preset names ran and passed in a ctest log.

Usage: scripts/check_ran_cases.py PRESET LOG

PRESET is a test preset of CMakePresets.json whose filter names its cases, as
"^(Suite.Case|Suite.Other)$" (app-e2e). ctest passes with fewer cases than that when a case was
renamed, removed or not built, or when it was skipped: its exit status says nothing about cases
its filter no longer finds, and a case that skipped itself (GTEST_SKIP, "***Skipped") does not
fail it. Each named case must have its "Passed" line in LOG (ctest's output); a skipped one
counts as not run, and is named so.
"""

import json
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))


def named_cases(presets_path, preset):
    """The case names of preset's name filter; raises ValueError when it names none."""
    with open(presets_path, encoding="utf-8") as f:
        presets = json.load(f)
    for p in presets.get("testPresets", []):
        if p.get("name") != preset:
            continue
        pattern = p.get("filter", {}).get("include", {}).get("name", "")
        match = re.fullmatch(r"\^\((.+)\)\$", pattern)
        if not match:
            raise ValueError(f'test preset {preset}: its name filter is not "^(A|B|...)$": '
                             f"{pattern!r}")
        names = [re.sub(r"\\(.)", r"\1", n) for n in match.group(1).split("|")]
        if any(not n or re.search(r"[\^$()\[\]*+?{}]", n) for n in names):
            raise ValueError(f"test preset {preset}: a name of its filter is a pattern: {pattern!r}")
        return names
    raise ValueError(f"no test preset {preset} in {presets_path}")


def cases_with_outcome(log_text, outcome):
    """The names of the tests ctest reports with outcome ("1/3 Test #5: Name ....   Passed",
    "2/3 Test #6: Other ....***Skipped")."""
    return set(re.findall(r"^\s*\d+/\d+\s+Test\s+#\d+: (\S+) \.*(?:\s+|\*\*\*)" + outcome
                          + r"\b", log_text, re.M))


def passed_cases(log_text):
    return cases_with_outcome(log_text, "Passed")


def skipped_cases(log_text):
    return cases_with_outcome(log_text, "Skipped")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    preset, log = argv[1], argv[2]
    try:
        expected = named_cases(os.path.join(ROOT, "CMakePresets.json"), preset)
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        passed, skipped = passed_cases(text), skipped_cases(text)
    except (OSError, ValueError) as e:
        print(f"check_ran_cases: {e}", file=sys.stderr)
        return 1
    missing = [n for n in expected if n not in passed]
    if missing:
        print(f"{preset}: {len(expected) - len(missing)} of its {len(expected)} cases ran and "
              f"passed; not run or not passed:")
        for n in missing:
            print(f"  {n} (skipped)" if n in skipped else f"  {n}")
        return 1
    print(f"{preset}: all {len(expected)} of its cases ran and passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
