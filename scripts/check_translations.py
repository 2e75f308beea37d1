#!/usr/bin/env python3
"""Checks the translation catalogues against what lupdate makes of the code.

    check_translations.py <catalogue folder> <updated folder>

<catalogue folder> holds the catalogues as kept (orvacast_<language>.ts) and each language's
glossary (glossary_<language>.txt); <updated folder> holds the same catalogues after lupdate ran
over the code. Prints one line per fault and exits with 1 when there is any:

- a source text of the code that is not in the catalogue (lupdate had to add it);
- an unfinished entry, an obsolete or vanished one (its text is gone from the code);
- a translation that drops or adds a %1/%n placeholder, an HTML tag or a line break of its
  source, loses the "&" accelerator of a source that has one, or is empty;
- a %n source without plural forms;
- a translation equal to its source while the source is not in the glossary's "[same]" list.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET
from collections import Counter

LANGUAGES = ("de", "fr", "es", "it", "nl", "pt")

PLACEHOLDER = re.compile(r"%L?(?:[1-9][0-9]?|n)")
# Only the tags Qt's rich text knows count as tags: "<none>" or "<Default>" are words.
HTML_TAGS = (
    "a b big blockquote body br center code dd div dl dt em font h1 h2 h3 h4 h5 h6 head hr "
    "html i img kbd li meta nobr ol p pre qt s samp small span strong style sub sup table "
    "tbody td tfoot th thead title tr tt u ul var"
).split()
TAG = re.compile(r"</?(%s)\b[^<>]*?/?>" % "|".join(HTML_TAGS), re.IGNORECASE)
ENTITY = re.compile(r"&(?:[A-Za-z]+|#[0-9]+|#x[0-9A-Fa-f]+);")


def has_accelerator(text):
    """True when text marks a shortcut letter: an "&" before a character, "&&" and entities
    ("&nbsp;") not counted."""
    text = ENTITY.sub("", text).replace("&&", "")
    return re.search(r"&[^\s&]", text) is not None


def tags(text):
    """The tags of text by name and kind (attributes may be translated: a link's title)."""
    return Counter(
        ("/" if m.group(0).startswith("</") else "") + m.group(1).lower()
        for m in TAG.finditer(text)
    )


def read_glossary_same(path):
    """The "[same]" section of a glossary: source texts that may stay as they are."""
    same = set()
    if not os.path.exists(path):
        return same
    section = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if re.fullmatch(r"\[[a-z]+\]", line.strip()):
                section = line.strip()
                continue
            if section == "[same]":
                same.add(line)
    return same


class Message:
    def __init__(self, context, element):
        self.context = context
        self.source = element.findtext("source") or ""
        self.comment = element.findtext("comment") or ""
        self.numerus = element.get("numerus") == "yes"
        tr = element.find("translation")
        self.kind = tr.get("type", "") if tr is not None else "unfinished"
        if tr is None:
            self.forms = []
        elif self.numerus:
            self.forms = [f.text or "" for f in tr.findall("numerusform")]
        else:
            self.forms = [tr.text or ""]

    @property
    def key(self):
        return (self.context, self.source, self.comment)

    def where(self):
        shown = self.source.replace("\n", "\\n")
        if len(shown) > 70:
            shown = shown[:67] + "..."
        return '%s "%s"' % (self.context, shown)


def read_catalogue(path):
    root = ET.parse(path).getroot()
    messages = []
    for context in root.iter("context"):
        name = context.findtext("name") or ""
        for element in context.iter("message"):
            messages.append(Message(name, element))
    return messages


def check_translation(message, same):
    """Faults of one finished entry's translation, as texts."""
    faults = []
    source = message.source
    if "%n" in source and not message.numerus:
        faults.append("has %n but no plural forms (tr() without a count)")
    if message.numerus and (len(message.forms) < 2 or any(not f for f in message.forms)):
        faults.append("lacks plural forms")
    for form in message.forms:
        if not form:
            if not message.numerus:
                faults.append("empty translation")
            continue
        if Counter(PLACEHOLDER.findall(form)) != Counter(PLACEHOLDER.findall(source)):
            faults.append("placeholders differ: %s" % form.replace("\n", "\\n"))
        if tags(form) != tags(source):
            faults.append("HTML tags differ: %s" % form.replace("\n", "\\n"))
        if form.count("\n") != source.count("\n"):
            faults.append(
                "line breaks differ (%d, source %d)" % (form.count("\n"), source.count("\n"))
            )
        if has_accelerator(source) and not has_accelerator(form):
            faults.append('loses the "&" accelerator: %s' % form)
        if form == source and source not in same and re.search(r"[^\W\d_]", source):
            faults.append('equals its source and is not in the glossary\'s "[same]" list')
    return faults


def check_language(folder, updated_folder, language):
    """Fault lines for one language."""
    name = "orvacast_%s.ts" % language
    kept_path = os.path.join(folder, name)
    updated_path = os.path.join(updated_folder, name)
    if not os.path.exists(kept_path):
        return ["%s: missing" % name]
    kept = {m.key for m in read_catalogue(kept_path)}
    same = read_glossary_same(os.path.join(folder, "glossary_%s.txt" % language))
    lines = []
    for message in read_catalogue(updated_path):
        if message.key not in kept:
            fault = "not in the catalogue (run scripts/update-translations.sh)"
        elif message.kind in ("obsolete", "vanished"):
            fault = "%s: the code no longer has this text" % message.kind
        elif message.kind == "unfinished":
            fault = "unfinished"
        else:
            for fault in check_translation(message, same):
                lines.append("%s: %s: %s" % (name, message.where(), fault))
            continue
        lines.append("%s: %s: %s" % (name, message.where(), fault))
    return lines


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    lines = []
    for language in LANGUAGES:
        lines += check_language(argv[1], argv[2], language)
    for line in lines:
        print(line)
    if lines:
        print("translations: %d faults" % len(lines))
        return 1
    print("translations: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
