#!/usr/bin/env python3
"""Writes the browser version's page: an HTML template with its stylesheets and scripts put
into it, each in place of the tag that names it, so that the page comes whole in one response
(no round trip more before the loading picture shows or the game's files are asked for).

The tags it replaces are exactly `<link rel="stylesheet" href="NAME">` and
`<script src="NAME"></script>`; NAME is looked up in each folder in turn. Every other tag stays
as it is. Comments on lines of their own are left out, in the template and in every file put
in: they are for whoever reads the sources, and the player would download them on every visit.

    make_page.py TEMPLATE OUT FOLDER...
"""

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


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    template_path, out, *folders = argv
    with open(template_path, encoding="utf-8") as f:
        page = inline(f.read(), reader(folders))
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
