"""What a Windows player downloads, under Wine: the zip unpacked into a folder whose path has
spaces and accents, and the installer, silently installed (per user, and into a folder given
with /D=) and uninstalled."""

import os
import re
import zipfile

from support.paths import SOURCE, save
from support.screens import P, map_expected
from support.wine import wine_run

import lnk
from wine_common import OUT, WineSession, shared_prefix, unittest

VERSION = re.search(r"project\(quivara VERSION (\S+)",
                    open(os.path.join(SOURCE, "CMakeLists.txt")).read()).group(1)
ZIP = os.path.join(OUT, f"quivara-{VERSION}-win64.zip")
SETUP = os.path.join(OUT, f"quivara-{VERSION}-win64-setup.exe")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quivara"


def play_a_little(test, prefix, exe, cwd, name):
    """Start screen, memorise, map, one hit: the game found every file in that folder."""
    s = WineSession(test, prefix, exe=exe, cwd=cwd)
    s.to_map()
    s.click_state(s.drawn[0])
    shot = s.wait_map([s.drawn[0]], (0, 1))
    save(shot, name)
    test.assertGreaterEqual(P.match(shot, map_expected([s.drawn[0]]), None), 0.9)
    test.assertEqual(s.close_and_status(), 0)
    s.x.stop()


class Zip(unittest.TestCase):
    def test_unpacked_into_a_folder_with_spaces_and_accents_it_starts_and_plays(self):
        prefix = shared_prefix(type(self))
        folder = os.path.join(prefix.drive_c(), "Jogos de Geografia", "São Paulo")
        os.makedirs(folder)
        with zipfile.ZipFile(ZIP) as z:
            names = z.namelist()
            self.assertTrue(all(n.startswith("Quivara/") for n in names), "one top folder")
            for needed in ("Quivara/quivara.exe", "Quivara/LEIA-ME.txt", "Quivara/img/SHOWG.ttf",
                           "Quivara/licencas/Allegro.txt", "Quivara/licencas/libpng.txt",
                           "Quivara/licencas/libjpeg-turbo.txt", "Quivara/licencas/FreeType.txt",
                           "Quivara/licencas/zlib.txt", "Quivara/licencas/Quivara.txt"):
                self.assertIn(needed, names)
            z.extractall(folder)
        game = os.path.join(folder, "Quivara")
        self.assertEqual(prefix.windows_path(game), r"C:\Jogos de Geografia\São Paulo\Quivara")
        play_a_little(self, prefix, os.path.join(game, "quivara.exe"), game, "wine-zip-map")


def reg_query(prefix, key, value):
    """The value's data as `reg query` prints it, or None when the key or value is missing."""
    status, out, _ = wine_run(prefix, ["reg", "query", key, "/v", value])
    if status != 0:
        return None
    m = re.search(re.escape(value) + r"\s+REG_\w+\s+(.*)", out)
    return m.group(1).strip() if m else None


def files_of_the_game(root):
    """Every path under root whose name says Quivara (any case)."""
    found = []
    for parent, dirs, files in os.walk(root):
        found += [os.path.join(parent, n) for n in dirs + files if "quivara" in n.lower()]
    return found


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = shared_prefix(cls)

    def install(self, *args):
        status, out, err = wine_run(self.prefix, [SETUP, "/S", *args], timeout=300)
        self.assertEqual(status, 0, err[-2000:])
        self.prefix.wait_idle()

    def uninstall(self, folder):
        # The uninstaller copies itself away and runs from there: wait for every program.
        status, _, err = wine_run(self.prefix, [os.path.join(folder, "uninstall.exe"), "/S"],
                                  timeout=300)
        self.assertEqual(status, 0, err[-2000:])
        self.prefix.wait_idle()

    def start_menu_shortcut(self):
        return os.path.join(self.prefix.unix_path(r"C:\users"), os.environ.get("USER", "root"),
                            "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                            "Programs", "Quivara.lnk")

    def assert_nothing_left(self):
        self.assertIsNone(reg_query(self.prefix, UNINSTALL_KEY, "DisplayName"),
                          "the uninstall entry is still in the registry")
        left = files_of_the_game(self.prefix.drive_c())
        self.assertEqual(left, [], "files or shortcuts of the game are left behind")

    def test_silent_install_for_the_user_then_uninstall(self):
        before = set(files_of_the_game(self.prefix.drive_c()))
        self.assertEqual(before, set())
        self.install()
        where = reg_query(self.prefix, UNINSTALL_KEY, "InstallLocation")
        self.assertIsNotNone(where, "no entry in Apps & features")
        self.assertRegex(where, r"(?i)^C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Quivara$")
        for value, expected in (("DisplayName", "Quivara"), ("DisplayVersion", VERSION),
                                ("Publisher", "Quivara developers"),
                                ("DisplayIcon", where + r"\quivara.exe,0")):
            self.assertEqual(reg_query(self.prefix, UNINSTALL_KEY, value), expected, value)
        size = reg_query(self.prefix, UNINSTALL_KEY, "EstimatedSize")
        self.assertGreater(int(size, 16), 1000, "EstimatedSize (KiB)")
        folder = self.prefix.unix_path(where)

        shortcut = lnk.read(self.start_menu_shortcut())
        self.assertEqual(shortcut["working_dir"], where,
                         "the shortcut does not start the game in its install folder")
        self.assertIn("quivara.exe", shortcut["raw"].decode("latin-1").lower().replace("\0", ""))

        # Started as the shortcut starts it: in the install folder.
        play_a_little(self, self.prefix, os.path.join(folder, "quivara.exe"),
                      self.prefix.unix_path(shortcut["working_dir"]), "wine-installed-map")

        self.uninstall(folder)
        self.assertFalse(os.path.exists(folder), "the install folder is still there")
        self.assertFalse(os.path.exists(self.start_menu_shortcut()))
        self.assert_nothing_left()

    def test_silent_install_into_a_folder_given_with_d(self):
        # One word: Wine quotes an argument with spaces, and NSIS takes /D= unquoted only.
        target = r"C:\Jogos\Quivara"
        self.install("/D=" + target)
        folder = self.prefix.unix_path(target)
        self.assertTrue(os.path.isfile(os.path.join(folder, "quivara.exe")))
        self.assertTrue(os.path.isfile(os.path.join(folder, "img", "mapaBrasil.jpg")))
        self.assertEqual(reg_query(self.prefix, UNINSTALL_KEY, "InstallLocation"), target)
        self.assertEqual(lnk.read(self.start_menu_shortcut())["working_dir"], target)
        self.uninstall(folder)
        self.assertFalse(os.path.exists(folder))
        self.assert_nothing_left()


if __name__ == "__main__":
    unittest.main()
