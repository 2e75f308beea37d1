#!/usr/bin/env python3
"""Reads a settings ini file as another program would, with python's configparser alone.

Usage:
  settings_ini.py dump FILE     JSON {section: {key: value}}

The keys and values come back as the application meant them: QSettings' own key escaping is
undone ("%XX" and "%UXXXX" for a character, "\\" for a sub-group's "/"), then the escaping of
the values (quotes, backslash escapes, "@@" for a leading "@"). In the groups of station names,
"LastUsed" and "LastAccessEn", a name's "/" is stored as "%2F" and its "%" as "%25": exactly
these two are decoded there, left to right.
"""
import configparser
import json
import re
import sys

STATION_GROUPS = ("LastUsed", "LastAccessEn")


def qt_key(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            out.append("/")
            i += 1
        elif c == "%" and text[i + 1:i + 2] == "U" and re.fullmatch(r"[0-9A-Fa-f]{4}", text[i + 2:i + 6] or ""):
            out.append(chr(int(text[i + 2:i + 6], 16)))
            i += 6
        elif c == "%" and re.fullmatch(r"[0-9A-Fa-f]{2}", text[i + 1:i + 3] or ""):
            out.append(chr(int(text[i + 1:i + 3], 16)))
            i += 3
        else:
            out.append(c)
            i += 1
    return "".join(out)


def qt_value(text):
    simple = {"a": "\a", "b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
        elif c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n in simple:
                out.append(simple[n])
                i += 2
            elif n == "x":
                m = re.match(r"[0-9A-Fa-f]+", text[i + 2:])
                out.append(chr(int(m.group(0), 16)) if m else "x")
                i += 2 + (len(m.group(0)) if m else 0)
            elif n in "01234567":
                m = re.match(r"[0-7]+", text[i + 1:])
                out.append(chr(int(m.group(0), 8)))
                i += 1 + len(m.group(0))
            else:
                out.append(n)
                i += 2
        else:
            out.append(c)
            i += 1
    value = "".join(out)
    return value[1:] if value.startswith("@@") else value


def station_name(key):
    out = []
    i = 0
    while i < len(key):
        if key.startswith("%2F", i):
            out.append("/")
            i += 3
        elif key.startswith("%25", i):
            out.append("%")
            i += 3
        else:
            out.append(key[i])
            i += 1
    return "".join(out)


def dump(path):
    parser = configparser.RawConfigParser(delimiters=("=",), interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    result = {}
    for section in parser.sections():
        group = qt_key(section)
        entries = {}
        for key, raw in parser.items(section, raw=True):
            name = qt_key(key)
            if group in STATION_GROUPS:
                name = station_name(name)
            entries[name] = qt_value(raw)
        result[group] = entries
    return result


def main(argv):
    if len(argv) == 3 and argv[1] == "dump":
        json.dump(dump(argv[2]), sys.stdout, ensure_ascii=True, sort_keys=True)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
