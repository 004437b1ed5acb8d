#!/usr/bin/env python3
"""Writes the sample BBS's farea.dat and farea.idx (Maximus 3.x layout as TALY
reads it): a signature, then per area a 64-byte fixed part, no extra entries,
and a heap of NUL-terminated strings; farea.idx holds 24-byte records whose
offset 20 gives each area's record offset in farea.dat."""
import struct
import sys

AREAS = [
    # name, download directory, FILES.BBS path ("" = files.bbs in the directory), attribute
    ("Utils", "C:\\FILES\\UTIL\\", "", 0x0000),
    ("Games", "C:\\FILES\\GAMES\\", "C:\\LISTS\\GAMES.BBS", 0x0000),
    ("News", "C:\\FILES\\NEWS\\", "", 0x0040),
    ("Sysop", "C:\\FILES\\SYSOP\\", "", 0x8000),
]


def record(name, download, files_bbs, attribute):
    heap = b""
    offsets = []
    for text in (name, download, files_bbs):
        offsets.append(len(heap))
        heap += text.encode("ascii") + b"\0"
    fixed = bytearray(64)
    struct.pack_into("<HHH", fixed, 0, 64, 0, len(heap))
    struct.pack_into("<HH", fixed, 10, offsets[0], offsets[1])
    struct.pack_into("<H", fixed, 16, offsets[2])
    struct.pack_into("<H", fixed, 32, attribute)
    return bytes(fixed) + heap


def main(directory):
    dat = bytearray(b"\x3a\x95\x01\x1a")
    idx = bytearray()
    for area in AREAS:
        entry = bytearray(24)
        struct.pack_into("<I", entry, 20, len(dat))
        idx += entry
        dat += record(*area)
    open(directory + "/farea.dat", "wb").write(dat)
    open(directory + "/farea.idx", "wb").write(idx)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bbs/max")
