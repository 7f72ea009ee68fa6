#!/usr/bin/env python3
"""Writes the window icon's pixels as a C++ header, so that the game carries its icon in the
program and reads no file for it. Run by the build:

    window_icon.py OUT.h ICON.png...

Each PNG must be square; its pixels are written as straight (not premultiplied) RGBA bytes,
row after row from the top, in the order given."""

import os
import sys

from PIL import Image


def main(out, pngs):
    sizes, rows = [], []
    for path in pngs:
        image = Image.open(path).convert("RGBA")
        if image.width != image.height:
            sys.exit(f"window_icon: {path} is {image.width}x{image.height}, not square")
        sizes.append(image.width)
        data = image.tobytes()
        for start in range(0, len(data), 24):
            rows.append(", ".join(f"0x{b:02x}" for b in data[start:start + 24]) + ",")
    names = ", ".join(os.path.basename(os.path.dirname(p)) for p in pngs)
    text = (f"// The window icon ({names}), written by tools/window_icon.py from the art "
            "tool's icons.\n#pragma once\n\n#include <cstdint>\n\n"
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
