"""The Debian package and the portable build on one Debian release ($QUIVARA_LINUX_CHROOT:
debian11, debian12 or debian13), each in its own throwaway copy of a minimal chroot of that
release, installed as a player would: the package with apt from the folder it was downloaded
to, the portable build unpacked into a folder of root's with only the package's Depends
installed beside it. Each is then started on the tests' own Xvfb (its socket folder bound into
the copy): the package as /usr/games/quivara, the portable build through its launcher from
another folder. Each shows the start screen as the host's own build does, goes to the names with
a click, ends with 0 on a close request, and, with a file of img/ taken away, gives the game's
message and status 1. The portable build plays again with every file's run bit taken away, as
on a pen drive's FAT32: through `sh Quivara/quivara`, and from the menu entry that `sh
instalar-no-menu.sh` writes, started as a desktop starts it."""

import os
import sys
import time

import numpy as np

from linux_common import (DEB, LEAST_VERSIONS, TARBALL, Chroot, depends, linux_main, meets,
                          unittest)
from support.game import Game
from support.game_lists import STATE_NAMES
from support.session import (BINARY, P, ROOT, START_TEXT, draw_at, memorise_expected,
                             memorise_mask, save, start_expected, start_mask)
from support.xvfb import Xvfb

NAME = os.environ.get("QUIVARA_LINUX_CHROOT", "debian12")
# The file taken away, and what the game then says about the folder it looked in.
MISSING = "img/telaWin.png"
ADVICE = "quivara: built from the sources: run scripts/setup; installed: reinstall the game"
# Starts the menu entry $1 as a desktop does: its Exec line in its Path. Debian 11's gio has no
# launch command; the entry's quoting is the shell's double quotes (escaped ", `, $ and \\), as
# the desktop entry rules define it, so the shell reads the line as a desktop would.
LAUNCH_ENTRY = r"""
command=$(sed -n 's/^Exec=//p' "$1")
folder=$(sed -n 's/^Path=//p' "$1")
cd "$folder" && eval "exec $command"
"""
# The prompt of the start screen. Its text is drawn by Allegro's TTF add-on through FreeType:
# the portable build's pinned releases of both set its letters a few pixels wider than Debian
# 12's (232 pixels against 221), so the prompt is compared by its place, width and ink, and the
# rest of the window pixel by pixel.
x0, y0, x1, y1 = P.text_box(*START_TEXT[0][:3], START_TEXT[0][3])
PROMPT_BOX = (x0, y0, min(600, x1 + (x1 - x0) // 8), y1)


def text_ink(shot, box):
    """(count, top, bottom, left, right) of the pixels in the box where the shot differs from
    the start screen's pictures by more than 90 in a channel: the text."""
    x0, y0, x1, y1 = box
    a = np.asarray(shot, np.int16)[y0:y1, x0:x1]
    ink = np.abs(a - start_expected()[y0:y1, x0:x1].astype(np.int16)).max(axis=2) > 90
    ys, xs = np.nonzero(ink)
    if ys.size == 0:
        return 0, 0, 0, 0, 0
    return ys.size, y0 + ys.min(), y0 + ys.max(), x0 + xs.min(), x0 + xs.max()


def same_start(shot, reference):
    """The start screen the host's build showed: every pixel outside the prompt's box within 12
    in each channel; in the box, the text with its first column and its rows within 2 pixels
    of the host's, and its width and its count of pixels within a tenth."""
    if P.match(shot, reference, ~P.box_mask([PROMPT_BOX])) < 0.999:
        return False
    count, top, bottom, left, right = text_ink(shot, PROMPT_BOX)
    want_count, want_top, want_bottom, want_left, want_right = text_ink(reference, PROMPT_BOX)
    return (want_count > 0 and abs(count - want_count) <= want_count / 10
            and abs(top - want_top) <= 2 and abs(bottom - want_bottom) <= 2
            and abs(left - want_left) <= 2
            and abs((right - left) - (want_right - want_left)) <= (want_right - want_left) / 10)


def names_drawn(shot, drawn):
    """Whether the memorise screen shows the five names of `drawn`: outside the texts' boxes
    the scroll on red, and in each row of names ink that begins where the name does and is as
    wide as the name in the game's font, within a tenth."""
    if P.match(shot, memorise_expected(), memorise_mask(drawn)) < 0.97:
        return False
    a = np.asarray(shot, np.int16)
    ink = np.abs(a - memorise_expected().astype(np.int16)).max(axis=2) > 90
    for row, state in enumerate(drawn):
        name = STATE_NAMES[state - 1]
        left, top, right, bottom = P.font(40).getbbox(name)
        y = 100 + 80 * row
        band = ink[y + top:y + bottom, :]
        columns = np.nonzero(band.any(axis=0))[0]
        if columns.size == 0:
            return False
        width = right - left
        if abs(columns[0] - (100 + left)) > 4 or abs((columns[-1] - columns[0]) - width) > \
                width / 10 + 3:
            return False
    return True


class Names:
    """The names the game shows after a click made at `clicked` (time.time()): the draw of a
    second from just before the click to now, as print_draw makes it."""

    def __init__(self, clicked):
        self.clicked = clicked
        self.draws = {}
        self.found = None

    def shown(self, shot):
        for second in range(int(self.clicked) - 1, int(time.time()) + 2):
            if second not in self.draws:
                self.draws[second] = draw_at(second)
            if names_drawn(shot, self.draws[second]):
                self.found = self.draws[second]
                return True
        return False


class OnDebian(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.chroot = Chroot(NAME)
        # The start screen of the host's own build (Debian 12's libraries), from the sources.
        with Xvfb() as x:
            game = Game(x, BINARY, cwd=ROOT, env={"LD_PRELOAD": None})
            game.wait_screen(lambda s: P.match(s, start_expected(), start_mask()) >= 0.97,
                             "the host build's start screen")
            cls.reference = game.wait_stable()
            game.close()
            game.wait_exit()
        save(cls.reference, "host-start")

    def say(self, copy, what):
        release = copy.must(["cat", "/etc/debian_version"]).strip()
        glibc = copy.must(["sh", "-c", "dpkg-query -W -f '${Version}' libc6"]).strip()
        print(f"\n{NAME} (Debian {release}, glibc {glibc}): {what}", file=sys.stderr)

    def plays(self, copy, command, case):
        """Start screen, a click to the names, a close request: status 0."""
        with Xvfb() as x:
            game = copy.game(x, command)
            shot = game.wait_screen(lambda s: same_start(s, self.reference),
                                    "the start screen as the host's build shows it")
            save(shot, f"{NAME}-{case}-start")
            names = Names(time.time())
            game.click(300, 300)
            shot = game.wait_screen(names.shown, "the five names of a draw")
            save(shot, f"{NAME}-{case}-names")
            game.close()
            status = game.wait_exit()
            self.assertEqual(status, 0, game.stderr_text())
        return [STATE_NAMES[s - 1] for s in names.found]

    def fails_without_a_file(self, copy, command, data):
        """The game's message naming the folder and the file, status 1."""
        copy.must(["rm", f"{data}/{MISSING}"])
        with Xvfb() as x:
            game = copy.game(x, command)
            status = game.wait_exit()
            err = game.stderr_text()
        self.assertEqual(status, 1, err)
        self.assertEqual(err.splitlines(), [
            f"quivara: 1 of the game's 61 files is missing or cannot be read in {data}:",
            "  " + MISSING, ADVICE])

    def test_the_debian_package(self):
        copy = self.chroot.copy(self)
        out = copy.must(["sh", "-c", "cd /mnt/downloads && apt-get install -y -q "
                         f"./{os.path.basename(DEB)}"])
        installed = [line.split()[1] for line in out.splitlines()
                     if line.startswith("Setting up ")]
        # The versions this release has meet the least ones the tests hold for it.
        names = [name for name, _, _ in depends()]
        versions = copy.must(["dpkg-query", "-W", "-f", "${Package} ${Version}\\n", *names])
        for line in versions.splitlines():
            package, version = line.split()
            with self.subTest(package=package):
                self.assertTrue(meets(version, "ge", LEAST_VERSIONS[package]),
                                f"{package} {version} is older than the least version held, "
                                f"{LEAST_VERSIONS[package]}")
        shown = self.plays(copy, ["/usr/games/quivara"], "deb")
        self.fails_without_a_file(copy, ["/usr/games/quivara"], "/usr/share/quivara")
        self.say(copy, f"apt installed the package and {len(installed) - 1} others; "
                 f"/usr/games/quivara showed the start screen and the names {shown}, closed "
                 f"with 0, and without {MISSING} said so and ended with 1")

    def test_the_portable_build(self):
        copy = self.chroot.copy(self)
        names = [name for name, _, _ in depends()]
        out = copy.must(["apt-get", "install", "-y", "-q", *names])
        installed = [line.split()[1] for line in out.splitlines()
                     if line.startswith("Setting up ")]
        copy.must(["mkdir", "/root/Jogos"])
        copy.must(["tar", "-xzf", f"/mnt/downloads/{os.path.basename(TARBALL)}", "-C",
                   "/root/Jogos"])
        # From another folder than the game's.
        command = ["sh", "-c", "cd /tmp && exec /root/Jogos/Quivara/quivara"]
        shown = self.plays(copy, command, "portable")
        self.fails_without_a_file(copy, command, "/root/Jogos/Quivara")
        self.say(copy, f"with {' '.join(names)} installed ({len(installed)} packages), "
                 f"Quivara/quivara showed the start screen and the names {shown}, closed with "
                 f"0, and without {MISSING} said so and ended with 1")

        # As on a pen drive: no file may run.
        copy.must(["tar", "-xzf", f"/mnt/downloads/{os.path.basename(TARBALL)}", "-C",
                   "/root/Jogos"])
        copy.must(["find", "/root/Jogos/Quivara", "-type", "f", "-exec", "chmod", "a-x", "{}",
                   "+"])
        shown = self.plays(copy, ["sh", "-c", "cd /tmp && exec sh /root/Jogos/Quivara/quivara"],
                           "no-run-bits")
        out = copy.must(["sh", "/root/Jogos/Quivara/instalar-no-menu.sh"])
        self.assertIn("o jogo roda assim mesmo", out)
        entry = "/root/.local/share/applications/quivara-portatil.desktop"
        menu = self.plays(copy, ["sh", "-c", LAUNCH_ENTRY, "sh", entry], "no-run-bits-menu")
        self.say(copy, f"with no run bits, sh Quivara/quivara showed the names {shown} and the "
                 f"menu entry the names {menu}, each closed with 0")


if __name__ == "__main__":
    linux_main()
