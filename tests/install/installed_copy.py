"""An installed copy of the game as the install tests look at it: where the build is, what a
login's PATH holds, the files an install must hold, the menu entry and manual page, a staged
install (cmake --install with DESTDIR) for a test class, and the checks that an installed
launcher starts the game and a close request ends it."""

import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

from support.game import Game
from support.game_lists import GAME_FILES
from support.pictures import GREEN, Pictures
from support.xvfb import Xvfb

from launching import BUILD, CLOSE_WINDOW, MenuLaunch, desktop_entry, run

PREFIX = "/usr"
START_PROMPT = ("Clique para jogar!", 185, 20, 26)
# The PATH a Debian 12 login gets (/etc/login.defs): root's has no /usr/games, and neither has
# ~/.local/bin before the next login.
ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
# The game's advice when its files are missing, for both kinds of copy.
ADVICE = "built from the sources: run scripts/setup; installed: reinstall the game"
# What the documents say of the memorising screen.
ONE_SCROLL = re.compile(r"together,\s+on\s+one\s+scroll")


def cache_value(name, default=None):
    """A variable of the build's CMake cache."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(re.escape(name) + r":[A-Z]+=(.*)$", line.rstrip("\n"))
            if m:
                return m.group(1)
    return default


def files_the_game_reads():
    """The img/ paths the game reads: the model's list (src/model/game_files.def)."""
    return {p[len("img/"):] for p in GAME_FILES}


def tree_files(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def keep_install_record(test_class):
    """Installing from the build (cmake --install, cpack) rewrites the build's record of the
    last install (install_manifest.txt, install_record.cmake); a developer's own record of an
    install is put back when the test class ends."""
    kept = {}
    for name in ("install_manifest.txt", "install_record.cmake"):
        path = os.path.join(BUILD, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                kept[path] = f.read()

    def restore():
        for name in ("install_manifest.txt", "install_record.cmake"):
            path = os.path.join(BUILD, name)
            if path in kept:
                with open(path, "wb") as f:
                    f.write(kept[path])
            elif os.path.exists(path):
                os.remove(path)

    test_class.addClassCleanup(restore)


def manual_page_text(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def manual_page_files(text):
    """The paths of the manual page's FILES section, in order."""
    section = text.split(".SH FILES", 1)[1].split(".SH ", 1)[0]
    return re.findall(r"^\.I (\S+)$", section, re.M)


def tree(root):
    """Every folder and file under root, as relative paths (folders end in /)."""
    found = set()
    for folder, folders, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        for name in folders:
            found.add(os.path.normpath(os.path.join(rel, name)) + "/")
        for name in names:
            found.add(os.path.normpath(os.path.join(rel, name)))
    return found


class LauncherChecks:
    """Starting an installed game: shared by every kind of install."""

    def launch_and_close(self, launcher, data_dir, cwd="/"):
        """Runs the launcher from cwd in a private Xvfb; the start screen must show the
        installed start picture, and a close request must end the game with status 0."""
        self.assertTrue(os.access(launcher, os.X_OK), launcher)
        with Xvfb() as x:
            env = {"QUIVARA_TEST_TIME": None, "LD_PRELOAD": None}
            game = Game(x, launcher, cwd=cwd, env=env, close_tool=CLOSE_WINDOW)
            self.shows_start_and_closes(game, data_dir)

    def menu_launch_and_close(self, desktop_file, game_path, data_dir, **how):
        """gio launch of the installed menu entry from a clean environment, then the same
        checks as launch_and_close."""
        with Xvfb() as x:
            game = MenuLaunch(x, desktop_file, game_path, **how)
            game.wait_window(timeout=30)
            self.assertTrue(game.runs_game(), f"the menu entry started no {game_path}")
            self.shows_start_and_closes(game, data_dir)

    def shows_start_and_closes(self, game, data_dir):
        pictures = Pictures(data_dir)
        expected = pictures.frame(GREEN, ["start", "topbar"])
        mask = ~pictures.box_mask([pictures.text_box(*START_PROMPT)])
        game.wait_window()
        shot = game.wait_screen(lambda im: Pictures.match(im, expected, mask) >= 0.97,
                                "the start screen")
        # Around (300, 300) of the window: the start picture drawn at (0, 20).
        start = Image.open(os.path.join(data_dir, "img", "telaInicial.jpg")).convert("RGB")
        for dx, dy in ((0, 0), (-40, 30), (50, -60)):
            got = shot.getpixel((300 + dx, 300 + dy))
            want = start.getpixel((300 + dx, 280 + dy))
            self.assertLessEqual(max(abs(a - b) for a, b in zip(got, want)), 12,
                                 f"pixel ({300 + dx}, {300 + dy}): {got} vs {want}")
        game.close()
        status = game.wait_exit()
        self.assertEqual(status, 0, game.stderr_text())

    def check_desktop_entry(self, path, launcher, data_dir):
        """The entry validates without a word, names the launcher and the data folder by their
        full installed paths, and is English with Brazilian Portuguese translations."""
        status, out, err = run(["desktop-file-validate", path])
        self.assertEqual((status, out + err), (0, ""))
        entry = desktop_entry(path)
        self.assertEqual(entry["Name"], "Quivara")
        self.assertEqual(entry["Exec"], launcher)
        self.assertEqual(entry["Path"], data_dir)
        self.assertEqual(entry["Icon"], "quivara")
        self.assertEqual(entry["Terminal"], "false")
        self.assertEqual(entry["Comment"],
                         "Memorise five states of Brazil, then find them on the map")
        self.assertEqual(entry["Comment[pt_BR]"],
                         "Memorize cinco estados do Brasil e encontre-os no mapa")
        self.assertEqual(entry["GenericName"], "Memory game about Brazil")
        self.assertIn("GenericName[pt_BR]", entry)
        self.assertFalse([key for key in entry if key.endswith("[en]")])
        # One main category of the desktop menus (freedesktop.org), so the game is listed once.
        main = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
                "Network", "Office", "Science", "Settings", "System", "Utility"}
        categories = [c for c in entry["Categories"].split(";") if c]
        self.assertEqual([c for c in categories if c in main], ["Game"])

    def check_manual_page(self, path, launcher, game, data_dir):
        text = manual_page_text(path)
        self.assertEqual(manual_page_files(text),
                         [launcher, game, data_dir + "/img/", data_dir, "img/"])
        self.assertRegex(text, ONE_SCROLL)
        self.assertNotIn("one after the other", text)


class StagedCopy(unittest.TestCase):
    """cmake --install <build> --prefix /usr with DESTDIR=<a temporary folder>, once for the
    class."""

    @classmethod
    def setUpClass(cls):
        keep_install_record(cls)
        cls.tmp = tempfile.mkdtemp(prefix="quivara-install-")
        cls.stage = os.path.join(cls.tmp, "stage")
        env = dict(os.environ, DESTDIR=cls.stage)
        try:
            status, out, err = run(["cmake", "--install", BUILD, "--prefix", PREFIX], env=env)
        except subprocess.TimeoutExpired:
            status, out, err = "timed out", "", ""
        if status != 0:
            shutil.rmtree(cls.tmp, ignore_errors=True)
            raise AssertionError(f"cmake --install failed ({status}):\n{out}\n{err}")
        cls.install_output = out + err
        cls.usr = cls.stage + PREFIX
        cls.data = os.path.join(cls.usr, "share", "quivara")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)
