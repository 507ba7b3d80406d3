#!/usr/bin/env python3
"""Writes a deterministic, game-like folder for the archive benchmark.

The folder looks like an unpacked Fallout 2 data folder: upper-case 8.3 names in
ART\\CRITTERS, ART\\TILES, TEXT\\ENGLISH\\DIALOG, SOUND\\SPEECH\\..., PROTO, MAPS,
SCRIPTS and so on. Its content mixes what makes archive work costly in different
ways:
  - many small image-like files (palette-indexed pixels with runs and
    gradients) that compress well;
  - text files (.MSG lines, .TXT, .LST) that compress well;
  - a minority of incompressible sound files (random bytes, 50 KB to 1 MB) that
    hold a large share of the bytes, so they are stored, not compressed.

The same seed, file count and size always give the same bytes. The tree is
written beside DEST first and renamed at the end, so an interrupted run never
leaves a half-written DEST behind for a later run to reuse.

Python 3 standard library only.
"""

import argparse
import os
import random
import shutil
import struct
import sys

DEFAULT_FILES = 30000
DEFAULT_MEGABYTES = 150

LANGUAGES = ["ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN"]
TEXT_KINDS = ["DIALOG", "GAME", "CUTS"]

# Share of the file count per kind of content. Sound is a small share of the
# files but, with its larger sizes, a large share of the bytes.
FILE_SHARES = {
    "critter": 0.25,
    "tile": 0.25,
    "art_other": 0.129,
    "dialog": 0.13,
    "game_text": 0.02,
    "proto": 0.12,
    "map": 0.005,
    "script": 0.06,
    "sound": 0.016,
}

ART_OTHER_FOLDERS = ["ITEMS", "INVEN", "INTRFACE", "SCENERY", "WALLS", "MISC", "SKILLDEX", "BACKGRND"]
PROTO_FOLDERS = ["ITEMS", "CRITTERS", "SCENERY", "WALLS", "TILES", "MISC"]
CONSONANTS = "BCDFGHJKLMNPRSTVWZ"
VOWELS = "AEIOU"
WORDS = (
    "the a you we they wasteland vault water chip brahmin radiation ghoul mutant "
    "caravan trader ranger raider settlement tribe elder temple shaman desert road "
    "gun knife armor stimpak rad-x jet caps bottle door key terminal computer "
    "shelter reactor bunker canyon city town farm well trade sell buy help find "
    "kill bring need want know think go come look listen hello goodbye yes no "
    "maybe please thanks stranger friend enemy quiet strange dangerous old new "
    "broken working empty full small large north south east west tomorrow today"
).split()


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dest", help="folder to create (must not exist)")
    parser.add_argument("--files", type=int, default=DEFAULT_FILES, help="number of files (default %(default)s)")
    parser.add_argument(
        "--megabytes",
        type=float,
        default=DEFAULT_MEGABYTES,
        help="total size in MiB, approximately (default %(default)s)",
    )
    parser.add_argument("--seed", type=int, default=1997, help="random seed (default %(default)s)")
    args = parser.parse_args()
    if args.files < 50:
        parser.error("--files must be at least 50")
    if args.megabytes <= 0:
        parser.error("--megabytes must be positive")
    return args


class Namer:
    """Hands out unique upper-case 8.3 names per folder."""

    def __init__(self, rng):
        self.rng = rng
        self.used = {}

    def word(self, length):
        letters = []
        for i in range(length):
            letters.append(self.rng.choice(CONSONANTS if i % 2 == 0 else VOWELS))
        return "".join(letters)

    def file(self, folder, stem_length, ext):
        taken = self.used.setdefault(folder, set())
        while True:
            stem = self.word(stem_length)
            if self.rng.random() < 0.5:
                stem = stem[: stem_length - 2] + "%02d" % self.rng.randrange(100)
            name = "%s.%s" % (stem, ext)
            if name not in taken:
                taken.add(name)
                return name


def log_uniform(rng, low, high, skew=1.0):
    """A size between low and high; skew above 1 pulls it towards low."""
    return int(low * (high / low) ** (rng.random() ** skew))


def plan(args, rng):
    """Lists (folder parts, file name, kind, size) for the whole tree."""
    namer = Namer(rng)
    counts = {kind: max(1, round(args.files * share)) for kind, share in FILE_SHARES.items()}
    counts["art_other"] += args.files - sum(counts.values())
    entries = []

    def add(folder, ext, kind, size, stem_length=8):
        entries.append((folder, namer.file(folder, stem_length, ext), kind, size))

    for _ in range(counts["critter"]):
        # A few large sheets among many mid-sized animation frames.
        size = log_uniform(rng, 100_000, 400_000) if rng.random() < 0.003 else log_uniform(rng, 2_000, 32_000, 5.0)
        add(("ART", "CRITTERS"), rng.choice(["FRM", "FR0", "FR1", "FR2", "FR3", "FR4", "FR5"]), "image", size)
    for _ in range(counts["tile"]):
        add(("ART", "TILES"), "FRM", "image", log_uniform(rng, 1_200, 4_500))
    for _ in range(counts["art_other"]):
        folder = ("ART", rng.choice(ART_OTHER_FOLDERS))
        size = log_uniform(rng, 100_000, 600_000) if rng.random() < 0.005 else log_uniform(rng, 1_000, 20_000, 3.0)
        add(folder, "FRM", "image", size)

    # Dialog and game text in several languages, so TEXT holds a few dozen folders.
    for _ in range(counts["dialog"]):
        language = LANGUAGES[0] if rng.random() < 0.6 else rng.choice(LANGUAGES[1:])
        add(("TEXT", language, "DIALOG"), "MSG", "msg", log_uniform(rng, 300, 12_000, 2.0))
    for _ in range(counts["game_text"]):
        language = rng.choice(LANGUAGES)
        kind = rng.choice(TEXT_KINDS[1:])
        ext = "MSG" if kind == "GAME" else "TXT"
        add(("TEXT", language, kind), ext, "msg" if ext == "MSG" else "txt", log_uniform(rng, 500, 30_000))

    for _ in range(counts["proto"]):
        add(("PROTO", rng.choice(PROTO_FOLDERS)), "PRO", "proto", rng.choice([57, 61, 69, 81, 129, 416]), 6)
    for _ in range(counts["map"]):
        add(("MAPS",), "MAP", "map", log_uniform(rng, 20_000, 200_000, 2.0))
    for _ in range(counts["script"]):
        add(("SCRIPTS",), "INT", "script", log_uniform(rng, 800, 30_000, 2.0))

    # Speech is spread over one folder per speaker; music and effects sit apart.
    speakers = [namer.word(6) for _ in range(max(2, args.files // 120))]
    for _ in range(counts["sound"]):
        roll = rng.random()
        if roll < 0.1:
            folder = ("SOUND", "MUSIC")
        elif roll < 0.3:
            folder = ("SOUND", "SFX")
        else:
            folder = ("SOUND", "SPEECH", rng.choice(speakers))
        add(folder, "ACM", "sound", log_uniform(rng, 50_000, 1_000_000, 5.0))

    # Every folder that holds art gets its .LST index, as the game's folders do.
    art_folders = sorted({e[0] for e in entries if e[0][0] == "ART"})
    for folder in art_folders:
        names = sorted(e[1] for e in entries if e[0] == folder)
        entries.append((folder, folder[-1] + ".LST", "lst", names))
    return entries


def scale_sizes(entries, megabytes):
    """Scales every planned size so that the total comes close to the target."""
    planned = sum(e[3] for e in entries if isinstance(e[3], int))
    lists = sum(sum(len(n) + 2 for n in e[3]) for e in entries if not isinstance(e[3], int))
    factor = max(0.01, (megabytes * 1024 * 1024 - lists) / planned)
    scaled = []
    for folder, name, kind, size in entries:
        if isinstance(size, int) and kind != "proto":
            # Sound stays above 50 KB so that it keeps its cost: large stored bodies.
            size = max(50_000 if kind == "sound" else 64, int(size * factor))
        scaled.append((folder, name, kind, size))
    return scaled


def image_bytes(rng, size):
    """A palette-indexed picture: a small header, then rows of runs and gradients."""
    width = rng.choice([32, 48, 64, 80, 96, 128, 160, 200, 256, 320])
    body = size - 12
    height = max(1, body // width)
    header = struct.pack(">HHII", width, height, 0, body)
    base = rng.randrange(256)
    row = bytearray(width)
    rows = []
    produced = 0
    while produced < body:
        # Most rows repeat the previous one with a small change, as sprites do.
        if not rows or rng.random() < 0.3:
            row = bytearray()
            while len(row) < width:
                length = rng.randrange(1, 24)
                if rng.random() < 0.35:
                    start = rng.randrange(256)
                    step = rng.choice([-1, 1])
                    row += bytes((start + step * i) & 0xFF for i in range(length))
                else:
                    row += bytes([(base + rng.randrange(48)) & 0xFF]) * length
            del row[width:]
        else:
            for _ in range(rng.randrange(0, 4)):
                row[rng.randrange(width)] = rng.randrange(256)
        rows.append(bytes(row))
        produced += width
    return header + b"".join(rows)[:body]


def msg_bytes(rng, size):
    """Numbered message lines in the game's {number}{sound}{text} form."""
    lines = []
    produced = 0
    number = rng.randrange(100, 200)
    while produced < size:
        text = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(3, 18)))
        sound = "" if rng.random() < 0.7 else "%s%d" % ("ABCDEFGH"[rng.randrange(8)], rng.randrange(100))
        line = "{%d}{%s}{%s.}\r\n" % (number, sound, text.capitalize())
        lines.append(line)
        produced += len(line)
        number += rng.choice([1, 1, 1, 10])
    return "".join(lines).encode("ascii")[:size]


def txt_bytes(rng, size):
    lines = []
    produced = 0
    while produced < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(4, 14))).capitalize() + ".\r\n"
        lines.append(line)
        produced += len(line)
    return "".join(lines).encode("ascii")[:size]


def proto_bytes(rng, size):
    """Big-endian fields, mostly small numbers and zeros."""
    words = [rng.choice([0, 0, 0, 1, rng.randrange(1000), rng.randrange(1 << 24)]) for _ in range(size // 4 + 1)]
    return struct.pack(">%dI" % len(words), *words)[:size]


def map_bytes(rng, size):
    """Mostly empty grids with scattered tile numbers."""
    out = bytearray(size)
    for _ in range(size // 40):
        at = rng.randrange(0, size - 4)
        out[at : at + 4] = struct.pack(">I", rng.randrange(1, 4000))
    return bytes(out)


def script_bytes(rng, size):
    """Byte code: a repeating vocabulary of opcodes with numeric operands."""
    opcodes = [rng.randbytes(2) for _ in range(60)]
    parts = []
    produced = 0
    while produced < size:
        part = rng.choice(opcodes) + struct.pack(">I", rng.choice([0, 1, rng.randrange(300)]))
        parts.append(part)
        produced += len(part)
    return b"".join(parts)[:size]


def content(rng, kind, size):
    if kind == "image":
        return image_bytes(rng, size)
    if kind == "msg":
        return msg_bytes(rng, size)
    if kind == "txt":
        return txt_bytes(rng, size)
    if kind == "proto":
        return proto_bytes(rng, size)
    if kind == "map":
        return map_bytes(rng, size)
    if kind == "script":
        return script_bytes(rng, size)
    if kind == "sound":
        return rng.randbytes(size)
    if kind == "lst":
        return "".join(name + "\r\n" for name in size).encode("ascii")
    raise ValueError(kind)


def main():
    args = parse_args()
    dest = os.path.abspath(args.dest)
    if os.path.exists(dest):
        sys.exit("%s already exists" % dest)
    staging = dest + ".partial"
    shutil.rmtree(staging, ignore_errors=True)

    rng = random.Random(args.seed)
    entries = scale_sizes(plan(args, rng), args.megabytes)
    folders = sorted({e[0] for e in entries})
    for folder in folders:
        os.makedirs(os.path.join(staging, *folder))

    total = 0
    for index, (folder, name, kind, size) in enumerate(entries):
        data = content(rng, kind, size)
        with open(os.path.join(staging, *folder, name), "wb") as out:
            out.write(data)
        total += len(data)
        if (index + 1) % 5000 == 0:
            print("  %d of %d files written" % (index + 1, len(entries)), file=sys.stderr)

    os.rename(staging, dest)
    print("%s: %d files in %d folders, %.1f MiB" % (dest, len(entries), len(folders), total / 1048576))


if __name__ == "__main__":
    main()
