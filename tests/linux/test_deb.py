"""The Debian package made from the portable build: its game is the portable game, byte for
byte; its Depends name only packages that Debian 11, 12 and 13 and Ubuntu 20.04, 22.04 and
24.04 all have under that name, at versions the oldest of them meets; it carries the licences of
the libraries inside the game and the Portuguese notes; its menu entry and AppStream entry are
written in Portuguese with its accents; and lintian finds nothing it would warn of, Debian
12's on the host and Debian 13's in its chroot, where AppStream 1.0's own validator, which
that lintian runs, finds nothing either."""

import filecmp
import os
import re
import shutil
import sys
import tarfile
import tempfile

from linux_common import (DEB, LEAST_VERSIONS, TARBALL, Chroot, depends, linux_main, meets, run,
                          unittest)

# What the menu entry and the AppStream entry say in Portuguese, accents and all.
ENTRY_PT = ["GenericName[pt_BR]=Jogo de memória sobre o Brasil\n",
            "Comment[pt_BR]=Memorize cinco estados do Brasil e encontre-os no mapa\n",
            "Keywords[pt_BR]=Brasil;estados;mapa;geografia;memória;\n"]
APPSTREAM_PT = [
    '<summary xml:lang="pt-BR">Jogo de memória sobre os 26 estados do Brasil</summary>',
    "Quivara é um pequeno jogo de memória sobre geografia, jogado com o mouse: ele mostra os "
    "nomes de cinco dos 26 estados do Brasil juntos, em um pergaminho, para você memorizar, e "
    "depois pede que você encontre cada um deles no mapa do país.",
    '<keyword xml:lang="pt-BR">memória</keyword>',
]


def lintian_findings(report):
    return [line for line in report.splitlines() if line.startswith(("E:", "W:"))]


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

    def test_the_portuguese_notes_are_in_its_documents(self):
        with open(os.path.join(self.tmp, "deb", "usr", "share", "doc", "quivara", "LEIA-ME.txt"),
                  encoding="utf-8") as f:
            notes = f.read()
        self.assertIn("Quivara é um jogo de memória", notes)
        self.assertIn("sudo apt install ./quivara_", notes)
        self.assertNotIn("@", notes)

    def test_the_entries_speak_portuguese_with_accents(self):
        share = os.path.join(self.tmp, "deb", "usr", "share")
        entries = [os.path.join(share, "applications", "quivara.desktop"),
                   os.path.join(self.tmp, "tar", "Quivara", "quivara.desktop")]
        for entry in entries:
            with self.subTest(entry), open(entry, encoding="utf-8") as f:
                lines = f.readlines()
                for line in ENTRY_PT:
                    self.assertIn(line, lines)
        with open(os.path.join(share, "metainfo", "org.example.quivara.metainfo.xml"),
                  encoding="utf-8") as f:
            appstream = " ".join(f.read().split())
        for text in APPSTREAM_PT:
            self.assertIn(text, appstream)

    def test_lintian_warns_of_nothing(self):
        status, out, err = run(["lintian", "--tag-display-limit", "0", "--show-overrides",
                                DEB], timeout=600)
        report = out + err
        self.assertEqual(lintian_findings(report), [], report)
        # The static libraries' findings are there, and overridden with their reason.
        self.assertRegex(report, r"O: quivara: embedded-library")
        print("\n" + report, file=sys.stderr)

    def test_debian_13s_lintian_warns_of_nothing(self):
        copy = Chroot("debian13").copy(self)
        copy.must(["apt-get", "install", "-y", "-q", "--no-install-recommends", "lintian",
                   "appstream"], timeout=1800)
        status, out, err = copy.run(["lintian", "--tag-display-limit", "0", "--show-overrides",
                                     f"/mnt/downloads/{os.path.basename(DEB)}"])
        report = out + err
        self.assertEqual(lintian_findings(report), [], report)
        self.assertRegex(report, r"O: quivara: embedded-library")
        print("\n" + report, file=sys.stderr)
        # Lintian sums up the validator's findings in one tag; the validator's own word.
        copy.must(["dpkg-deb", "-x", f"/mnt/downloads/{os.path.basename(DEB)}", "/tmp/deb"])
        status, out, err = copy.run(["appstreamcli", "validate-tree", "--no-net", "/tmp/deb"])
        findings = re.findall(r"^\s*([EWI]): org\.example\.quivara:\S*: (\S+)", out + err, re.M)
        self.assertEqual(findings, [], out + err)
        self.assertEqual(status, 0, out + err)


if __name__ == "__main__":
    linux_main()
