"""Start-up with img/ or some of its files missing or damaged: the game ends with status 1 and
its message on stderr alone, naming the folder, or each file at fault once, in load order. In
the sanitizer build (label sanitized) the same runs have the leak check on: stderr holding the
message alone means no sanitizer report either."""

import unittest

from failed_start import ADVICE, EVERY_FILE, folder_without, run_game


class MissingFiles(unittest.TestCase):
    def assert_failure(self, folder, expected):
        status, out, err = run_game(folder)
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        self.assertEqual(err, expected)

    def test_without_img_one_line_names_the_folder(self):
        folder = folder_without(self, img=False)
        self.assert_failure(folder, [
            f"quivara: there is no img folder in {folder} (built from the sources: run "
            f"scripts/setup; installed: reinstall the game)"])

    def test_an_empty_img_lists_all_61_files_in_load_order(self):
        folder = folder_without(self, missing=EVERY_FILE)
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
                folder = folder_without(self, missing, damaged)
                verb = "is" if len(named) == 1 else "are"
                self.assert_failure(folder, [
                    f"quivara: {len(named)} of the game's 61 files {verb} missing or cannot be "
                    f"read in {folder}:"] + ["  " + path for path in named] + [ADVICE])


if __name__ == "__main__":
    unittest.main()
