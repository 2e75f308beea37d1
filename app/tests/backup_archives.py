#!/usr/bin/env python3
"""Settings backup archives as other programs see them, with python's zipfile alone.

Usage:
  backup_archives.py check ARCHIVE DATA_DIR NAME...
      testzip passes; the entries are exactly NAME... (in any order) then "settings.ini.bak";
      every entry's bytes equal DATA_DIR/<name>. Prints "ok", else the first difference (exit 1).
  backup_archives.py extract ARCHIVE NAME OUT     writes one entry's bytes to OUT
  backup_archives.py tree DIR                     a data folder as a user's copy would hold it,
                                                  with a settings copy at its root
  backup_archives.py pyzip DIR ARCHIVE            DIR's tree (folders and files) into ARCHIVE
  backup_archives.py hostile OUT_DIR              the refused archives, one file each (below)
  backup_archives.py inside OUT_DIR               names that must stay inside the data folder
"""
import os
import random
import sys
import zipfile

SETTINGS = b"[Options]\nRTPPort=6000\n"
LOCAL = b"Name,Server,Protocol\r\nDesk,studio.example.org:5004,32\r\n"


def fail(text):
    print(text)
    sys.exit(1)


def check(archive, data_dir, names):
    with zipfile.ZipFile(archive) as z:
        bad = z.testzip()
        if bad is not None:
            fail("testzip: %s" % bad)
        got = z.namelist()
        if not got or got[-1] != "settings.ini.bak":
            fail("last entry: %r" % got[-1:])
        if sorted(got[:-1]) != sorted(names):
            fail("names: %r" % got)
        for name in names:
            with open(os.path.join(data_dir, name), "rb") as f:
                if z.read(name) != f.read():
                    fail("bytes differ: %s" % name)
    print("ok")


def extract(archive, name, out):
    with zipfile.ZipFile(archive) as z, open(out, "wb") as f:
        f.write(z.read(name))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def tree(root):
    write(os.path.join(root, "Phonebooks", "local.csv"), LOCAL)
    write(os.path.join(root, "Phonebooks", "URI.csv"), b"encrypted,AQIDBAUGBwgJCgsMDQ4PEA==\r\n")
    write(os.path.join(root, "top.ini"), b"[General]\nvalue=1\n")
    write(os.path.join(root, "settings.ini.bak"),
          SETTINGS + "[Files]\nRecordPath=/home/ana/Z\\xfcrich\n".encode("ascii"))


def pyzip(root, archive):
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            rel = os.path.relpath(folder, root)
            if rel != ".":
                z.write(folder, rel + "/")
            for name in sorted(files):
                path = os.path.join(folder, name)
                z.write(path, os.path.relpath(path, root))


def valid(z):
    z.writestr("Phonebooks/local.csv", LOCAL)
    z.writestr("settings.ini.bak", SETTINGS)


def hostile(out):
    os.makedirs(out, exist_ok=True)

    def make(name, fill, first=True):
        with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
            if first:
                valid(z)
            fill(z)

    make("dotdot.zip", lambda z: z.writestr(zipfile.ZipInfo("../x.csv"), b"escape"))
    make("dotdot_nested.zip",
         lambda z: z.writestr(zipfile.ZipInfo("Phonebooks/../../x.csv"), b"escape"))

    def zeros(z):
        info = zipfile.ZipInfo("Phonebooks/zero.csv")
        info.compress_type = zipfile.ZIP_DEFLATED
        block = bytes(1 << 20)
        with z.open(info, "w", force_zip64=False) as f:
            for _ in range(256):
                f.write(block)
    make("zero_256mib.zip", zeros)

    def many(z):
        for i in range(20000):
            z.writestr("Phonebooks/e%05d.csv" % i, b"x")
    make("entries_20000.zip", many)

    # Names no backup holds: control characters (a terminal would run the escape sequence), a
    # name longer than a file system allows, and links, also one that other entries go through.
    make("control_soh.zip", lambda z: z.writestr("Phonebooks/a\x01b.csv", b"soh"))
    make("control_esc.zip", lambda z: z.writestr("Phonebooks/\x1b[31mred.csv", b"esc"))
    make("name_300.zip", lambda z: z.writestr("Phonebooks/" + "n" * 296 + ".csv", b"long"))

    def link(name):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = 0o120777 << 16
        return info
    make("link.zip", lambda z: z.writestr(link("Phonebooks/link.csv"), b"/etc/passwd"))
    make("link_folder.zip",
         lambda z: (z.writestr(link("Phonebooks/dir"), b"/tmp"),
                    z.writestr("Phonebooks/dir/x.csv", b"through the link")))

    make("no_phonebooks.zip",
         lambda z: (z.writestr("report.csv", b"a,b\r\n"), z.writestr("settings.ini.bak", SETTINGS)),
         first=False)
    make("settings_missing.zip", lambda z: z.writestr("Phonebooks/local.csv", LOCAL), first=False)
    make("settings_empty.zip",
         lambda z: (z.writestr("Phonebooks/local.csv", LOCAL), z.writestr("settings.ini.bak", b"")),
         first=False)
    rng = random.Random(59)
    noise = bytes(rng.getrandbits(8) for _ in range(4096))
    make("settings_binary.zip",
         lambda z: (z.writestr("Phonebooks/local.csv", LOCAL),
                    z.writestr("settings.ini.bak", b"a=1\n\x00" + noise)),
         first=False)
    with open(os.path.join(out, "dotdot.zip"), "rb") as f:
        whole = f.read()
    write(os.path.join(out, "truncated.zip"), whole[: len(whole) // 2])
    write(os.path.join(out, "random.zip"), noise * 4)


def inside(out):
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, "inside.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        valid(z)
        z.writestr(zipfile.ZipInfo("C:\\x.csv"), b"drive")
        z.writestr(zipfile.ZipInfo("/abs.csv"), b"absolute")


def main():
    cmd = sys.argv[1]
    if cmd == "check":
        check(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif cmd == "extract":
        extract(sys.argv[2], sys.argv[3], sys.argv[4])
    elif cmd == "tree":
        tree(sys.argv[2])
    elif cmd == "pyzip":
        pyzip(sys.argv[2], sys.argv[3])
    elif cmd == "hostile":
        hostile(sys.argv[2])
    elif cmd == "inside":
        inside(sys.argv[2])
    else:
        fail("unknown command " + cmd)


if __name__ == "__main__":
    main()
