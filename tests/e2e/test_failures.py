"""Start-up failures: img/ or some of its files missing or damaged, pictures that cannot become
textures, and no display to open. Each ends the game with status 1 and its message on stderr
alone. In the sanitizer build (label sanitized) the same runs have the leak check on: stderr
holding the message alone means no sanitizer report either."""

import glob
import os
import shutil
import tempfile

from common import (BINARY, ROOT, SOURCE, STATE_CODES_PATHS, Game, Xvfb, run_quiet, sanitized,
                    unittest)

# Every file the game reads, in the order it reads them.
EVERY_FILE = STATE_CODES_PATHS
ADVICE = "quivara: built from the sources: run scripts/setup; installed: reinstall the game"
NO_TEXTURE = ("was read but could not be made ready for the screen: the OpenGL driver could "
              "not create a texture (check the graphics driver)")
TEXTURE_SHIM = os.environ.get("QUIVARA_TEXTURE_SHIM",
                              os.path.join(SOURCE, "build", "tests", "texture_shim.so"))


def run_game(folder, env=None, preload=()):
    """(status, stdout, stderr lines) of the game started in `folder`."""
    env, preload = sanitized(env, preload)
    with Xvfb() as x:
        game = Game(x, BINARY, cwd=folder, env=env, preload=preload)
        status = game.wait_exit()
        return status, game.stdout_text(), game.stderr_text().splitlines()


class Files(unittest.TestCase):
    def folder_without(self, missing=(), damaged=(), img=True):
        """A folder (its real path, as the game reports it) whose img/ holds the game's files
        but `missing`, with `damaged` ones spoilt: a PNG cut off halfway (its start reads as a
        picture, the rest is gone), a JPEG's data replaced after its first bytes (Allegro's
        JPEG reader can take minutes over a JPEG cut short)."""
        folder = os.path.realpath(tempfile.mkdtemp(prefix="quivara-img-"))
        self.addCleanup(shutil.rmtree, folder)
        if not img:
            return folder
        os.makedirs(os.path.join(folder, "img"))
        for path in EVERY_FILE:
            if path in missing:
                continue
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
            if path in damaged:
                with open(os.path.join(ROOT, path), "rb") as f:
                    whole = f.read()
                with open(os.path.join(folder, path), "wb") as f:
                    if path.endswith(".png"):
                        f.write(whole[:len(whole) // 2])
                    else:
                        f.write(whole[:4] + b"not a picture" * 100)
            else:
                os.symlink(os.path.join(ROOT, path), os.path.join(folder, path))
        return folder

    def assert_failure(self, folder, expected):
        status, out, err = run_game(folder)
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        self.assertEqual(err, expected)

    def test_without_img_one_line_names_the_folder(self):
        folder = self.folder_without(img=False)
        self.assert_failure(folder, [
            f"quivara: there is no img folder in {folder} (built from the sources: run "
            f"scripts/setup; installed: reinstall the game)"])

    def test_an_empty_img_lists_all_61_files_in_load_order(self):
        folder = self.folder_without(missing=EVERY_FILE)
        self.assert_failure(folder, [
            f"quivara: 61 of the game's 61 files are missing or cannot be read in {folder}:"]
            + ["  " + path for path in EVERY_FILE] + [ADVICE])

    def test_missing_and_damaged_files_are_listed_in_load_order(self):
        cases = [
            (["img/carregando.png"], [], ["img/carregando.png"]),
            (["img/estados/RS.png"], [], ["img/estados/RS.png"]),
            (["img/estadosRed/AC.png"], [], ["img/estadosRed/AC.png"]),
            (["img/mapaBrasil.jpg"], [], ["img/mapaBrasil.jpg"]),
            (["img/SHOWG.ttf"], [], ["img/SHOWG.ttf"]),
            # Named once each, in the order they are read, whatever order they went in.
            (["img/telaLose.png", "img/estados/CE.png"], ["img/estadosRed/PA.png"],
             ["img/estados/CE.png", "img/estadosRed/PA.png", "img/telaLose.png"]),
            ([], ["img/barraTopo.png", "img/estados/RR.png", "img/pergaminhoEstados.jpg"],
             ["img/estados/RR.png", "img/barraTopo.png", "img/pergaminhoEstados.jpg"]),
        ]
        for missing, damaged, named in cases:
            with self.subTest(missing=missing, damaged=damaged):
                folder = self.folder_without(missing, damaged)
                self.assert_failure(folder, [
                    f"quivara: {len(named)} of the game's 61 files are missing or cannot be "
                    f"read in {folder}:"] + ["  " + path for path in named] + [ADVICE])


class NoTexture(unittest.TestCase):
    """OpenGL refuses every texture after the first few (tests/texture_shim.c): the canvas that
    keeps the window's frame is the first texture, then one per picture in load order."""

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


class NoDisplay(unittest.TestCase):
    def check(self, display):
        env = dict(os.environ, **sanitized()[0])
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        status, out, err = run_quiet([BINARY], env=env, cwd=ROOT)
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertIn("no display", lines[0])
        self.assertIn("DISPLAY must name", lines[0])
        return lines[0]

    def test_display_unset(self):
        self.check(None)

    def test_display_names_no_server(self):
        taken = {os.path.basename(p)[2:] for p in glob.glob("/tmp/.X*-lock")}
        taken |= {os.path.basename(p)[1:] for p in glob.glob("/tmp/.X11-unix/X*")}
        number = next(n for n in range(271, 999) if str(n) not in taken)
        line = self.check(f":{number}")
        self.assertIn(f":{number}", line)


if __name__ == "__main__":
    unittest.main()
