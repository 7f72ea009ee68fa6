"""Quivara installed as a desktop game: the install into a staging folder (DESTDIR) and the
Debian package, each started through its own launcher from an unrelated folder in a private
Xvfb, shown on the start screen and closed with a close request; the menu entry started with
gio launch from a clean environment, for the installed package and for a ~/.local install by a
user; the messages of an installed copy with files missing; the uninstall; the desktop entry,
the AppStream entry, the manual page and lintian.

    python3 install_test.py StagedInstall     # cmake --install <build> --prefix /usr
    python3 install_test.py Uninstall         # the same, then cmake -P <build>/uninstall.cmake
    python3 install_test.py DebPackage        # cpack -G DEB; as root also apt install it
    python3 install_test.py UserInstall       # as root: a throwaway user follows the README

Paths come from the environment CTest sets: QUIVARA_BUILD_DIR, QUIVARA_SOURCE_DIR,
QUIVARA_CLOSE_WINDOW.
"""

import ctypes
import filecmp
import gzip
import os
import pty
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QUIVARA_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))
BUILD = os.environ.get("QUIVARA_BUILD_DIR", os.path.join(SOURCE, "build"))
CLOSE_WINDOW = os.environ.get("QUIVARA_CLOSE_WINDOW",
                              os.path.join(BUILD, "tools", "close_window"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "harness"))

from PIL import Image  # noqa: E402

from quivara_harness import GAME_FILES, GREEN, MUST_HAPPEN, Game, Pictures, Xvfb  # noqa: E402

from fresh_copy import export, the_commit  # noqa: E402

PREFIX = "/usr"
TITLE = "Quivara - ED (Lista)"
START_PROMPT = ("Clique para jogar!", 185, 20, 26)
# The PATH a Debian 12 login gets (/etc/login.defs): root's has no /usr/games, and neither has
# ~/.local/bin before the next login.
ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
# The game's advice when its files are missing, for both kinds of copy.
ADVICE = "built from the sources: run scripts/setup; installed: reinstall the game"
# What the documents say of the memorising screen.
ONE_SCROLL = re.compile(r"together,\s+on\s+one\s+scroll")


def run(argv, cwd=None, env=None, timeout=120):
    done = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=timeout, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


def run_on_terminal(argv, env, timeout=MUST_HAPPEN):
    """Runs a program from / with its standard error on a terminal (a pty), as a player who
    starts it in a terminal; returns (status, stdout, what the terminal got)."""
    main, side = pty.openpty()
    try:
        with tempfile.TemporaryFile() as out:
            proc = subprocess.Popen(argv, cwd="/", env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=side)
            os.close(side)
            side = None
            try:
                status = proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise AssertionError(f"{argv[0]} did not end within {timeout} s")
            said = b""
            # Once the program has ended, reading the terminal gives what it wrote, then EIO.
            while True:
                try:
                    chunk = os.read(main, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                said += chunk
            out.seek(0)
            return (status, out.read().decode(errors="replace"),
                    said.decode(errors="replace").replace("\r\n", "\n"))
    finally:
        os.close(main)
        if side is not None:
            os.close(side)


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


class Orphan:
    """A process that is no child of ours until its parent ends: the game that gio launch (and
    runuser) started. The test process is made a subreaper, so the game is handed to it then
    and its exit status can be read; this stands in for the Popen that Game keeps."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            try:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
            except ChildProcessError:
                return self.returncode
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self, timeout=None):
        deadline = time.monotonic() + (timeout if timeout is not None else 1e9)
        while self.poll() is None:
            if time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(str(self.pid), timeout)
            time.sleep(0.02)
        return self.returncode

    def send_signal(self, sig):
        if self.poll() is None:
            os.kill(self.pid, sig)

    def kill(self):
        self.send_signal(signal.SIGKILL)


def become_subreaper():
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


class MenuLaunch(Game):
    """The installed game started through its menu entry: `gio launch <desktop file>` from a
    clean environment (DISPLAY, HOME, the login's PATH and nothing else), as root or, through
    runuser, as another user. gio ends once it has started the launcher; with no terminal the
    launcher stays as the game's parent and ends with the game's status, so it is followed as
    an Orphan, and runs_game() tells whether the installed game runs under it."""

    def __init__(self, xvfb, desktop_file, game_path, path, user=None, home="/root"):
        become_subreaper()
        self.xvfb = xvfb
        self.title = TITLE
        self.close_tool = CLOSE_WINDOW
        self.window = None
        self.status = None
        self._kept = {}
        self._out = tempfile.TemporaryFile()
        self._err = tempfile.TemporaryFile()
        clean = ["env", "-i", f"DISPLAY={xvfb.display}", f"HOME={home}", f"PATH={path}"]
        if user:
            clean = ["runuser", "-u", user, "--", *clean, f"USER={user}", f"LOGNAME={user}"]
        before = set(self._children())
        # Into a file, not a pipe: the game inherits it and keeps it open.
        launch = subprocess.run([*clean, "gio", "launch", desktop_file], cwd="/",
                                stdin=subprocess.DEVNULL, stdout=self._out,
                                stderr=subprocess.STDOUT, timeout=60)
        self.launch_output = self.stdout_text()
        if launch.returncode != 0:
            raise AssertionError(f"gio launch {desktop_file} failed ({launch.returncode}):\n"
                                 f"{self.launch_output}")
        self.game_path = os.path.realpath(game_path)
        launcher = desktop_entry(desktop_file)["Exec"]
        deadline = time.monotonic() + MUST_HAPPEN
        while True:
            started = [pid for pid in self._children() if pid not in before
                       and self._cmdline(pid)[1:2] == [launcher]]
            if started:
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"gio launch started no {launcher}:\n"
                                     f"{self.launch_output}")
            time.sleep(0.02)
        self.proc = Orphan(started[0])
        xvfb.games.append(self)

    def descendants(self):
        """The processes under the launcher, children first."""
        found, parents = [], {self.proc.pid}
        while parents:
            children = [pid for parent in parents for pid in self._children(parent)]
            found += children
            parents = set(children)
        return found

    def runs_game(self):
        return any(self._exe(pid) == self.game_path for pid in self.descendants())

    @staticmethod
    def _cmdline(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                return f.read().decode(errors="replace").split("\0")[:-1]
        except OSError:
            return []

    @staticmethod
    def _children(parent=None):
        me = str(parent or os.getpid())
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        if f.read().rsplit(")", 1)[1].split()[1] == me:
                            found.append(int(entry))
                except OSError:
                    pass
        return found

    @staticmethod
    def _exe(pid):
        try:
            return os.readlink(f"/proc/{pid}/exe")
        except OSError:
            return None

    def stderr_text(self):
        return self.stdout_text()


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


class InstalledMessages(StagedCopy):
    """What the game says when files of an installed copy are missing: the folder it looked in
    (its full path), each missing file, and advice that fits an installed game too. A copy of
    the staged install with the files taken away, started through its launcher."""

    def installed_copy_without(self, *paths):
        """A copy of the staged install with some of the game's files taken away; returns its
        launcher and its data folder as the game names it (the physical path)."""
        copy = tempfile.mkdtemp(prefix="quivara-broken-", dir=self.tmp)
        shutil.copytree(self.usr, os.path.join(copy, "usr"), symlinks=True)
        data = os.path.realpath(os.path.join(copy, "usr", "share", "quivara"))
        for path in paths:
            target = os.path.join(data, path)
            (shutil.rmtree if os.path.isdir(target) else os.remove)(target)
        return os.path.join(copy, "usr", "bin", "quivara"), data

    def start_failure(self, launcher):
        """The launcher started from a terminal, which gets the messages (with no terminal they
        go into a dialog as well: dialog_test.py)."""
        with Xvfb() as x:
            env = x.env()
            env.pop("QUIVARA_TEST_TIME", None)
            env.pop("LD_PRELOAD", None)
            return run_on_terminal([launcher], env)

    def test_messages_of_an_installed_copy_with_files_missing(self):
        # In load order: the state pictures before the red ones, both before the screens.
        cases = [
            (["img/estados/CE.png"], ["img/estados/CE.png"]),
            (["img/SHOWG.ttf"], ["img/SHOWG.ttf"]),
            (["img/telaLose.png", "img/estadosRed/AC.png", "img/estados/RR.png"],
             ["img/estados/RR.png", "img/estadosRed/AC.png", "img/telaLose.png"]),
        ]
        for removed, named in cases:
            with self.subTest(missing=removed):
                launcher, data = self.installed_copy_without(*removed)
                status, out, err = self.start_failure(launcher)
                self.assertEqual((status, out), (1, ""), err)
                self.assertEqual(err.splitlines(), [
                    f"quivara: {len(named)} of the game's 61 files are missing or cannot be "
                    f"read in {data}:",
                    *("  " + path for path in named),
                    f"quivara: {ADVICE}"])

    def test_message_of_an_installed_copy_without_img(self):
        launcher, data = self.installed_copy_without("img")
        status, out, err = self.start_failure(launcher)
        self.assertEqual((status, out), (1, ""), err)
        self.assertEqual(err, f"quivara: there is no img folder in {data} ({ADVICE})\n")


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


class Uninstall(unittest.TestCase):
    """cmake -P <build>/uninstall.cmake after cmake --install: every file goes, and every
    folder the install made; the folders and files that were there before stay."""

    def test_uninstall_leaves_what_was_there_before(self):
        keep_install_record(self.__class__)
        cases = [
            # Some of the prefix's folders are there already, one holds another program's file.
            ("usr/bin/other", "usr/share/man/man1/", "usr/share/applications/"),
            # Nothing is there, not even the staging folder.
            (),
        ]
        for there in cases:
            with self.subTest(there=there):
                tmp = tempfile.mkdtemp(prefix="quivara-uninstall-")
                self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
                stage = os.path.join(tmp, "stage")
                for path in there:
                    os.makedirs(os.path.join(stage, os.path.dirname(path)), exist_ok=True)
                    if not path.endswith("/"):
                        with open(os.path.join(stage, path), "w") as f:
                            f.write("another program\n")
                before = tree(stage) if there else None
                env = dict(os.environ, DESTDIR=stage)
                status, out, err = run(["cmake", "--install", BUILD, "--prefix", PREFIX],
                                       env=env, timeout=60)
                self.assertEqual(status, 0, out + err)
                self.assertIn("usr/share/quivara/img/estados/", tree(stage))
                status, out, err = run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")])
                self.assertEqual(status, 0, out + err)
                if there:
                    self.assertEqual(tree(stage), before)
                else:
                    self.assertFalse(os.path.lexists(stage), sorted(tree(stage))[:20])
                # A second time there is nothing left to remove, and it says so.
                status, out, err = run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")])
                self.assertNotEqual(status, 0)
                self.assertIn("nothing to remove", out + err)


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


class UserInstall(unittest.TestCase, LauncherChecks):
    """A user (a throwaway account made for the test) follows the README: a copy of the
    sources in the home folder, scripts/setup, cmake --install build --prefix "$HOME/.local";
    the menu entry is started with gio launch under the PATH of a login made before ~/.local
    existed; the uninstall leaves no trace in the home folder."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("making a user needs root")
        cls.user = f"quivara-t{os.getpid()}"
        status, out, err = run(["useradd", "--create-home", "--shell", "/bin/sh", "--user-group",
                                cls.user])
        if status != 0:
            raise AssertionError(f"useradd failed: {out}{err}")
        account = pwd.getpwnam(cls.user)
        cls.addClassCleanup(cls.remove_user, account.pw_uid)
        cls.home = account.pw_dir
        cls.checkout = os.path.join(cls.home, "quivara")
        export(the_commit(), cls.checkout)
        run(["chown", "-R", f"{cls.user}:{cls.user}", cls.checkout])
        cls.home_before = tree(cls.home)

    @classmethod
    def remove_user(cls, uid):
        """Ends what the test left running as the user (the session bus gio may have started),
        then removes the account and its home folder."""
        def owned():
            found = []
            for entry in os.listdir("/proc"):
                try:
                    if entry.isdigit() and os.stat(f"/proc/{entry}").st_uid == uid:
                        found.append(int(entry))
                except FileNotFoundError:
                    pass
            return found

        for _ in range(50):
            left = owned()
            if not left:
                break
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.1)
            # This process is their subreaper (MenuLaunch): they are its children now.
            for pid in left:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
        status, out, err = run(["userdel", "--remove", cls.user])
        if status != 0:
            raise AssertionError(f"userdel {cls.user} failed: {out}{err}")

    def as_user(self, script, timeout=900):
        return run(["runuser", "-u", self.user, "--", "env", "-i", f"HOME={self.home}",
                    f"PATH={USER_PATH}", f"USER={self.user}", f"LOGNAME={self.user}",
                    "sh", "-c", f"cd ~/quivara && {script}"], timeout=timeout)

    def test_install_launch_from_the_menu_and_uninstall(self):
        status, out, err = self.as_user("nice -n 10 scripts/setup")
        self.assertEqual(status, 0, out + err)
        status, out, err = self.as_user('cmake --install build --prefix "$HOME/.local"')
        self.assertEqual(status, 0, out + err)
        local = os.path.join(self.home, ".local")
        for path in ("bin/quivara", "libexec/quivara/quivara", "share/quivara/img/SHOWG.ttf"):
            self.assertEqual(os.stat(os.path.join(local, path)).st_uid,
                             pwd.getpwnam(self.user).pw_uid, path)
        desktop = os.path.join(local, "share", "applications", "quivara.desktop")
        self.menu_launch_and_close(desktop, os.path.join(local, "libexec", "quivara", "quivara"),
                                   os.path.join(local, "share", "quivara"), path=USER_PATH,
                                   user=self.user, home=self.home)
        self.check_desktop_entry(desktop, local + "/bin/quivara", local + "/share/quivara")
        self.check_manual_page(os.path.join(local, "share", "man", "man6", "quivara.6.gz"),
                               local + "/bin/quivara", local + "/libexec/quivara/quivara",
                               local + "/share/quivara")
        status, out, err = self.as_user("cmake -P build/uninstall.cmake")
        self.assertEqual(status, 0, out + err)
        self.assertFalse(os.path.lexists(local), sorted(tree(local))[:20])
        left = {p for p in tree(self.home) - self.home_before
                if not p.startswith(("quivara/", ".cache/", ".dbus/"))}
        self.assertEqual(left, set())


if __name__ == "__main__":
    unittest.main(verbosity=2)
