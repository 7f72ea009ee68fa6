"""Quivara installed as a desktop game: the install into a staging folder (DESTDIR) and the
Debian package, each started through its own launcher from an unrelated folder in a private
Xvfb, shown on the start screen and closed with a close request; plus the desktop entry, the
AppStream entry and lintian.

    python3 install_test.py StagedInstall     # cmake --install <build> --prefix /usr
    python3 install_test.py DebPackage        # cpack -G DEB, then the package's own files

Paths come from the environment CTest sets: QUIVARA_BUILD_DIR, QUIVARA_SOURCE_DIR,
QUIVARA_CLOSE_WINDOW.
"""

import filecmp
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QUIVARA_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))
BUILD = os.environ.get("QUIVARA_BUILD_DIR", os.path.join(SOURCE, "build"))
CLOSE_WINDOW = os.environ.get("QUIVARA_CLOSE_WINDOW",
                              os.path.join(BUILD, "tools", "close_window"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "harness"))

from PIL import Image  # noqa: E402

from quivara_harness import GAME_FILES, GREEN, Game, Pictures, Xvfb  # noqa: E402

PREFIX = "/usr"
TITLE = "Quivara - ED (Lista)"
START_PROMPT = ("Clique para jogar!", 185, 20, 26)


def run(argv, cwd=None, env=None, timeout=120):
    done = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=timeout, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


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


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


class LauncherChecks:
    """Starting an installed game through its launcher: shared by both kinds of install."""

    def launch_and_close(self, launcher, data_dir, cwd="/"):
        """Runs the launcher from cwd in a private Xvfb; the start screen must show the
        installed start picture, and a close request must end the game with status 0."""
        self.assertTrue(os.access(launcher, os.X_OK), launcher)
        pictures = Pictures(data_dir)
        expected = pictures.frame(GREEN, ["start", "topbar"])
        mask = ~pictures.box_mask([pictures.text_box(*START_PROMPT)])
        with Xvfb() as x:
            env = {"QUIVARA_TEST_TIME": None, "LD_PRELOAD": None}
            game = Game(x, launcher, cwd=cwd, env=env, close_tool=CLOSE_WINDOW)
            game.wait_window(timeout=30)
            shot = game.wait_screen(lambda im: Pictures.match(im, expected, mask) >= 0.97,
                                    "the start screen", timeout=30)
            # Around (300, 300) of the window: the start picture drawn at (0, 20).
            start = Image.open(os.path.join(data_dir, "img", "telaInicial.jpg")).convert("RGB")
            for dx, dy in ((0, 0), (-40, 30), (50, -60)):
                got = shot.getpixel((300 + dx, 300 + dy))
                want = start.getpixel((300 + dx, 280 + dy))
                self.assertLessEqual(max(abs(a - b) for a, b in zip(got, want)), 12,
                                     f"pixel ({300 + dx}, {300 + dy}): {got} vs {want}")
            game.close()
            status = game.wait_exit(timeout=15)
            self.assertEqual(status, 0, game.stderr_text())


class StagedInstall(unittest.TestCase, LauncherChecks):
    """cmake --install <build> --prefix /usr with DESTDIR=<a temporary folder>."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="quivara-install-")
        cls.stage = os.path.join(cls.tmp, "stage")
        env = dict(os.environ, DESTDIR=cls.stage)
        status, out, err = run(["cmake", "--install", BUILD, "--prefix", PREFIX], env=env)
        if status != 0:
            shutil.rmtree(cls.tmp, ignore_errors=True)
            raise AssertionError(f"cmake --install failed ({status}):\n{out}\n{err}")
        cls.install_output = out + err
        cls.usr = cls.stage + PREFIX
        cls.data = os.path.join(cls.usr, "share", "quivara")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_img_holds_exactly_the_files_the_game_reads(self):
        wanted = files_the_game_reads()
        self.assertEqual(len(wanted), 61)
        installed = tree_files(os.path.join(self.data, "img"))
        self.assertEqual(installed, wanted)
        source_img = cache_value("QUIVARA_IMG_DIR", os.path.join(SOURCE, "img"))
        for name in sorted(wanted):
            self.assertTrue(filecmp.cmp(os.path.join(source_img, name),
                                        os.path.join(self.data, "img", name), shallow=False),
                            name)

    def test_game_is_out_of_path_and_launcher_on_it(self):
        self.assertTrue(os.access(os.path.join(self.usr, "libexec", "quivara", "quivara"),
                                  os.X_OK))
        launcher = os.path.join(self.usr, "bin", "quivara")
        with open(launcher, "rb") as f:
            self.assertEqual(f.readline(), b"#!/bin/sh\n")
        status, _, err = run(["sh", "-n", launcher])
        self.assertEqual(status, 0, err)
        # Nothing of the staging folder or of the build is written into the launcher.
        with open(launcher, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn(self.stage, text)
        self.assertNotIn(BUILD, text)

    def test_launcher_starts_the_game_from_another_folder(self):
        self.launch_and_close(os.path.join(self.usr, "bin", "quivara"), self.data, cwd="/")

    def test_launcher_reached_through_a_symlink(self):
        link_dir = os.path.join(self.tmp, "elsewhere")
        os.makedirs(link_dir, exist_ok=True)
        link = os.path.join(link_dir, "quivara")
        if not os.path.lexists(link):
            os.symlink(os.path.join(self.usr, "bin", "quivara"), link)
        self.launch_and_close(link, self.data, cwd=self.tmp)

    def test_launcher_tells_when_the_data_folder_is_gone(self):
        copy = os.path.join(self.tmp, "lonely", "bin")
        os.makedirs(copy, exist_ok=True)
        shutil.copy(os.path.join(self.usr, "bin", "quivara"), copy)
        status, _, err = run([os.path.join(copy, "quivara")], cwd="/", timeout=30)
        self.assertEqual(status, 1)
        self.assertIn("data folder", err)

    def test_desktop_entry(self):
        path = os.path.join(self.usr, "share", "applications", "quivara.desktop")
        status, out, err = run(["desktop-file-validate", path])
        self.assertEqual(status, 0, out + err)
        self.assertNotIn("error:", out + err)
        entry = desktop_entry(path)
        self.assertEqual(entry["Name"], "Quivara")
        self.assertEqual(entry["Exec"], "quivara")
        self.assertEqual(entry["Icon"], "quivara")
        self.assertEqual(entry["Terminal"], "false")
        self.assertEqual(entry["Path"], PREFIX + "/share/quivara")
        self.assertTrue(entry["Comment"].isascii())
        self.assertTrue({"Game", "Education"} <= set(entry["Categories"].split(";")))
        # The folder it names is the one holding the game's pictures.
        self.assertTrue(os.path.isfile(self.stage + entry["Path"] + "/img/telaInicial.jpg"))

    def test_icons_match_their_folders(self):
        hicolor = os.path.join(self.usr, "share", "icons", "hicolor")
        icons = sorted(p for p in tree_files(hicolor) if p.startswith(tuple("0123456789")))
        self.assertTrue(icons, "no icon installed: the desktop entry's Icon=quivara has none "
                               "(tools/build-img makes them)")
        for icon in icons:
            size, apps, name = icon.split(os.sep)
            self.assertEqual((apps, name), ("apps", "quivara.png"))
            width, height = (int(v) for v in size.split("x"))
            with Image.open(os.path.join(hicolor, icon)) as im:
                self.assertEqual(im.size, (width, height), icon)
        scalable = os.path.join(hicolor, "scalable", "apps")
        for name in (os.listdir(scalable) if os.path.isdir(scalable) else []):
            self.assertEqual(name, "quivara.svg")
            with open(os.path.join(scalable, name), encoding="utf-8") as f:
                self.assertRegex(f.read(), r"<svg[\s>]")

    def test_appstream_entry(self):
        metainfo = os.path.join(self.usr, "share", "metainfo")
        names = os.listdir(metainfo)
        self.assertEqual(len(names), 1, names)
        self.assertTrue(names[0].endswith(".metainfo.xml"))
        path = os.path.join(metainfo, names[0])
        status, out, err = run(["appstreamcli", "validate", "--no-net", path])
        self.assertEqual(status, 0, out + err)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(f"<id>{names[0][:-len('.metainfo.xml')]}</id>", text)
        self.assertIn('<launchable type="desktop-id">quivara.desktop</launchable>', text)
        version = cache_value("CMAKE_PROJECT_VERSION")
        self.assertIn(f'<release version="{version}"', text)

    def test_documents(self):
        doc = os.path.join(self.usr, "share", "doc", "quivara")
        names = set(os.listdir(doc))
        self.assertIn("copyright", names)
        self.assertIn("CREDITS", names)
        licence = cache_value("QUIVARA_FONT_LICENSE", "SHOWG-LICENSE.txt")
        self.assertIn(licence, names)
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            self.assertTrue(f.readline().startswith("Format: https://www.debian.org/doc/"
                                                    "packaging-manuals/copyright-format/1.0/"))
        with gzip.open(os.path.join(doc, "changelog.Debian.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("quivara ("))
        man = os.path.join(self.usr, "share", "man", "man6", "quivara.6.gz")
        status, out, err = run(["man", "--warnings", "-l", man], timeout=60)
        self.assertEqual(status, 0, err)
        self.assertEqual(err.strip(), "")


class DebPackage(unittest.TestCase, LauncherChecks):
    """cpack -G DEB from the build's own package configuration, into a temporary folder."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="quivara-deb-")
        status, out, err = run(["cpack", "-G", "DEB", "--config",
                                os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.tmp],
                               cwd=BUILD, timeout=300)
        debs = [n for n in os.listdir(cls.tmp) if n.endswith(".deb")]
        if status != 0 or len(debs) != 1:
            shutil.rmtree(cls.tmp, ignore_errors=True)
            raise AssertionError(f"cpack failed ({status}), made {debs}:\n{out}\n{err}")
        cls.deb = os.path.join(cls.tmp, debs[0])
        cls.root = os.path.join(cls.tmp, "root")
        status, out, err = run(["dpkg-deb", "-x", cls.deb, cls.root])
        if status != 0:
            raise AssertionError(f"dpkg-deb -x failed: {err}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        status, out, err = run(["dpkg-deb", "-f", self.deb, name])
        self.assertEqual(status, 0, err)
        return out.strip()

    def test_control_fields(self):
        version = cache_value("CMAKE_PROJECT_VERSION")
        self.assertEqual(self.field("Package"), "quivara")
        self.assertEqual(self.field("Version"), version + "-1")
        self.assertEqual(self.field("Section"), "games")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        depends = self.field("Depends")
        for library in ("liballegro5.2", "liballegro-image5.2", "liballegro-ttf5.2", "libc6"):
            self.assertIn(library, depends)
        synopsis, *extended = self.field("Description").splitlines()
        self.assertTrue(extended)
        self.assertNotEqual(extended[0].strip(), synopsis.strip())
        self.assertEqual(os.path.basename(self.deb),
                         f"quivara_{version}-1_{self.field('Architecture')}.deb")

    def test_owners_and_modes(self):
        status, out, err = run(["dpkg-deb", "-c", self.deb])
        self.assertEqual(status, 0, err)
        executables = {"./usr/games/quivara", "./usr/libexec/quivara/quivara"}
        for line in out.splitlines():
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
            elif path in executables:
                self.assertEqual(mode, "-rwxr-xr-x", line)
            else:
                self.assertEqual(mode, "-rw-r--r--", line)
        self.assertTrue(all(f"{p}" in out for p in executables), out)
        # Debian keeps games' programs in /usr/games, and nothing of this package in usr/bin.
        self.assertNotIn("./usr/bin/", out)

    def test_game_is_stripped(self):
        status, out, err = run(["file", "-b", os.path.join(self.root, "usr", "libexec",
                                                           "quivara", "quivara")])
        self.assertEqual(status, 0, err)
        self.assertIn("ELF", out)
        self.assertRegex(out, r"(?<!not) stripped")

    def test_package_launcher_starts_the_game(self):
        self.launch_and_close(os.path.join(self.root, "usr", "games", "quivara"),
                              os.path.join(self.root, "usr", "share", "quivara"), cwd="/")

    def test_desktop_entry_points_at_the_package_data(self):
        entry = desktop_entry(os.path.join(self.root, "usr", "share", "applications",
                                           "quivara.desktop"))
        self.assertEqual(entry["Path"], "/usr/share/quivara")

    def test_lintian_reports_no_error(self):
        status, out, err = run(["lintian", "--no-tag-display-limit", self.deb], timeout=300)
        report = out + err
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], report)
        self.assertEqual(status, 0, report)
        print("\n" + "\n".join(line for line in report.splitlines()
                               if re.match(r"[WIP]:", line)), file=sys.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
