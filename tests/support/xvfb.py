"""A private X server for the window tests: Xvfb, 1024x768x24, no TCP, on a free display number.

    with Xvfb() as x:        # .display (":N"), .env() (os.environ with DISPLAY), .stop()
        ...

QUIVARA_TEST_DISPLAYS=N-M keeps the number within N..M (to run beside other X servers), else
Xvfb picks any. Stopping the server first kills every game started on it (Game registers
itself in .games)."""

import os
import re
import socket
import subprocess
import tempfile
import time

from support.processes import HarnessError, allowed, stop

__all__ = ["Xvfb", "display_in_use", "test_displays"]


def test_displays():
    """The X display numbers the tests may take, from QUIVARA_TEST_DISPLAYS ("N-M", both
    included, or one number "N"); None when it is unset: then Xvfb picks any free number."""
    wanted = os.environ.get("QUIVARA_TEST_DISPLAYS", "").strip()
    if not wanted:
        return None
    m = re.fullmatch(r"(\d+)(?:\s*-\s*(\d+))?", wanted)
    if not m or int(m.group(2) or m.group(1)) < int(m.group(1)):
        raise HarnessError(f"QUIVARA_TEST_DISPLAYS={wanted!r}: give a range N-M or a number N")
    return range(int(m.group(1)), int(m.group(2) or m.group(1)) + 1)


def display_in_use(number):
    """True when an X server holds that display number on this machine: its lock file, or a
    socket that answers. A server that was killed, or Xvfb even when it ends in order, leaves
    its socket file behind; Xvfb takes such a number again, and so may the tests."""
    if os.path.exists(f"/tmp/.X{number}-lock"):
        return True
    path = f"/tmp/.X11-unix/X{number}"
    if not os.path.exists(path):
        return False
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
        except OSError:
            return False
    return True


class Xvfb:
    """A private X server, 1024x768x24, no TCP: on a free display number, the first free one
    of QUIVARA_TEST_DISPLAYS when that is set (see test_displays), else any (-displayfd)."""

    def __init__(self, width=1024, height=768, timeout=None):
        timeout = allowed(timeout)
        self.games = []
        self.proc = None
        self._log = tempfile.TemporaryFile()
        numbers = test_displays()
        self.display = None
        if numbers is None:
            self.display = self._start(None, width, height, timeout)
        else:
            for number in numbers:
                if not display_in_use(number):
                    # Another server may take the number first: then try the next.
                    self.display = self._start(number, width, height, timeout)
                    if self.display:
                        break
        if self.display is None:
            self.stop()
            where = ("" if numbers is None else
                     f" on a free display of QUIVARA_TEST_DISPLAYS={numbers.start}-"
                     f"{numbers.stop - 1}")
            raise HarnessError("Xvfb did not start" + where)

    def _start(self, number, width, height, timeout):
        """Starts Xvfb (on :number, or any free one); returns ":N" once it serves, or None
        when it ended first (the number was taken)."""
        read_end, write_end = os.pipe()
        argv = ["Xvfb"] + ([f":{number}"] if number is not None else []) + [
            "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
            "-nolisten", "tcp", "-noreset"]
        self.proc = subprocess.Popen(argv, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=self._log,
                                     start_new_session=True)
        os.close(write_end)
        told = b""
        deadline = time.monotonic() + timeout
        os.set_blocking(read_end, False)
        try:
            while not told.endswith(b"\n"):
                try:
                    chunk = os.read(read_end, 64)
                except BlockingIOError:
                    chunk = None
                if chunk == b"":
                    break
                if chunk:
                    told += chunk
                    continue
                if self.proc.poll() is not None:
                    break
                if time.monotonic() > deadline:
                    self.stop()
                    raise HarnessError("Xvfb did not start")
                time.sleep(0.01)
        finally:
            os.close(read_end)
        if not told.strip() or self.proc.poll() is not None:
            self._end_server()
            return None
        return ":" + told.decode().strip()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("XAUTHORITY", None)
        return env

    def stop(self):
        """Kills every game started on this server, then the server; safe to call twice."""
        for game in list(getattr(self, "games", [])):
            game.kill()
            game.release()
        self._end_server()
        if not self._log.closed:
            self._log.close()

    def _end_server(self):
        stop(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False
