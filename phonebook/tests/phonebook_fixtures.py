#!/usr/bin/env python3
"""Fixtures for the phonebook tests, made and read with python's own csv and zipfile modules.

Usage:
  phonebook_fixtures.py rows OUT COUNT PREFIX [GROUPS [LOCKED]]
                                                         profile CSV of COUNT stations named
                                                         PREFIX0...; GROUPS: comma-separated
                                                         "Folder" values taken in turn; LOCKED:
                                                         the "Locked" column's value
  phonebook_fixtures.py table OUT JSON                   profile CSV of {"header": [...],
                                                         "rows": [[...], ...]}
  phonebook_fixtures.py read FILE                        JSON {"header", "rows", "crlf"}: crlf is
                                                         true when every line ends with CR LF
  phonebook_fixtures.py zip OUT NAME=PATH...             a zip archive, names kept as given
  phonebook_fixtures.py zipzero OUT NAME BYTES           one deflated entry of BYTES zero bytes
  phonebook_fixtures.py zipmany OUT COUNT PATH           COUNT entries i.png holding PATH's bytes
  phonebook_fixtures.py truncate IN OUT KEEP             the first KEEP bytes of IN
  phonebook_fixtures.py bigpng OUT WIDTH HEIGHT          a PNG whose header claims that size
"""
import csv
import io
import json
import struct
import sys
import zipfile
import zlib


def write_csv(path, header, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(header)
        w.writerows(rows)


def rows_cmd(out, count, prefix, groups="", locked=""):
    names = groups.split(",") if groups else [""]
    header = ["profile", "Server", "User", "Password", "Protocol", "Folder"]
    if locked:
        header.append("Locked")
    rows = []
    for i in range(int(count)):
        row = ["%s%d" % (prefix, i), "host%d.example:5004" % i, "user%d" % i,
               "pw,\"%d\"" % i, "RTP", names[i % len(names)]]
        if locked:
            row.append(locked)
        rows.append(row)
    write_csv(out, header, rows)


def read_cmd(path):
    raw = open(path, "rb").read()
    crlf = raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n")
    reader = csv.reader(io.StringIO(raw.decode("utf-8"), newline=""))
    lines = list(reader)
    print(json.dumps({"header": lines[0] if lines else [], "rows": lines[1:], "crlf": crlf}))


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def bigpng_cmd(out, width, height):
    ihdr = struct.pack(">IIBBBBB", int(width), int(height), 8, 2, 0, 0, 0)
    idat = zlib.compress(b"\x00" * 64)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) +
            png_chunk(b"IEND", b""))
    open(out, "wb").write(data)


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    a = argv[2:]
    if cmd == "rows":
        rows_cmd(*a)
    elif cmd == "table":
        spec = json.loads(a[1])
        write_csv(a[0], spec["header"], spec["rows"])
    elif cmd == "read":
        read_cmd(a[0])
    elif cmd == "zip":
        with zipfile.ZipFile(a[0], "w", zipfile.ZIP_DEFLATED) as z:
            for pair in a[1:]:
                name, path = pair.split("=", 1)
                info = zipfile.ZipInfo(name)
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, open(path, "rb").read())
    elif cmd == "zipzero":
        with zipfile.ZipFile(a[0], "w", zipfile.ZIP_DEFLATED) as z:
            info = zipfile.ZipInfo(a[1])
            info.compress_type = zipfile.ZIP_DEFLATED
            with z.open(info, "w", force_zip64=False) as f:
                block = b"\x00" * (1 << 20)
                left = int(a[2])
                while left > 0:
                    f.write(block[:min(left, len(block))])
                    left -= len(block)
    elif cmd == "zipmany":
        data = open(a[2], "rb").read()
        with zipfile.ZipFile(a[0], "w", zipfile.ZIP_STORED) as z:
            for i in range(int(a[1])):
                z.writestr("%d.png" % i, data)
    elif cmd == "truncate":
        open(a[1], "wb").write(open(a[0], "rb").read()[:int(a[2])])
    elif cmd == "bigpng":
        bigpng_cmd(*a)
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
