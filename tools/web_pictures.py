#!/usr/bin/env python3
"""The page's copy of the game's files: the 61 files the game reads (tools/game_files.py's
FILES, nothing else of img/: no credits, licence or stamp), for the page's data package, with
the three JPEG screens as AVIF under their own names, since the browser decodes them by what
they hold; and the JPEG files themselves in a fallback folder, which the page fetches where the
browser shows no AVIF. Without avifenc (Debian's libavif-bin) the JPEG files go in as they are
and there is no fallback folder.

    web_pictures.py IMG OUT FALLBACK

A file is written only when its bytes change, so that the page is linked again only then."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_files import FILES  # noqa: E402

# 4:4:4, as the JPEG screens are, on one thread (the same bytes on every run). The quantizer
# keeps each screen within what the tests hold it to against the JPEG the desktop shows: the
# start screen nearly pixel for pixel (99.9% of its pixels within 8 levels: 55 KB against 88 KB),
# the scroll and the map within the screens' tolerance (99% within 12: a third of their bytes).
AVIF = ["-y", "444", "--speed", "4", "--jobs", "1"]
QUANTIZERS = {"img/telaInicial.jpg": ("9", "9")}
OTHER_SCREENS = ("18", "22")


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def as_avif(jpeg, path):
    low, high = QUANTIZERS.get(path, OTHER_SCREENS)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "picture.avif")
        subprocess.run(["avifenc", *AVIF, "--min", low, "--max", high, jpeg, out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(out, "rb") as f:
            return f.read()


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    img, out, fallback = argv
    root = os.path.dirname(os.path.abspath(img))
    avif = shutil.which("avifenc") is not None
    kept = set()
    for path in FILES:
        source = os.path.join(root, path)
        name = os.path.relpath(path, "img")
        with open(source, "rb") as f:
            data = f.read()
        if avif and path.endswith(".jpg"):
            write_if_changed(os.path.join(fallback, os.path.basename(path)), data)
            data = as_avif(source, path)
        write_if_changed(os.path.join(out, name), data)
        kept.add(os.path.normpath(os.path.join(out, name)))
    # Nothing else in the folder: an older build's file would go into the package.
    for folder, _, files in os.walk(out):
        for file in files:
            if os.path.normpath(os.path.join(folder, file)) not in kept:
                os.remove(os.path.join(folder, file))
    if not avif:
        shutil.rmtree(fallback, ignore_errors=True)
        print("web_pictures: no avifenc (libavif-bin): the JPEG screens go in as they are",
              file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
