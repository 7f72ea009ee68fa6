"""The install into a staging folder (cmake --install <build> --prefix /usr, DESTDIR): its files,
its launcher started from an unrelated folder in a private Xvfb, its menu entry, icons,
AppStream entry, manual page and documents."""

import filecmp
import gzip
import os
import re
import shutil
import time
import unittest

from PIL import Image

from installed_copy import (ONE_SCROLL, PREFIX, LauncherChecks, StagedCopy, cache_value,
                            files_the_game_reads, tree_files)
from launching import BUILD, SOURCE, desktop_entry, run


class StagedInstall(StagedCopy, LauncherChecks):
    """The staged install: its files, launcher, menu entry, icons, AppStream entry and
    documents."""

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
        status, out, err = run([os.path.join(copy, "quivara")], cwd="/")
        self.assertEqual((status, out), (1, ""))
        data = os.path.join(self.tmp, "lonely", "bin", "..", "share", "quivara")
        self.assertEqual(err, f"quivara: cannot enter the game's data folder {data}: "
                              "reinstall the game\n")

    def test_desktop_entry(self):
        path = os.path.join(self.usr, "share", "applications", "quivara.desktop")
        self.check_desktop_entry(path, PREFIX + "/bin/quivara", PREFIX + "/share/quivara")
        # The folders it names are those of the launcher and of the game's pictures.
        entry = desktop_entry(path)
        self.assertTrue(os.access(self.stage + entry["Exec"], os.X_OK))
        self.assertTrue(os.path.isfile(self.stage + entry["Path"] + "/img/telaInicial.jpg"))

    def test_manual_page_names_the_installed_paths(self):
        self.check_manual_page(os.path.join(self.usr, "share", "man", "man6", "quivara.6.gz"),
                               PREFIX + "/bin/quivara", PREFIX + "/libexec/quivara/quivara",
                               PREFIX + "/share/quivara")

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
        # The release date is the one beside the version in CMakeLists.txt, and a real day.
        with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
            date = re.search(r"set\(QUIVARA_RELEASE_DATE (\S+)\)", f.read()).group(1)
        self.assertIn(f'<release version="{version}" date="{date}">', text)
        day = time.strptime(date, "%Y-%m-%d")
        with gzip.open(os.path.join(self.usr, "share", "doc", "quivara", "changelog.Debian.gz"),
                       "rt") as f:
            changelog = f.read()
        self.assertTrue(changelog.startswith(f"quivara ({version}-1) "), changelog)
        self.assertIn(time.strftime("  %a, %d %b %Y 12:00:00 +0000\n", day), changelog)
        # The description says what the game shows: the five names on one scroll.
        english = re.sub(r'<p xml:lang="pt-BR">.*?</p>', "", text, flags=re.S)
        self.assertRegex(english, ONE_SCROLL)
        self.assertNotIn("one after the other", text)
        self.assertNotIn("um apos o outro", text)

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
