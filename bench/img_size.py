"""How big the game's pictures are: bytes on disk, and the state pictures' pixels once decoded
(what the loader must inflate, whatever part of them it keeps)."""

import os
import struct

from report import Section


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def measure(bench):
    img = os.path.join(bench.img_root, "img")
    total = state_bytes = state_count = state_pixels = 0
    for folder, _, files in os.walk(img):
        for name in files:
            path = os.path.join(folder, name)
            total += os.path.getsize(path)
            if os.path.basename(folder) in ("estados", "estadosRed") and name.endswith(".png"):
                state_bytes += os.path.getsize(path)
                state_count += 1
                width, height = png_size(path) or (0, 0)
                state_pixels += width * height
    return Section(notes=[f"img/: {total} bytes in all; the {state_count} state pictures: "
                          f"{state_bytes} bytes on disk, {state_pixels * 4} bytes as RGBA "
                          f"pixels once decoded"])
