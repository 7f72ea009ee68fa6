"""What a player who starts the game from the menu sees when it cannot start: an installed copy
(cmake --install under a temporary prefix, so that its menu entry names its own launcher) with
its img folder taken away, started from its menu entry with gio launch in a private Xvfb. The
launcher shows the game's message in the desktop's dialog (zenity, else xmessage; with neither,
none), waits until the player dismisses it, and ends with the game's status 1; the message
also reaches the session's log (the launch's output). Started from a terminal, the launcher
shows no dialog and the terminal gets the plain text. Screenshots of the dialogs go to
screens/ in the build folder.

    python3 dialog_test.py      # QUIVARA_BUILD_DIR and QUIVARA_SOURCE_DIR as CTest sets them
"""

import os
import shutil
import signal
import tempfile
import time
import unittest

from support.processes import MUST_HAPPEN
from support.xvfb import Xvfb

from installed_copy import ADVICE, ROOT_PATH, keep_install_record
from launching import BUILD, MenuLaunch, run, run_on_terminal

SCREENS = os.path.join(BUILD, "screens")
# The commands the launcher uses besides a dialog, and gio for the menu launch.
TOOLS = ("readlink", "dirname", "mktemp", "cat", "rm", "awk", "fold", "gio")


def path_with(*dialogs):
    """A folder for PATH holding the launcher's commands and the given dialog programs only, as
    on a desktop that lacks the others."""
    folder = tempfile.mkdtemp(prefix="quivara-path-")
    for name in TOOLS + dialogs:
        os.symlink(shutil.which(name, path=ROOT_PATH), os.path.join(folder, name))
    return folder


def dialog_window(x):
    """The shown window titled exactly "Quivara", or None. xdotool matches names without regard
    to case, and the game's own window is called "quivara" until it gets its title."""
    _, out, _ = run(["xdotool", "search", "--onlyvisible", "--name", "^Quivara$"], env=x.env(),
                    timeout=60)
    for window in out.split():
        status, name, _ = run(["xdotool", "getwindowname", window], env=x.env(), timeout=60)
        if status == 0 and name.rstrip("\n") == "Quivara":
            return window
    return None


def shortened(lines):
    """The message as the dialog shows a long one: its first 12 lines and its last."""
    if len(lines) <= 16:
        return lines
    return lines[:12] + [f"  ... and {len(lines) - 13} lines more: run quivara in a terminal to "
                         "see them all", lines[-1]]


class LauncherDialog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        keep_install_record(cls)
        cls.tmp = tempfile.mkdtemp(prefix="quivara-dialog-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cls.usr = os.path.join(cls.tmp, "usr")
        status, out, err = run(["cmake", "--install", BUILD, "--prefix", cls.usr])
        if status != 0:
            raise AssertionError(f"cmake --install failed ({status}):\n{out}\n{err}")
        cls.data = os.path.realpath(os.path.join(cls.usr, "share", "quivara"))
        cls.img = os.path.join(cls.data, "img")
        cls.kept_img = os.path.join(cls.tmp, "img")
        cls.entry = os.path.join(cls.usr, "share", "applications", "quivara.desktop")
        cls.game = os.path.join(cls.usr, "libexec", "quivara", "quivara")
        cls.launcher = os.path.join(cls.usr, "bin", "quivara")
        os.rename(cls.img, cls.kept_img)
        os.makedirs(SCREENS, exist_ok=True)

    def without_img(self):
        return f"quivara: there is no img folder in {self.data} ({ADVICE})"

    def dialog_text(self, game, tool):
        """The text the dialog program was given, from its command line."""
        for pid in game.descendants():
            argv = game._cmdline(pid)
            if argv and os.path.basename(argv[0]) == tool:
                if tool == "zenity":
                    return next(a for a in argv if a.startswith("--text="))[len("--text="):]
                return argv[-1]
        self.fail(f"no {tool} runs under the launcher")

    def launch_and_dismiss(self, tool, dialogs, name):
        """Starts the menu entry on a desktop with the given dialog programs; a dialog must come
        up and stay until dismissed with Return, and the launcher must then end with status 1.
        Returns the dialog's text, the launch's log and the dialog's height, as lists of
        lines."""
        path = path_with(*dialogs)
        self.addCleanup(shutil.rmtree, path)
        with Xvfb() as x:
            game = MenuLaunch(x, self.entry, self.game, path=path)
            deadline = time.monotonic() + MUST_HAPPEN
            while (window := dialog_window(x)) is None:
                if game.proc.poll() is not None:
                    self.fail(f"the launcher ended ({game.proc.returncode}) with no dialog:\n"
                              f"{game.stderr_text()}")
                if time.monotonic() > deadline:
                    game.fail(f"no dialog titled Quivara within {MUST_HAPPEN:.0f} s")
                time.sleep(0.05)
            text = self.dialog_text(game, tool).rstrip("\n").splitlines()
            shot = os.path.join(SCREENS, f"launcher-dialog-{name}.png")
            status, _, err = run(["import", "-window", window, shot], env=x.env())
            self.assertEqual(status, 0, err)
            _, out, _ = run(["xwininfo", "-id", window], env=x.env())
            height = int(out.split("Height:")[1].split()[0])
            # It waits for the player.
            time.sleep(0.5)
            self.assertIsNone(game.proc.poll(), "the launcher did not wait for the dialog")
            run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], env=x.env())
            self.assertEqual(game.wait_exit(MUST_HAPPEN), 1)
            return text, game.stderr_text().splitlines(), height

    def test_the_message_in_the_desktops_dialog(self):
        for tool, dialogs in (("zenity", ("zenity", "xmessage")), ("xmessage", ("xmessage",))):
            with self.subTest(dialog=tool):
                text, log, _ = self.launch_and_dismiss(tool, dialogs, tool)
                if tool == "xmessage":
                    # It does not wrap: the launcher folds the lines at spaces.
                    self.assertLessEqual(max(map(len, text)), 76, text)
                    text = [" ".join(line.strip() for line in text)]
                self.assertEqual(text, [self.without_img()])
                self.assertEqual(log, [self.without_img()])

    def test_a_long_message_is_cut_to_fit_the_screen(self):
        os.makedirs(self.img)
        self.addCleanup(os.rmdir, self.img)
        text, log, height = self.launch_and_dismiss("zenity", ("zenity",), "long")
        self.assertEqual(len(log), 63, log)
        self.assertEqual(log[0], f"quivara: 61 of the game's 61 files are missing or cannot be "
                                 f"read in {self.data}:")
        self.assertEqual(text, shortened(log))
        # The whole dialog, its button too, fits on the 1024x768 screen.
        self.assertLess(height, 700)

    def test_without_a_dialog_program_the_message_goes_to_the_log(self):
        path = path_with()
        self.addCleanup(shutil.rmtree, path)
        with Xvfb() as x:
            game = MenuLaunch(x, self.entry, self.game, path=path)
            self.assertEqual(game.wait_exit(MUST_HAPPEN), 1)
            self.assertEqual(game.stderr_text(), self.without_img() + "\n")

    def test_ending_the_launcher_ends_the_game(self):
        """As when the session ends: the launcher passes SIGTERM on to the game it waits for."""
        os.rename(self.kept_img, self.img)
        self.addCleanup(os.rename, self.img, self.kept_img)
        with Xvfb() as x:
            game = MenuLaunch(x, self.entry, self.game, path=ROOT_PATH)
            game.wait_window(timeout=MUST_HAPPEN)
            games = [pid for pid in game.descendants() if game._exe(pid) == game.game_path]
            self.assertEqual(len(games), 1)
            game.proc.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait_exit(MUST_HAPPEN), 128 + signal.SIGTERM)

            def gone():
                try:
                    with open(f"/proc/{games[0]}/stat") as f:
                        return f.read().rsplit(")", 1)[1].split()[0] == "Z"
                except FileNotFoundError:
                    return True

            deadline = time.monotonic() + MUST_HAPPEN
            while not gone():
                self.assertLess(time.monotonic(), deadline, "the game outlived its launcher")
                time.sleep(0.05)

    def test_a_terminal_gets_the_plain_text_and_no_dialog(self):
        with Xvfb() as x:
            # No one dismisses anything: the launcher must end by itself.
            status, out, said = run_on_terminal([self.launcher], x.env())
            self.assertEqual((status, out), (1, ""))
            self.assertEqual(said, self.without_img() + "\n")
            self.assertIsNone(dialog_window(x))


if __name__ == "__main__":
    unittest.main(verbosity=2)
