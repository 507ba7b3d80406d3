#!/usr/bin/env python3
"""Writes Fallout 2 archives of a given shape for the benchmarks, straight
from the format (the program is not used to make them):

  make-archive.py OUT --layout flat --count N      N small files in one folder
  make-archive.py OUT --layout folders --count N   N small files, each in a folder of its own
  make-archive.py OUT --bomb MEGABYTES            one entry of MEGABYTES of zeros, deflated

--zip ZIP also writes a zip holding the same names and contents (stored), for
`unzip -l`. Names are written in the game's order (ASCII letters folded to
lower case), as every archive Crateview writes is.
"""
import argparse
import struct
import zipfile
import zlib


def game_key(name):
    return name.lower().encode("latin-1")


def write_archive(path, entries):
    """entries: (name, flag, real size, body bytes) in any order."""
    entries = sorted(entries, key=lambda e: game_key(e[0]))
    with open(path, "wb") as out:
        records = []
        offset = 0
        for name, flag, real, body in entries:
            out.write(body)
            records.append((name.encode("latin-1"), flag, real, len(body), offset))
            offset += len(body)
        directory = bytearray(struct.pack("<I", len(records)))
        for name, flag, real, packed, at in records:
            directory += struct.pack("<I", len(name)) + name + struct.pack("<BIII", flag, real, packed, at)
        out.write(directory)
        out.write(struct.pack("<II", len(directory), offset + len(directory) + 8))


def small_entries(layout, count):
    for i in range(count):
        name = "FILE%06d.TXT" % i if layout == "flat" else "DIR%06d\\FILE.TXT" % i
        body = ("%06d" % i).encode()
        yield name, 0, len(body), body


def bomb_entry(megabytes):
    deflater = zlib.compressobj(1)
    zeros = bytes(1 << 20)
    body = b"".join(deflater.compress(zeros) for _ in range(megabytes)) + deflater.flush()
    return "BOMB.BIN", 1, megabytes << 20, body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--layout", choices=["flat", "folders"])
    parser.add_argument("--count", type=int, default=0)
    parser.add_argument("--bomb", type=int, metavar="MEGABYTES")
    parser.add_argument("--zip")
    args = parser.parse_args()
    entries = [bomb_entry(args.bomb)] if args.bomb else list(small_entries(args.layout, args.count))
    write_archive(args.out, entries)
    if args.zip:
        with zipfile.ZipFile(args.zip, "w", zipfile.ZIP_STORED) as z:
            for name, _, _, body in entries:
                z.writestr(name.replace("\\", "/"), body)


if __name__ == "__main__":
    main()
