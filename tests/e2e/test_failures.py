"""Start-up failures: files missing from img/, and no display to open."""

import glob
import os
import shutil
import tempfile

from common import BINARY, ROOT, STATE_CODES_PATHS, Game, Xvfb, run_quiet, unittest

EVERY_FILE = STATE_CODES_PATHS


class MissingFiles(unittest.TestCase):
    def run_in(self, folder):
        with Xvfb() as x:
            game = Game(x, BINARY, cwd=folder)
            status = game.wait_exit(30)
            return status, game.stderr_text()

    def folder_without(self, missing):
        folder = tempfile.mkdtemp(prefix="quivara-img-")
        self.addCleanup(shutil.rmtree, folder)
        for path in EVERY_FILE:
            if path in missing:
                continue
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
            os.symlink(os.path.join(ROOT, path), os.path.join(folder, path))
        return folder

    def test_without_img_every_file_is_named_with_a_hint(self):
        status, err = self.run_in(self.folder_without(EVERY_FILE))
        self.assertEqual(status, 1)
        named = [line.strip() for line in err.splitlines() if line.startswith("  ")]
        self.assertEqual(sorted(named), sorted(EVERY_FILE), "each missing file once")
        self.assertIn("img/", err.splitlines()[-1], "no hint where img/ should be")

    def test_one_missing_file_is_named_alone(self):
        for path in ("img/carregando.png", "img/estados/RS.png", "img/estadosRed/AC.png",
                     "img/telaLose.png", "img/SHOWG.ttf"):
            with self.subTest(missing=path):
                status, err = self.run_in(self.folder_without([path]))
                self.assertEqual(status, 1)
                named = [line.strip() for line in err.splitlines() if line.startswith("  ")]
                self.assertEqual(named, [path])


class NoDisplay(unittest.TestCase):
    def check(self, display):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        status, out, err = run_quiet([BINARY], env=env, cwd=ROOT, timeout=30)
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
