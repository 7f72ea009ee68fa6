#!/usr/bin/env python3
"""Writes the browser version's page: an HTML template with its stylesheets and scripts put
into it, each in place of the tag that names it, so that the page comes whole in one response
(no round trip more before the loading picture shows or the game's files are asked for).

The tags it replaces are exactly `<link rel="stylesheet" href="NAME">` and
`<script src="NAME"></script>`; NAME is looked up in each folder in turn. Every other tag stays
as it is. Comments on lines of their own are left out, in the template and in every file put
in: they are for whoever reads the sources, and the player would download them on every visit.

    make_page.py TEMPLATE OUT FOLDER...
    make_page.py --single PAGE OUT FILE...

--single makes the single file: the page made above (PAGE, in the build folder), to be opened
from a disk, where a page may fetch nothing. Every file it names goes inside it as a data:
address, looked up beside PAGE, or is left out where only a page on a server has a use for it
(an installed app's manifest and home-screen icon, the preload of a picture that is now inside
the page). Each FILE (the game's) goes in a data block of base64 at the end of the body,
`<script type="application/base64" data-file="NAME">`, and a `<meta name="quivara-files">` in
the head lists them, so that the page's scripts know from the start where the files are
(loading.js). A name that is not beside PAGE, or any address left that is not a data: one,
stops the build and leaves no page.
"""

import base64
import os
import re
import sys

NAMED = re.compile(r'<link rel="stylesheet" href="([^"]+)">|<script src="([^"]+)"></script>')
# What would end the element early, or change how the browser reads a script's text.
ENDS = {"style": ("</style",), "script": ("</script", "<!--")}
# A comment and its line, where nothing else is on the line.
COMMENT_LINES = {
    "html": re.compile(r"^[ \t]*<!--(?:(?!-->).)*-->[ \t]*\n", re.M | re.S),
    "style": re.compile(r"^[ \t]*/\*(?:(?!\*/).)*\*/[ \t]*\n", re.M | re.S),
    "script": re.compile(r"^[ \t]*//.*\n", re.M),
}


def without_comments(text, kind):
    return COMMENT_LINES[kind].sub("", text)


def inline(page, read):
    """The page with every named stylesheet and script put in; read(name) gives a file's text."""
    def put(match):
        sheet, script = match.groups()
        tag, name = ("style", sheet) if sheet else ("script", script)
        text = without_comments(read(name), tag)
        for end in ENDS[tag]:
            if end in text.lower():
                raise SystemExit(f"make_page.py: {name} holds {end!r}, which cannot go in a "
                                 f"<{tag}> as it is")
        if not text.endswith("\n"):
            text += "\n"
        return f"<{tag}>\n{text}</{tag}>"
    return NAMED.sub(put, without_comments(page, "html"))


def reader(folders):
    """read(name): the text of the first folder's file of that name."""
    def read(name):
        for folder in folders:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                with open(path, encoding="utf-8") as f:
                    return f.read()
        raise SystemExit(f"make_page.py: the page names {name}, which is in none of "
                         f"{', '.join(folders)}")
    return read


# What a page on a server names that a page from a disk has no use for.
LEFT_OUT = ("manifest", "apple-touch-icon", "preload")
LINK = re.compile(r'(^[ \t]*)?<link\b[^>]*\brel="([^"]+)"[^>]*>(?(1)[ \t]*\n)', re.M)
HREF = re.compile(r'(\shref=")([^"]+)(")')
STYLE = re.compile(r"<style>.*?</style>", re.S)
URL = re.compile(r'url\(([^)"\']+)\)')
# Any address that is not inside the page, in a tag or a style.
OUTSIDE = re.compile(r'\s(?:src|href)="(?!data:)([^"]+)"|url\((?!"?data:)([^)]+)\)')
TYPES = {".png": "image/png", ".jpg": "image/jpeg"}


def single(page, folder, files):
    """The single file of the page built in folder: what it names put inside it or left out,
    and each of the game's files in a data block at the end."""
    def data_address(name):
        path = os.path.join(folder, name)
        kind = TYPES.get(os.path.splitext(name)[1])
        if not kind or not os.path.isfile(path):
            raise SystemExit(f"make_page.py: the page names {name}, which cannot go inside it "
                             f"from {folder}")
        with open(path, "rb") as f:
            return f"data:{kind};base64,{base64.b64encode(f.read()).decode()}"

    def link(match):
        if match.group(2) in LEFT_OUT:
            return ""
        return HREF.sub(lambda m: m.group(1) + data_address(m.group(2)) + m.group(3),
                        match.group(0))

    def style(match):
        return URL.sub(lambda m: f'url("{data_address(m.group(1))}")', match.group(0))

    page = STYLE.sub(style, LINK.sub(link, page))
    left = [a or b for a, b in OUTSIDE.findall(page)]
    if left:
        raise SystemExit(f"make_page.py: the single file would still name {', '.join(left)}")
    blocks = []
    for name in files:
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            raise SystemExit(f"make_page.py: {name} is not in {folder}")
        with open(path, "rb") as f:
            text = base64.b64encode(f.read()).decode()
        blocks.append(f'<script type="application/base64" data-file="{name}">{text}</script>\n')
    for mark in ("</head>", "</body>"):
        if page.count(mark) != 1:
            raise SystemExit(f"make_page.py: the page must hold {mark} once")
    listed = f'<meta name="quivara-files" content="{" ".join(files)}">\n'
    return page.replace("</head>", listed + "</head>").replace("</body>",
                                                                "".join(blocks) + "</body>")


def main(argv):
    if argv[:1] == ["--single"] and len(argv) >= 4:
        page_path, out, *files = argv[1:]
        with open(page_path, encoding="utf-8") as f:
            page = single(f.read(), os.path.dirname(os.path.abspath(page_path)), files)
        with open(out, "w", encoding="utf-8", newline="\n") as f:
            f.write(page)
        return 0
    if len(argv) < 3 or argv[0].startswith("-"):
        raise SystemExit(__doc__)
    template_path, out, *folders = argv
    with open(template_path, encoding="utf-8") as f:
        page = inline(f.read(), reader(folders))
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
