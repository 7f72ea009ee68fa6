#!/usr/bin/python3
"""Packs a folder into a zip the same way every time: entries sorted by path, every time set to
SOURCE_DATE_EPOCH (as the zip's local time, UTC), fixed attributes. Standard library only.

    make_zip.py <out.zip> <folder>     the zip holds <folder>'s name as its one top folder
"""
import os
import sys
import time
import zipfile


def main(out, folder):
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)  # 1980: zip's first
    stamp = time.gmtime(epoch)[:6]
    top = os.path.basename(os.path.normpath(folder))
    paths = []
    for parent, dirs, files in os.walk(folder):
        for name in dirs + files:
            paths.append(os.path.join(parent, name))
    with zipfile.ZipFile(out + ".part", "w") as z:
        for path in sorted(paths, key=lambda p: os.path.relpath(p, folder).split(os.sep)):
            inside = top + "/" + "/".join(os.path.relpath(path, folder).split(os.sep))
            if os.path.isdir(path):
                info = zipfile.ZipInfo(inside + "/", stamp)
                info.external_attr = (0o40755 << 16) | 0x10
                z.writestr(info, b"")
                continue
            info = zipfile.ZipInfo(inside, stamp)
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_zip.py <out.zip> <folder>")
    main(sys.argv[1], sys.argv[2])
