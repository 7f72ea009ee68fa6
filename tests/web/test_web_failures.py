"""What the page says when it cannot run the game: no data package, a file missing from it,
a browser without WebGL or without WebAssembly. Never a blank canvas."""

from support.session import wait_until

from web_common import copy_of_web, open_page, served, unittest, web_main

# (case, files left out of build/web, Chromium flags, script before the page, words expected)
CASES = [
    ("no quivara.data", ["quivara.data"], [], "",
     ["O jogo não pôde ser carregado", "quivara.data"]),
    # The game's own message, as on the desktop, for a file that is not in the package.
    ("a file missing from the package", [], [],
     "Object.defineProperty(window, 'Module', {configurable: true, set: function (m) {"
     "  m.onRuntimeInitialized = function () { FS.unlink('/img/mapaBrasil.jpg'); };"
     "  Object.defineProperty(window, 'Module', {value: m, writable: true});"
     "}});",
     ["quivara: 1 of the game's 61 files is missing or cannot be read in /:", "img/mapaBrasil.jpg"]),
    # WebGL switched off: the page finds out once the game could not open its display.
    ("WebGL switched off", [], ["--disable-webgl", "--disable-3d-apis"], "",
     ["Este navegador não tem WebGL (ou ele está desligado)"]),
    ("a browser with no WebGL at all", [], [], "delete window.WebGLRenderingContext;",
     ["Este navegador não tem WebGL (ou ele está desligado)"]),
    ("no WebAssembly", [], [], "delete window.WebAssembly;", ["WebAssembly"]),
    # Once the first frame is drawn, the next texture the game makes is refused, as a browser
    # out of graphics memory does: the game's own message, not a game with a picture missing.
    ("a texture refused", [], [],
     "[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (c) {"
     "  if (!c) return; var p = c.prototype, drawn = false, refused = false;"
     "  var draw = p.drawArrays, make = p.texImage2D, error = p.getError;"
     "  p.drawArrays = function () { drawn = true; return draw.apply(this, arguments); };"
     "  p.texImage2D = function () { refused = refused || drawn;"
     "                               return make.apply(this, arguments); };"
     "  p.getError = function () { if (refused) { refused = false; return this.OUT_OF_MEMORY; }"
     "                             return error.apply(this, arguments); };"
     "});",
     ["was read but could not be made ready for the screen"]),
]


class PageMessages(unittest.TestCase):
    def test_each_failure_shows_a_message(self):
        for case, leave_out, flags, script, words in CASES:
            with self.subTest(case=case):
                site = served(self, copy_of_web(self, leave_out))
                page = open_page(self, site, before_load=script, flags=flags)
                wait_until(lambda: page.message() != "", f"a message for {case}", 60)
                message = page.message()
                for word in words:
                    self.assertIn(word, message)


if __name__ == "__main__":
    web_main()
