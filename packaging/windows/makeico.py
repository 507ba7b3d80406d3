#!/usr/bin/env python3
"""Packs square PNG images into one Windows icon (.ico), each stored as PNG,
as Windows reads icons since Vista.

    makeico.py OUT.ico IN.png...
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG image")
    return struct.unpack(">II", data[16:24])


def main(out, images):
    entries = []
    for path in images:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width > 256 or height > 256:
            raise ValueError(f"{path}: an icon image is at most 256 pixels wide")
        entries.append((width, height, data))
    offset = 6 + 16 * len(entries)
    header = struct.pack("<HHH", 0, 1, len(entries))
    directory = b""
    for width, height, data in entries:
        # 256 is written as 0: the field is one byte.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + b"".join(data for _, _, data in entries))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: makeico.py OUT.ico IN.png...")
    main(sys.argv[1], sys.argv[2:])
