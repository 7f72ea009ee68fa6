"""The portable build's .tar.gz: one folder Quivara/ with what the read-me promises; a game that
needs of the system only glibc (symbols of 2.31 at most), zlib, the X11 client libraries and
libGL; and the menu script, which puts the game in a user's menu from a folder whose path has
spaces and accents (the entry then starts it, through gio as a desktop does) and takes it out
again. The same folder with no file that may run, as on a pen drive's FAT32 or a copy of one:
`sh Quivara/quivara` starts the game through the system's loader, from a folder mounted noexec
from a copy made once in the user's cache folder, and the menu script's entry starts it too;
and the messages of a folder that lacks a file name that file."""

import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import time
from io import BytesIO

from PIL import Image

from linux_common import NEEDED, TARBALL, VERSION, linux_main, run, unittest
from support.game import TITLE, Game
from support.game_lists import GAME_FILES
from support.session import CLOSE_WINDOW, P, save, start_expected, start_mask
from support.xvfb import Xvfb

# The loader of every x86-64 glibc system, through which a game without its run bit is started.
LOADER = "/lib64/ld-linux-x86-64.so.2"

# Everything of the folder but the game's own files (img/, GAME_FILES), with its mode.
FOLDER = {
    "quivara": 0o755,
    "bin/quivara": 0o755,
    "instalar-no-menu.sh": 0o755,
    "quivara.desktop": 0o644,
    "quivara.png": 0o644,
    "LEIA-ME.txt": 0o644,
    "licencas/Quivara.txt": 0o644,
    "licencas/mapa-e-fonte.txt": 0o644,
    "licencas/fonte-SHOWG.txt": 0o644,
    "licencas/Allegro.txt": 0o644,
    "licencas/libpng.txt": 0o644,
    "licencas/libjpeg-turbo.txt": 0o644,
    "licencas/libjpeg-turbo-README.ijg.txt": 0o644,
    "licencas/FreeType.txt": 0o644,
    "licencas/FreeType-FTL.txt": 0o644,
}


def glibc_version(tag):
    return tuple(int(part) for part in tag[len("GLIBC_"):].split("."))


class Unpacked(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="quivara-portable-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp)
        with tarfile.open(TARBALL) as tar:
            cls.members = tar.getmembers()
            tar.extractall(cls.tmp)
        cls.game = os.path.join(cls.tmp, "Quivara", "bin", "quivara")

    def test_one_folder_with_the_game_its_files_and_notes(self):
        files = {m.name[len("Quivara/"):]: m for m in self.members if m.isfile()}
        self.assertTrue(all(m.name == "Quivara" or m.name.startswith("Quivara/")
                            for m in self.members), "one top folder, Quivara")
        self.assertEqual(set(files), set(FOLDER) | set(GAME_FILES))
        for name, member in files.items():
            with self.subTest(name):
                self.assertEqual(member.mode, FOLDER.get(name, 0o644))
                self.assertEqual((member.uid, member.gid), (0, 0))
        self.assertEqual(len({m.mtime for m in self.members}), 1, "every time the commit's")
        for member in self.members:
            if member.isdir():
                self.assertEqual(member.mode, 0o755, member.name)

    def test_the_read_me_names_what_the_folder_holds(self):
        folder = os.path.join(self.tmp, "Quivara")
        with open(os.path.join(folder, "LEIA-ME.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("@", text)
        self.assertIn(f"quivara-{VERSION}-linux-x86_64.tar.gz", text)
        for program in re.findall(r"\./([\w.-]+)", text):
            if not program.endswith(".deb"):
                self.assertTrue(os.access(os.path.join(folder, program), os.X_OK), program)
        for name in re.findall(r"\b(?:licencas|img|quivara\.desktop)\b", text):
            self.assertTrue(os.path.exists(os.path.join(folder, name)), name)

    def test_the_game_needs_only_what_every_desktop_has(self):
        status, out, err = run(["readelf", "-d", "-W", self.game])
        self.assertEqual(status, 0, err)
        needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", out))
        self.assertIn("libc.so.6", needed)
        self.assertEqual(needed - NEEDED, set(), "libraries that should be inside the game")
        self.assertNotRegex(out, r"\((RPATH|RUNPATH)\)")
        status, out, err = run(["objdump", "-T", "-w", self.game])
        self.assertEqual(status, 0, err)
        versions = set(re.findall(r"\((\w+_[\d.]+)\)", out))
        self.assertEqual({v for v in versions if v.startswith(("GLIBCXX_", "CXXABI_", "GCC_"))},
                         set(), "libstdc++ and libgcc belong inside the game")
        newest = max((v for v in versions if v.startswith("GLIBC_")), key=glibc_version)
        self.assertLessEqual(glibc_version(newest), (2, 31), f"it needs {newest}")
        print(f"\nNEEDED: {' '.join(sorted(needed))}; newest symbol version {newest}")


def unpack(folder, run_bits=True):
    """The tarball unpacked into `folder`; without run bits, every file's taken away, as a FAT32
    pen drive shows them (dirs stay searchable, as there). Returns the Quivara folder."""
    with tarfile.open(TARBALL) as tar:
        tar.extractall(folder)
    quivara = os.path.join(folder, "Quivara")
    if not run_bits:
        for parent, _, names in os.walk(quivara):
            for name in names:
                path = os.path.join(parent, name)
                os.chmod(path, os.stat(path).st_mode & ~0o111)
    return quivara


def game_processes(game):
    """The processes that run the game file `game`: as itself, or through the loader."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = [a.decode(errors="replace") for a in f.read().split(b"\0")[:-1]]
        except OSError:
            continue
        if exe == game or (exe == os.path.realpath(LOADER) and argv[1:2] == [game]):
            found.append((int(pid), exe, argv))
    return found


class MenuScript(unittest.TestCase):
    """instalar-no-menu.sh of a copy unpacked into ~/Jogos de Geografia/São Paulo of a home of
    its own."""

    run_bits = True

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="quivara-home-")
        self.addCleanup(shutil.rmtree, self.home)
        games = os.path.join(self.home, "Jogos de Geografia", "São Paulo")
        os.makedirs(games)
        self.folder = unpack(games, self.run_bits)
        self.entry = os.path.join(self.home, ".local", "share", "applications",
                                  "quivara-portatil.desktop")
        self.env = {"HOME": self.home, "PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}

    def script(self, *args):
        command = [os.path.join(self.folder, "instalar-no-menu.sh")]
        if not self.run_bits:
            command.insert(0, "sh")
        return run([*command, *args], env=self.env, cwd="/")

    def test_the_entry_starts_the_game_and_goes_again(self):
        status, out, err = self.script()
        self.assertEqual(status, 0, err)
        status, out, err = run(["desktop-file-validate", self.entry])
        self.assertEqual((status, out + err), (0, ""))
        with open(self.entry, encoding="utf-8") as f:
            self.assertIn(f"Path={self.folder}\n", f.read())

        # gio reads the entry as a desktop does and starts what its Exec names.
        with Xvfb() as x:
            env = dict(self.env, DISPLAY=x.display)
            # Into a file, not a pipe: the game inherits it and keeps it open.
            with tempfile.TemporaryFile() as said:
                status = subprocess.run(["gio", "launch", self.entry], env=env, cwd="/",
                                        stdin=subprocess.DEVNULL, stdout=said,
                                        stderr=subprocess.STDOUT, timeout=60).returncode
                said.seek(0)
                self.assertEqual(status, 0, said.read().decode(errors="replace"))
            game = os.path.realpath(os.path.join(self.folder, "bin", "quivara"))
            deadline = time.monotonic() + 60
            while not self.running(game) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(self.running(game), "the entry started no game of this folder")
            through = {exe for _, exe, _ in game_processes(game)}
            self.assertEqual(through, {game if self.run_bits else os.path.realpath(LOADER)})
            shot = self.start_screen(x)
            save(shot, "menu-entry-start" + ("" if self.run_bits else "-no-run-bits"))
            run([CLOSE_WINDOW, TITLE], env=x.env())
            while self.running(game) and time.monotonic() < deadline + 60:
                time.sleep(0.05)
            self.assertFalse(self.running(game), "a close request did not end the game")

        status, out, err = self.script("--remover")
        self.assertEqual(status, 0, err)
        self.assertEqual(os.listdir(os.path.dirname(self.entry)), [])
        # Nothing to take out a second time, and that is no failure.
        self.assertEqual(self.script("--remover")[0], 0)

    @staticmethod
    def running(path):
        return bool(game_processes(path))

    @staticmethod
    def start_screen(x):
        """The start screen in the window's area of the server (the game is no child of this
        test, so support.game's Game does not hold it)."""
        deadline = time.monotonic() + 60
        while True:
            done = subprocess.run(["import", "-window", "root", "-crop", "600x600+175+0",
                                   "-depth", "8", "png:-"], env=x.env(), capture_output=True,
                                  timeout=60)
            shot = Image.open(BytesIO(done.stdout)).convert("RGB")
            if P.match(shot, start_expected(), start_mask()) >= 0.97:
                return shot
            if time.monotonic() > deadline:
                raise AssertionError("the start screen did not show")
            time.sleep(0.1)


class MenuScriptWithoutRunBits(MenuScript):
    """The same from a folder whose files may not run: the script run as `sh
    instalar-no-menu.sh`, and its entry starts the game through the loader."""
    run_bits = False


class WithoutRunBits(unittest.TestCase):
    """`sh Quivara/quivara`, from another folder, in a folder none of whose files may run."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="quivara-no-run-bits-")
        self.addCleanup(shutil.rmtree, self.tmp)
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.env = {"HOME": self.home, "LD_PRELOAD": None, "XDG_CACHE_HOME": None}
        self.cache_copy = os.path.join(self.home, ".cache", "quivara-portatil", "quivara")

    def plays(self, command, name):
        """Start screen, a close request: status 0. Returns the processes that ran the game."""
        with Xvfb() as x:
            game = Game(x, shutil.which(command[0]), args=command[1:], cwd="/", env=self.env)
            shot = game.wait_screen(lambda s: P.match(s, start_expected(), start_mask()) >= 0.97,
                                    "the start screen")
            save(shot, name)
            ran = [exe for _, exe, _ in game_processes(self.game)]
            game.close()
            self.assertEqual(game.wait_exit(), 0, game.stderr_text())
            self.assertEqual(game.stderr_text(), "")
        return ran

    def test_sh_quivara_starts_the_game_through_the_loader(self):
        folder = unpack(self.tmp, run_bits=False)
        self.game = os.path.join(folder, "bin", "quivara")
        self.assertFalse(os.access(self.game, os.X_OK))
        ran = self.plays(["sh", os.path.join(folder, "quivara")], "no-run-bits-start")
        self.assertEqual(ran, [os.path.realpath(LOADER)])
        self.assertFalse(os.path.exists(self.cache_copy), "a copy made where none was needed")

    def test_a_folder_mounted_noexec_plays_from_a_copy_made_once(self):
        """The tarball unpacked into a tmpfs mounted noexec (in a mount namespace of the
        game's own, gone with it): not even the loader may map the game there."""
        mounted = os.path.join(self.tmp, "pen-drive")
        os.makedirs(mounted)
        self.game = self.cache_copy
        command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                   'mount -t tmpfs -o noexec tmpfs "$0" && tar -xzf "$1" -C "$0" && cd / && '
                   'exec sh "$0/Quivara/quivara"', mounted, TARBALL]
        with tarfile.open(TARBALL) as tar:
            shipped = tar.extractfile("Quivara/bin/quivara").read()
        times = []
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                ran = self.plays(command, f"noexec-start-{attempt}")
                self.assertEqual(ran, [self.cache_copy])
                with open(self.cache_copy, "rb") as f:
                    self.assertEqual(f.read(), shipped)
                times.append(os.stat(self.cache_copy).st_mtime_ns)
        self.assertEqual(times[0], times[1], "the copy was made again")

    def test_each_message_names_what_is_missing(self):
        """A folder that lacks a file: the menu script and the launcher name it, and the
        launcher's advice is the portable build's."""
        folder = unpack(self.tmp, run_bits=False)
        env = {"HOME": self.home, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        for name in ("quivara.desktop", "bin/quivara"):
            with self.subTest(name):
                os.rename(os.path.join(folder, name), os.path.join(self.tmp, "kept"))
                status, out, err = run(["sh", os.path.join(folder, "instalar-no-menu.sh")],
                                       env=env, cwd="/")
                self.assertEqual(status, 1, out + err)
                self.assertIn(f"Falta o arquivo {name} na pasta {folder}", err)
                os.rename(os.path.join(self.tmp, "kept"), os.path.join(folder, name))
        os.remove(os.path.join(folder, "bin", "quivara"))
        status, out, err = run(["sh", os.path.join(folder, "quivara")], env=env, cwd="/")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, f"quivara: the game's program {folder}/bin/quivara is missing: "
                              "unpack the game's .tar.gz again\n")


if __name__ == "__main__":
    linux_main()
