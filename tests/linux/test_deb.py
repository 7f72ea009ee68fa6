"""The Debian package made from the portable build: its game is the portable game, byte for
byte; its Depends name only packages that Debian 11, 12 and 13 and Ubuntu 20.04, 22.04 and
24.04 all have under that name, at versions the oldest of them meets; it carries the licences of
the libraries inside the game; and lintian finds nothing it would warn of."""

import filecmp
import os
import re
import shutil
import sys
import tarfile
import tempfile

from linux_common import (DEB, LEAST_VERSIONS, TARBALL, depends, linux_main, meets, run,
                          unittest)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="quivara-linux-deb-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp)
        status, _, err = run(["dpkg-deb", "-x", DEB, os.path.join(cls.tmp, "deb")])
        if status != 0:
            raise AssertionError(f"dpkg-deb -x {DEB} failed: {err}")
        with tarfile.open(TARBALL) as tar:
            tar.extractall(os.path.join(cls.tmp, "tar"))

    def test_its_game_is_the_portable_game(self):
        self.assertTrue(filecmp.cmp(os.path.join(self.tmp, "deb", "usr", "libexec", "quivara",
                                                 "quivara"),
                                    os.path.join(self.tmp, "tar", "Quivara", "bin", "quivara"),
                                    shallow=False))

    def test_depends_are_true_on_all_six_systems(self):
        found = depends()
        print(f"\nDepends: {run(['dpkg-deb', '-f', DEB, 'Depends'])[1].strip()}",
              file=sys.stderr)
        names = [name for name, _, _ in found]
        self.assertIn("libc6", names)
        for name, relation, version in found:
            with self.subTest(name):
                self.assertIn(name, LEAST_VERSIONS, "not a package of all six systems")
                if relation:
                    self.assertTrue(meets(LEAST_VERSIONS[name], relation, version),
                                    f"{name} ({relation} {version}): the oldest of the six "
                                    f"has {LEAST_VERSIONS[name]}")

    def test_the_libraries_licences_are_in_its_documents(self):
        ours = os.path.join(self.tmp, "deb", "usr", "share", "doc", "quivara", "licences")
        shipped = os.path.join(self.tmp, "tar", "Quivara", "licencas")
        names = sorted(os.listdir(ours))
        self.assertEqual([n for n in names if re.match(r"(Allegro|libpng|libjpeg-turbo|FreeType)",
                                                       n) is None], [])
        for name in names:
            self.assertTrue(filecmp.cmp(os.path.join(ours, name), os.path.join(shipped, name),
                                        shallow=False), name)

    def test_lintian_warns_of_nothing(self):
        status, out, err = run(["lintian", "--tag-display-limit", "0", "--show-overrides",
                                DEB], timeout=600)
        report = out + err
        self.assertEqual([line for line in report.splitlines() if line.startswith(("E:", "W:"))],
                         [], report)
        # The static libraries' findings are there, and overridden with their reason.
        self.assertRegex(report, r"O: quivara: embedded-library")
        print("\n" + report, file=sys.stderr)


if __name__ == "__main__":
    linux_main()
