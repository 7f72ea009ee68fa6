#!/usr/bin/env python3
"""Writes the window icon's pixels as a C++ header, so that the game carries its icon in the
program and reads no file for it. Run by the build, with the committed icons
(packaging/icons/):

    window_icon.py OUT.h ICON.png...

Each PNG must be square, 8 bits per channel, RGB or RGBA, not interlaced (as the generator
writes them); its pixels are written as straight (not premultiplied) RGBA bytes, row after row
from the top, in the order given. Python's standard library only: the build needs no art
package."""

import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        sys.exit(f"window_icon: {path} is not a PNG file")
    pos, header, idat = 8, None, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            sys.exit(f"window_icon: {path} is cut short")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None or not idat:
        sys.exit(f"window_icon: {path} has no image header or no image data")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(f"window_icon: {path} must be 8-bit RGB or RGBA and not interlaced "
                 f"(it is depth {depth}, colour type {colour}, interlace {interlace})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    if len(raw) != height * (stride + 1):
        sys.exit(f"window_icon: {path} holds {len(raw)} bytes of pixels, not "
                 f"{height * (stride + 1)}")
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                sys.exit(f"window_icon: {path} row {y} has an unknown filter {kind}")
        previous = row
        if channels == 4:
            out += row
        else:
            for x in range(width):
                out += row[x * 3:x * 3 + 3] + b"\xff"
    return width, height, bytes(out)


def main(out, pngs):
    sizes, rows = [], []
    for path in pngs:
        width, height, data = read_png(path)
        if width != height:
            sys.exit(f"window_icon: {path} is {width}x{height}, not square")
        sizes.append(width)
        for start in range(0, len(data), 24):
            rows.append(", ".join(f"0x{b:02x}" for b in data[start:start + 24]) + ",")
    names = ", ".join(os.path.basename(os.path.dirname(p)) for p in pngs)
    text = (f"// The window icon ({names}), written by tools/window_icon.py from the "
            "committed icons (packaging/icons).\n#pragma once\n\n#include <cstdint>\n\n"
            f"constexpr int kWindowIconSizes[] = {{{', '.join(map(str, sizes))}}};\n"
            "// Straight RGBA, each icon's rows from the top, the icons in the order above.\n"
            "constexpr std::uint8_t kWindowIconPixels[] = {\n    "
            + "\n    ".join(rows) + "\n};\n")
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, out)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: window_icon.py OUT.h ICON.png...")
    main(sys.argv[1], sys.argv[2:])
