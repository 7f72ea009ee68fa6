"""Start-up where OpenGL refuses every texture after the first few (tests/shims/texture_shim.c):
the game ends with status 1 and one line naming what could not become a texture. In the
sanitizer build (label sanitized) with the leak check on."""

import os
import unittest

from failed_start import run_game
from support.paths import ROOT, SOURCE

NO_TEXTURE = ("was read but could not be made ready for the screen: the OpenGL driver could "
              "not create a texture (check the graphics driver)")
TEXTURE_SHIM = os.environ.get("QUIVARA_TEXTURE_SHIM",
                              os.path.join(SOURCE, "build", "tests", "shims",
                                           "texture_shim.so"))


class NoTexture(unittest.TestCase):
    """The canvas that keeps the window's frame is the first texture, then one per picture in
    load order."""

    def test_the_picture_that_could_not_become_a_texture_is_named(self):
        cases = [
            (0, "quivara: could not create the window's frame: the OpenGL driver could not "
                "create a texture (check the graphics driver)"),
            (1, f"quivara: img/carregando.png {NO_TEXTURE}"),
            (2, f"quivara: img/estados/RR.png {NO_TEXTURE}"),
            (28, f"quivara: img/estadosRed/RR.png {NO_TEXTURE}"),
            (54, f"quivara: img/telaInicial.jpg {NO_TEXTURE}"),
            (55, f"quivara: img/barraTopo.png {NO_TEXTURE}"),
        ]
        for allowed, line in cases:
            with self.subTest(textures=allowed):
                status, out, err = run_game(ROOT, env={"QUIVARA_TEST_TEXTURES": str(allowed)},
                                            preload=[TEXTURE_SHIM])
                self.assertEqual(status, 1)
                self.assertEqual(out, "")
                self.assertEqual(err, [line])


if __name__ == "__main__":
    unittest.main()
