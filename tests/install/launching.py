"""How the install tests start programs and the installed game: a program to its end, a program
with its standard error on a terminal (a pty), and the installed game started from its menu
entry with gio launch, followed as an orphan under a subreaper. Paths come from the environment
CTest sets: QUIVARA_BUILD_DIR, QUIVARA_SOURCE_DIR, QUIVARA_CLOSE_WINDOW."""

import ctypes
import os
import pty
import signal
import subprocess
import tempfile
import time

from support.game import TITLE, Game
from support.processes import MUST_HAPPEN

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QUIVARA_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))
BUILD = os.environ.get("QUIVARA_BUILD_DIR", os.path.join(SOURCE, "build"))
CLOSE_WINDOW = os.environ.get("QUIVARA_CLOSE_WINDOW",
                              os.path.join(BUILD, "tests", "support", "close_window"))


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


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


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
