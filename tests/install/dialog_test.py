"""What a player who starts the game from the menu sees when it cannot start: an installed copy
(cmake --install under a temporary prefix, so that its menu entry names its own launcher) with
its img folder taken away, started from its menu entry with gio launch in a private Xvfb. The
launcher shows in the desktop's dialog (zenity, else xmessage; with neither, none) what
happened and what to do, in Portuguese, waits until the player dismisses it, and ends with the
game's status 1; the game's own English lines reach the session's log (the launch's output).
So it does for every failed start: a game stood in for by a script that ends as a game does
whose library is missing (127), that the system refuses to run (126), that crashes, or whose
window another program destroyed. Started from a terminal, the launcher shows no dialog and
the terminal gets the plain text. Screenshots of the dialogs go to screens/ in the build
folder.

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
TOOLS = ("readlink", "dirname", "mktemp", "cat", "rm", "awk", "fold", "sed", "head", "iconv",
         "gio")
# What the dialog says of an installed copy's missing img folder, and of its missing files.
NO_IMG = ["O Quivara não achou a pasta img, que tem as figuras e a fonte do jogo, em",
          "{data}.", "", "Reinstale o jogo."]
MISSING = "Faltam arquivos do jogo em {data}, ou eles estão danificados:"
# The stand-in games: (what, status, standard error, the dialog's text).
ENDINGS = [
    ("a library missing", 127,
     "{game}: error while loading shared libraries: libGL.so.1: cannot open shared object file: "
     "No such file or directory",
     ["Falta neste computador uma biblioteca de que o Quivara precisa: libGL.so.1.", "",
      "Instale-a: no Debian e no Ubuntu, num terminal, digite", "sudo apt install libgl1"]),
    ("refused by the system", 126, "sh: 1: {game}: Permission denied",
     ["O sistema não deixou o Quivara rodar a partir de {bin} (permissão negada).", "",
      "Copie a pasta Quivara inteira para a sua pasta pessoal e abra o jogo de lá."]),
    ("a crash", 128 + signal.SIGSEGV, "",
     ["O Quivara parou por um erro inesperado (o sinal 11).", "",
      "Abra o jogo de novo. Se acontecer outra vez, abra-o num terminal para ler a",
      'mensagem inteira: sh "{launcher}"']),
    ("the window destroyed", 1,
     "quivara: the game's window on the display :1 was destroyed by another program",
     ["Outro programa fechou à força a janela do Quivara, e o jogo terminou.", "",
      "Abra o jogo de novo."]),
]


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
    """The text as the dialog shows a long one: its first 14 lines and its last."""
    if len(lines) <= 18:
        return lines
    return lines[:14] + [f"  ... e mais {len(lines) - 15} linhas: abra o quivara num terminal "
                         "para ver todas", lines[-1]]


def words(lines):
    """The text's words, whatever its folding."""
    return " ".join(lines).split()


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
        """The text the dialog program was given, from its command line: xmessage's is in
        Latin-1."""
        for pid in game.descendants():
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    argv = f.read().split(b"\0")[:-1]
            except OSError:
                continue
            if argv and os.path.basename(argv[0]) == tool.encode():
                if tool == "zenity":
                    return next(a for a in argv if a.startswith(b"--text="))[
                        len("--text="):].decode()
                return argv[-1].decode("latin-1")
        self.fail(f"no {tool} runs under the launcher")

    def stand_in(self, status, said):
        """The installed game replaced, for this test, by a script that writes `said` to
        standard error and ends with `status` (a signal's, 128 + its number, by that signal)."""
        kept = self.game + ".kept"
        os.rename(self.game, kept)
        self.addCleanup(os.rename, kept, self.game)
        with open(self.game, "w") as f:
            f.write("#!/bin/sh\n")
            if said:
                f.write(f"cat >&2 <<'EOF'\n{said}\nEOF\n")
            if status > 128:
                f.write(f"kill -{status - 128} $$\n")
            f.write(f"exit {status}\n")
        os.chmod(self.game, 0o755)
        self.addCleanup(os.remove, self.game)

    def launch_and_dismiss(self, tool, dialogs, name, status=1):
        """Starts the menu entry on a desktop with the given dialog programs; a dialog must come
        up and stay until dismissed with Return, and the launcher must then end with `status`.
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
            done, _, err = run(["import", "-window", window, shot], env=x.env())
            self.assertEqual(done, 0, err)
            _, out, _ = run(["xwininfo", "-id", window], env=x.env())
            height = int(out.split("Height:")[1].split()[0])
            # It waits for the player.
            time.sleep(0.5)
            self.assertIsNone(game.proc.poll(), "the launcher did not wait for the dialog")
            run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], env=x.env())
            self.assertEqual(game.wait_exit(MUST_HAPPEN), status)
            return text, game.stderr_text().splitlines(), height

    def test_the_message_in_the_desktops_dialog(self):
        expected = [line.format(data=self.data) for line in NO_IMG]
        for tool, dialogs in (("zenity", ("zenity", "xmessage")), ("xmessage", ("xmessage",))):
            with self.subTest(dialog=tool):
                text, log, _ = self.launch_and_dismiss(tool, dialogs, tool)
                if tool == "xmessage":
                    # It does not wrap: the launcher folds the lines at spaces.
                    self.assertLessEqual(max(map(len, text)), 76, text)
                    self.assertEqual(words(text), words(expected))
                else:
                    self.assertEqual(text, expected)
                self.assertEqual(log, [self.without_img()])

    def test_a_long_message_is_cut_to_fit_the_screen(self):
        os.makedirs(self.img)
        self.addCleanup(os.rmdir, self.img)
        text, log, height = self.launch_and_dismiss("zenity", ("zenity",), "long")
        self.assertEqual(len(log), 63, log)
        self.assertEqual(log[0], f"quivara: 61 of the game's 61 files are missing or cannot be "
                                 f"read in {self.data}:")
        listed = log[1:-1]
        self.assertEqual(text, shortened([MISSING.format(data=self.data), *listed, "",
                                          "Reinstale o jogo."]))
        # The whole dialog, its button too, fits on the 1024x768 screen.
        self.assertLess(height, 700)

    def test_every_failed_start_has_its_dialog(self):
        launcher = os.path.realpath(self.launcher)
        for what, status, said, expected in ENDINGS:
            with self.subTest(what):
                said = said.format(game=self.game)
                self.stand_in(status, said)
                try:
                    text, log, _ = self.launch_and_dismiss("zenity", ("zenity",),
                                                           what.replace(" ", "-"), status)
                finally:
                    self.doCleanups()
                self.assertEqual(text, [line.format(bin=os.path.dirname(launcher),
                                                    launcher=launcher) for line in expected])
                # The game's own lines reach the log as they are (after them, for a crash, the
                # shell may name the signal).
                self.assertEqual(log[:len(said.splitlines())], said.splitlines())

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
