#!/usr/bin/env python3
"""The page's copy of the game's files: the 61 files the game reads (tools/game_files.py's
FILES, nothing else of img/: no credits, licence or stamp), for the page's data package, each
picture in the smallest format the browser decodes as well, under the game's own names (the
browser decodes them by what they hold): the three JPEG screens as AVIF, the PNG pictures as
lossless WebP (the same pixels, a third fewer bytes). The files as the game ships them go in a
fallback folder (the same paths under it), which the page fetches where the browser shows
neither format. Without the format's encoder (avifenc, Debian's libavif-bin; cwebp, webp) those
files go in as they are and have no fallback copy. The font goes in with the printable ASCII
characters alone, since the game writes nothing else (fontTools, python3-fonttools; without it
the whole font).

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
# Lossless, the colour under a transparent pixel kept too (-exact): the pixels the desktop
# decodes, bit for bit.
WEBP = ["-quiet", "-lossless", "-exact", "-z", "9"]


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


def as_webp(png, _path):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "picture.webp")
        subprocess.run(["cwebp", *WEBP, png, "-o", out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(out, "rb") as f:
            return f.read()


def ascii_font(ttf):
    """The font with the glyphs of printable ASCII alone; everything else as it was (the
    metrics, the bounds, the layout tables), so that the glyphs come out as the desktop's."""
    from fontTools import subset

    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.glyph_names = True
    options.legacy_kern = True
    options.notdef_outline = True
    options.prune_unicode_ranges = False
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.hinting = True
    font = subset.load_font(ttf, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=range(0x20, 0x7F))
    subsetter.subset(font)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "font.ttf")
        subset.save_font(font, out, options)
        with open(out, "rb") as f:
            return f.read()


def have_fonttools():
    try:
        import fontTools.subset  # noqa: F401
    except ImportError:
        return False
    return True


# The page's format for each kind of file: (the encoder's program, its Debian package, the
# conversion).
FORMATS = {".jpg": ("avifenc", "libavif-bin", as_avif), ".png": ("cwebp", "webp", as_webp)}


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    img, out, fallback = argv
    root = os.path.dirname(os.path.abspath(img))
    kept, fallbacks = set(), set()
    missing = set()
    for path in FILES:
        source = os.path.join(root, path)
        name = os.path.relpath(path, "img")
        with open(source, "rb") as f:
            data = f.read()
        encoder, package, convert = FORMATS.get(os.path.splitext(path)[1], (None, None, None))
        if path.endswith(".ttf"):
            if have_fonttools():
                data = ascii_font(source)
            else:
                missing.add("fontTools (python3-fonttools)")
        elif encoder and shutil.which(encoder):
            write_if_changed(os.path.join(fallback, name), data)
            fallbacks.add(os.path.normpath(os.path.join(fallback, name)))
            data = convert(source, path)
        elif encoder:
            missing.add(f"{encoder} ({package})")
        write_if_changed(os.path.join(out, name), data)
        kept.add(os.path.normpath(os.path.join(out, name)))
    # Nothing else in either folder: an older build's file would go into the page.
    for top, wanted in ((out, kept), (fallback, fallbacks)):
        for folder, _, files in os.walk(top):
            for file in files:
                if os.path.normpath(os.path.join(folder, file)) not in wanted:
                    os.remove(os.path.join(folder, file))
    if not fallbacks:
        shutil.rmtree(fallback, ignore_errors=True)
    for tool in sorted(missing):
        print(f"web_pictures: no {tool}: its files go in as they are", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
