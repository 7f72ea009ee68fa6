"""The Debian package (cpack -G DEB): its fields, owners and modes, its launcher, menu entry and
manual page, lintian; as root also installed with apt and started from its menu entry."""

import os
import re
import shutil
import sys
import tempfile
import unittest

from installed_copy import ONE_SCROLL, ROOT_PATH, LauncherChecks, cache_value, keep_install_record
from launching import BUILD, run


class DebPackage(unittest.TestCase, LauncherChecks):
    """cpack -G DEB from the build's own package configuration, into a temporary folder."""

    @classmethod
    def setUpClass(cls):
        keep_install_record(cls)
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
        self.assertRegex(" ".join(extended), ONE_SCROLL)
        self.assertNotIn("one after the other", " ".join(extended))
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

    def test_desktop_entry_and_manual_page_name_the_package_paths(self):
        self.check_desktop_entry(os.path.join(self.root, "usr", "share", "applications",
                                              "quivara.desktop"),
                                 "/usr/games/quivara", "/usr/share/quivara")
        self.check_manual_page(os.path.join(self.root, "usr", "share", "man", "man6",
                                            "quivara.6.gz"),
                               "/usr/games/quivara", "/usr/libexec/quivara/quivara",
                               "/usr/share/quivara")

    def test_installed_package_starts_from_its_menu_entry(self):
        """apt install of the package as the README says; root's menu entry started with gio
        launch under root's own PATH (which has no /usr/games); apt remove leaves nothing."""
        if os.geteuid() != 0:
            self.skipTest("installing the package needs root")
        status, out, _ = run(["dpkg-query", "-W", "-f=${Status}", "quivara"])
        if status == 0 and "installed" in out.split():
            self.skipTest("a quivara package is installed on this machine; the test leaves it")
        apt = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        status, out, err = run([*apt, "install", "--no-install-recommends", self.deb], env=env,
                               timeout=300)
        self.addCleanup(run, [*apt, "purge", "quivara"], env=env, timeout=300)
        self.assertEqual(status, 0, out + err)
        self.menu_launch_and_close("/usr/share/applications/quivara.desktop",
                                   "/usr/libexec/quivara/quivara", "/usr/share/quivara",
                                   path=ROOT_PATH)
        status, out, err = run([*apt, "remove", "quivara"], env=env, timeout=300)
        self.assertEqual(status, 0, out + err)
        for left in ("/usr/games/quivara", "/usr/libexec/quivara", "/usr/share/quivara",
                     "/usr/share/applications/quivara.desktop", "/usr/share/doc/quivara"):
            self.assertFalse(os.path.lexists(left), left)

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
