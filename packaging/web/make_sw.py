#!/usr/bin/env python3
"""Writes the browser version's service worker: packaging/web/sw.js with the list of every
file of the build folder (each with its SHA-256; .gz and .br copies are the server's, not the
build's, and the single file, quivara.html, is for a disk: a visitor of the page never needs
its megabytes), the files of its fallback/ folder in a list of their own (only a browser that
needed them keeps them), and a cache name made of those lists and of the script itself, so
that a build differs from another in its name exactly when any of its files does.

    make_sw.py TEMPLATE BUILD_FOLDER      writes BUILD_FOLDER/sw.js
"""

import hashlib
import json
import os
import sys

SELF = "sw.js"
SINGLE_FILE = "quivara.html"
# The game's own pictures, for a browser without AVIF or WebP (tools/web_pictures.py).
FALLBACK = "fallback/"


def build_files(folder):
    """The build's files, relative with '/', sorted; never the compressed copies or the single
    file."""
    names = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
            if not rel.endswith((".gz", ".br")) and rel not in (SELF, SINGLE_FILE):
                names.append(rel)
    return sorted(names)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def service_worker(template, folder):
    names = build_files(folder)
    files = {name: sha256(os.path.join(folder, name)) for name in names
             if not name.startswith(FALLBACK)}
    fallback = {name: sha256(os.path.join(folder, name)) for name in names
                if name.startswith(FALLBACK)}
    # The worker cannot hold its own digest; the browser fetches it itself.
    files[SELF] = None
    listing = json.dumps(files, indent=2, sort_keys=True)
    fallback_listing = json.dumps(fallback, indent=2, sort_keys=True)
    build = hashlib.sha256((template + listing + fallback_listing).encode()).hexdigest()[:16]
    for mark in ("@BUILD@", "@FILES@", "@FALLBACK@"):
        if template.count(mark) != 1:
            raise SystemExit(f"make_sw.py: the template must hold {mark} once")
    return (template.replace("@BUILD@", build).replace("@FILES@", listing)
            .replace("@FALLBACK@", fallback_listing))


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    template_path, folder = argv
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    text = service_worker(template, folder)
    with open(os.path.join(folder, SELF), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
