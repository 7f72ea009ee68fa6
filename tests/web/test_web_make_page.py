"""The page's assembly (packaging/web/make_page.py) on a small template: each stylesheet and
script it names goes in, in the tag's place, from the first folder that has it; comments on
lines of their own are left out and everything else stays as it was, comment marks inside code
and strings too. A file that is in no folder, or whose text would end its element early, stops
the build and leaves no page.

The single file (--single) of a small built page: its icon and its style's picture inside it as
data: addresses, the links only a server's page uses left out with their lines, the game's
files in data blocks of base64 at the end of the body, listed in the head; a page that would
still name a file outside it stops the build."""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

MAKE_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                         "web", "make_page.py")

TEMPLATE = """<!doctype html>
<html><head>
<!-- the developer's note,
     on two lines -->
<link rel="stylesheet" href="look.css">
<link rel="icon" href="icon.png"> <!-- beside a tag -->
</head><body>
  <!-- indented -->
<script src="first.js"></script>
<script src="second.js"></script>
<script src="other.js" async></script>
</body></html>
"""
STYLE = """/* the developer's note,
   on two lines */
body { margin: 0; }
  /* indented */
/* before a rule */ div { color: blue; }
p { color: red; } /* after a rule */
"""
FIRST = """// the developer's note
(function () {
    // indented
  var home = "http://example.org/";  // after code
  var mark = "a // b";
  var ratio = 1 / 2 / 3;
})();"""
# What the page comes out as: the first folder's first.js, the second's second.js, and the tag
# that is not exactly one of the two kinds left as it was.
PAGE = """<!doctype html>
<html><head>
<style>
body { margin: 0; }
/* before a rule */ div { color: blue; }
p { color: red; } /* after a rule */
</style>
<link rel="icon" href="icon.png"> <!-- beside a tag -->
</head><body>
<script>
(function () {
  var home = "http://example.org/";  // after code
  var mark = "a // b";
  var ratio = 1 / 2 / 3;
})();
</script>
<script>
var second = 2;
</script>
<script src="other.js" async></script>
</body></html>
"""


# A built page as package-web leaves it, and its single file. The files beside it are a few
# bytes each, so that the single file can be written out here.
BUILT = """<!doctype html>
<html><head>
<link rel="icon" type="image/png" href="icon.png">
<link rel="preload" as="image" href="pic.png" fetchpriority="high">
<link rel="manifest" href="app.webmanifest">
<link rel="apple-touch-icon" sizes="180x180" href="touch.png">
<style>
#canvas { background: url(pic.png), red; }
</style>
</head><body>
<canvas id="canvas"></canvas>
<script>
var files = ["game.js"];
</script>
</body></html>
"""
BESIDE = {"icon.png": b"\x89PNG icon", "pic.png": b"\x89PNG picture", "game.js": b"var x = 1;\n",
          "game.wasm": b"\0asm\1\0\0\0", "touch.png": b"\x89PNG touch"}


def b64(name):
    return base64.b64encode(BESIDE[name]).decode()


SINGLE = f"""<!doctype html>
<html><head>
<link rel="icon" type="image/png" href="data:image/png;base64,{b64("icon.png")}">
<style>
#canvas {{ background: url("data:image/png;base64,{b64("pic.png")}"), red; }}
</style>
<meta name="quivara-files" content="game.js game.wasm">
</head><body>
<canvas id="canvas"></canvas>
<script>
var files = ["game.js"];
</script>
<script type="application/base64" data-file="game.js">{b64("game.js")}</script>
<script type="application/base64" data-file="game.wasm">{b64("game.wasm")}</script>
</body></html>
"""


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)


class MakePage(unittest.TestCase):
    def fixture(self):
        """The template and its files in two folders, in a new folder."""
        self.folder = tempfile.mkdtemp(prefix="quivara-make-page-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.first = os.path.join(self.folder, "first")
        self.second = os.path.join(self.folder, "second")
        write(self.folder, "index.html", TEMPLATE)
        write(self.first, "look.css", STYLE)
        write(self.first, "first.js", FIRST)
        write(self.second, "first.js", "var wrong = 1;\n")
        write(self.second, "second.js", "var second = 2;\n")
        self.out = os.path.join(self.folder, "page.html")

    def make(self):
        return subprocess.run([sys.executable, MAKE_PAGE, os.path.join(self.folder, "index.html"),
                               self.out, self.first, self.second],
                              capture_output=True, text=True, timeout=60)

    def test_the_files_go_in_without_their_comment_lines(self):
        self.fixture()
        done = self.make()
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(self.out, encoding="utf-8") as f:
            self.assertEqual(f.read(), PAGE)

    def test_a_file_that_cannot_go_in_stops_the_build(self):
        # (case, folder, file, its text or None for none, words of the message)
        cases = [
            ("a file in no folder", "second", "second.js", None, ["second.js", "none of"]),
            ("a script that ends its element", "second", "second.js",
             'var end = "</SCRIPT>";\n', ["second.js", "</script"]),
            ("a script that opens an HTML comment", "second", "second.js",
             'if (a <!--b) {}\n', ["second.js", "<!--"]),
            ("a style that ends its element", "first", "look.css",
             'p::after { content: "</style>"; }\n', ["look.css", "</style"]),
        ]
        for case, folder, name, text, words in cases:
            with self.subTest(case=case):
                self.fixture()
                path = os.path.join(getattr(self, folder), name)
                if text is None:
                    os.remove(path)
                else:
                    write(getattr(self, folder), name, text)
                done = self.make()
                self.assertNotEqual(done.returncode, 0)
                for word in words:
                    self.assertIn(word, done.stderr)
                self.assertFalse(os.path.exists(self.out), "a page was written all the same")


class SingleFile(unittest.TestCase):
    def fixture(self, page=BUILT, leave_out=()):
        self.folder = tempfile.mkdtemp(prefix="quivara-make-single-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        write(self.folder, "index.html", page)
        for name, data in BESIDE.items():
            if name not in leave_out:
                with open(os.path.join(self.folder, name), "wb") as f:
                    f.write(data)
        self.out = os.path.join(self.folder, "single.html")

    def make(self):
        return subprocess.run([sys.executable, MAKE_PAGE, "--single",
                               os.path.join(self.folder, "index.html"), self.out, "game.js",
                               "game.wasm"], capture_output=True, text=True, timeout=60)

    def test_everything_goes_inside_the_page(self):
        self.fixture()
        done = self.make()
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(self.out, encoding="utf-8") as f:
            self.assertEqual(f.read(), SINGLE)

    def test_a_page_that_would_name_a_file_outside_stops_the_build(self):
        # (case, the built page, files not beside it, words of the message)
        cases = [
            ("a game file not there", BUILT, ["game.wasm"], ["game.wasm", "is not in"]),
            ("its picture not there", BUILT, ["pic.png"], ["pic.png", "cannot go inside"]),
            ("a stylesheet still named", BUILT.replace(
                "</head>", '<link rel="stylesheet" href="look.css">\n</head>'), [],
             ["look.css", "cannot go inside"]),
            ("a picture in a tag", BUILT.replace("<canvas", '<img src="pic.png"><canvas'), [],
             ["still name pic.png"]),
            ("a quoted address in the style", BUILT.replace("url(pic.png)", 'url("pic.png")'),
             [], ["still name", "pic.png"]),
        ]
        for case, page, leave_out, words in cases:
            with self.subTest(case=case):
                self.fixture(page, leave_out)
                done = self.make()
                self.assertNotEqual(done.returncode, 0)
                for word in words:
                    self.assertIn(word, done.stderr)
                self.assertFalse(os.path.exists(self.out), "a page was written all the same")


if __name__ == "__main__":
    unittest.main(verbosity=2)
