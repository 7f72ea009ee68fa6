"""What the page says when it cannot run the game: no data package, a file missing from it,
a browser without WebGL or without WebAssembly, a texture refused, a broken wasm, the game
stopped. Never a blank canvas, never the game's English line (it stays on the console), and a
button that loads the page again wherever that can help."""

from support.session import wait_until

from web_common import copy_of_web, open_page, served, unittest, web_main

# quivara.wasm as the browser gets it from the server: whole, but its first byte wrong, so
# that it is no WebAssembly.
BROKEN_WASM = """
(function () {
  var real = window.fetch;
  window.fetch = function (url) {
    var response = real.apply(this, arguments);
    if (!/quivara\\.wasm$/.test(String(url))) return response;
    return response.then(function (r) { return r.arrayBuffer(); }).then(function (bytes) {
      var broken = new Uint8Array(bytes);
      broken[0] = 7;
      return new Response(broken, {headers: {"Content-Type": "application/wasm"}});
    });
  };
})();
"""
# Words of the game's own English lines (on the console only).
ENGLISH = ("quivara:", "could not", "missing", "display", "browser", "texture")

RELOAD = "Recarregar a página"
# (case, files left out of build/web, Chromium flags, script before the page, words expected,
# the button's label or None)
CASES = [
    ("no quivara.data", ["quivara.data"], [], "",
     ["O jogo não pôde ser carregado", "quivara.data"], RELOAD),
    # The game's own failure, for a file that is not in the package, told in Portuguese.
    ("a file missing from the package", [], [],
     "Object.defineProperty(window, 'Module', {configurable: true, set: function (m) {"
     "  m.onRuntimeInitialized = function () { m.FS_unlink('/img/mapaBrasil.jpg'); };"
     "  Object.defineProperty(window, 'Module', {value: m, writable: true});"
     "}});",
     ["O jogo não pôde ser carregado: falta no pacote do jogo (quivara.data) o arquivo "
      "img/mapaBrasil.jpg"], RELOAD),
    # WebGL switched off: the page finds out once the game could not open its display.
    ("WebGL switched off", [], ["--disable-webgl", "--disable-3d-apis"], "",
     ["Este navegador não tem WebGL (ou ele está desligado)"], None),
    ("a browser with no WebGL at all", [], [], "delete window.WebGLRenderingContext;",
     ["Este navegador não tem WebGL (ou ele está desligado)"], None),
    ("no WebAssembly", [], [], "delete window.WebAssembly;", ["WebAssembly"], None),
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
     ["O navegador não deu ao jogo a memória gráfica"], RELOAD),
    # The browser's own words for a wasm it cannot compile stay on the console.
    ("a broken quivara.wasm", [], [], BROKEN_WASM,
     ["O jogo não pôde ser carregado: o navegador não conseguiu usar os arquivos do jogo"],
     RELOAD),
    # The game stopped on a fault of its own once it runs (Emscripten's abort).
    ("the game aborts", [], [],
     "Object.defineProperty(window, 'Module', {configurable: true, set: function (m) {"
     "  m.onRuntimeInitialized = function () { setTimeout(function () { abort('test'); }); };"
     "  Object.defineProperty(window, 'Module', {value: m, writable: true});"
     "}});",
     ["O jogo parou por causa de um erro"], RELOAD),
]


class PageMessages(unittest.TestCase):
    def test_each_failure_shows_a_message(self):
        for case, leave_out, flags, script, words, button in CASES:
            with self.subTest(case=case):
                site = served(self, copy_of_web(self, leave_out))
                page = open_page(self, site, before_load=script, flags=flags)
                wait_until(lambda: page.message() != "", f"a message for {case}", 60)
                message = page.message()
                print(f"\n{case}: {message!r}")
                for word in words:
                    self.assertIn(word, message)
                for word in ENGLISH:
                    self.assertNotIn(word, message)
                label = page.js("var b = document.querySelector('#message button');"
                                "return b && b.textContent;")
                self.assertEqual(label, button)


if __name__ == "__main__":
    web_main()
