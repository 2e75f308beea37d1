#!/usr/bin/env python3
"""Cases of scripts/check_translations.py: one catalogue entry each, kept and updated as lupdate
leaves them, and the fault the check must name (or none)."""

import os
import subprocess
import sys
import tempfile
import unittest
from xml.sax.saxutils import escape

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_translations.py")


def entry(source, translation, kind="", numerus=False):
    attributes = ' type="%s"' % kind if kind else ""
    if numerus:
        forms = "".join("<numerusform>%s</numerusform>" % escape(f) for f in translation)
        return '<message numerus="yes"><source>%s</source><translation%s>%s</translation></message>' % (
            escape(source), attributes, forms)
    return "<message><source>%s</source><translation%s>%s</translation></message>" % (
        escape(source), attributes, escape(translation))


def catalogue(messages):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="de">'
            "<context><name>Options</name>%s</context></TS>\n" % "".join(messages))


# (name, kept entry, updated entry (None: as kept), fault expected in the output or None)
CASES = [
    ("finished", entry("&Cancel", "&Abbrechen"), None, None),
    ("unfinished", entry("Cancel", "", "unfinished"), None, "unfinished"),
    ("vanished", entry("Cancel", "Abbrechen"), entry("Cancel", "Abbrechen", "vanished"),
     "vanished: the code no longer has this text"),
    ("obsolete", entry("Cancel", "Abbrechen"), entry("Cancel", "Abbrechen", "obsolete"),
     "obsolete"),
    ("missing", "", entry("Cancel", "", "unfinished"), "not in the catalogue"),
    ("placeholder dropped", entry("Call %1 now", "Jetzt anrufen"), None, "placeholders differ"),
    ("placeholder added", entry("Call now", "%1 anrufen"), None, "placeholders differ"),
    ("placeholders reordered", entry("%1 of %2", "%2: %1"), None, None),
    ("tag dropped", entry("<b>%1</b> failed", "%1 fehlgeschlagen"), None, "HTML tags differ"),
    ("tag attribute translated", entry('<a title="Help">x</a>', '<a title="Hilfe">x</a>'), None,
     None),
    ("angle brackets are no tag", entry("<none>", "<keine>"), None, None),
    ("line break dropped", entry("No server.\nTry again.", "Kein Server. Nochmal."), None,
     "line breaks differ"),
    ("accelerator lost", entry("&Quit", "Beenden"), None, 'loses the "&" accelerator'),
    ("ampersand pair is no accelerator", entry("Rock && Roll", "Rock und Roll"), None, None),
    ("entity is no accelerator", entry("a&nbsp;b", "a b"), None, None),
    ("empty translation", entry("Cancel", ""), None, "empty translation"),
    ("same as source, not listed", entry("Stereo", "Stereo"), None, "equals its source"),
    ("same as source, listed", entry("SIP", "SIP"), None, None),
    ("same as source, no letters", entry("00:00:00", "00:00:00"), None, None),
    ("count without plural forms", entry("%n files", "%n Dateien"), None, "no plural forms"),
    ("plural form missing", entry("%n files", ["%n Datei", ""], numerus=True), None,
     "lacks plural forms"),
    ("plural forms", entry("%n files", ["%n Datei", "%n Dateien"], numerus=True), None, None),
    ("plural form drops %n", entry("%n files", ["eine Datei", "%n Dateien"], numerus=True), None,
     "placeholders differ"),
]

GLOSSARY = """# Glossary for German
[terms]
station\tGegenstelle
[same]
# Source texts kept as they are
SIP
"""


class CheckTranslations(unittest.TestCase):
    def run_check(self, kept, updated):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "kept"))
            os.mkdir(os.path.join(folder, "updated"))
            for lang in ("de", "fr", "es", "it", "nl", "pt"):
                for sub, messages in (("kept", kept), ("updated", updated)):
                    with open(os.path.join(folder, sub, "orvacast_%s.ts" % lang), "w") as f:
                        f.write(catalogue(messages))
                with open(os.path.join(folder, "kept", "glossary_%s.txt" % lang), "w") as f:
                    f.write(GLOSSARY)
            return subprocess.run(
                [sys.executable, SCRIPT, os.path.join(folder, "kept"), os.path.join(folder, "updated")],
                capture_output=True, text=True)

    def test_cases(self):
        for name, kept, updated, fault in CASES:
            with self.subTest(name):
                result = self.run_check([kept], [updated if updated is not None else kept])
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertIn("translations: ok", result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    # Each of the six languages names the fault and the entry's context.
                    lines = [l for l in result.stdout.splitlines() if fault in l]
                    self.assertEqual(len(lines), 6, result.stdout)
                    self.assertIn("Options", lines[0])

    def test_every_fault_of_a_catalogue_is_named(self):
        messages = [entry("&Quit", "Beenden"), entry("Call %1", "Anrufen"), entry("Ok", "OK")]
        result = self.run_check(messages, messages)
        self.assertEqual(result.returncode, 1)
        self.assertIn("translations: 12 faults", result.stdout)


if __name__ == "__main__":
    unittest.main()
