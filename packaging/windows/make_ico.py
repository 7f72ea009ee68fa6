#!/usr/bin/python3
"""Assembles a Windows icon (.ico) from square PNG icons, one entry per size, each kept as PNG
(Windows reads PNG entries of any size). Standard library only.

    make_ico.py <out.ico> <icon.png>...
"""
import struct
import sys


def png_size(data, path):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {path} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make_ico: {path} is {width}x{height}; icons are square, 256 at most")
    return width


def main(out, paths):
    entries = []
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        entries.append((png_size(data, path), data))
    entries.sort(key=lambda e: e[0])
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b""
    for size, data in entries:
        # 0 stands for 256 in the one-byte width and height.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data),
                                 offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + b"".join(data for _, data in entries))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: make_ico.py <out.ico> <icon.png>...")
    main(sys.argv[1], sys.argv[2:])
