"""A lost display ends the game at once: the tests' own X server is killed at each wait, in the
memorise pause and while the pictures load, or the connection to it is cut while it runs on (a
remote session that drops). Each time the game must end, with status 1 and one line on stderr;
a game that hangs instead is found by the 60 s wait for its exit. How soon it ended is printed
(a loaded machine is slow, not wrong)."""

import os
import re
import signal
import socket
import tempfile
import threading
import time
import unittest

from support.processes import HarnessError
from support.session import (SOURCE, TIME_SHIM, WAITS, Session, loading_first_frame, shows,
                             wait_until)
from support.xvfb import Xvfb, display_in_use, test_displays

STALL_SHIM = os.environ.get("QUIVARA_STALL_SHIM",
                            os.path.join(SOURCE, "build", "tests", "shims", "stall_shim.so"))
# A picture read in the middle of the loads, with the loading picture on the screen.
STALLED_FILE = "img/estadosRed/AC.png"
LOST = re.compile(r"quivara: the display :\d+ was lost \(its X server ended or the connection "
                  r"to it broke\)")


class Relay:
    """A display of its own that passes every connection on to the X server; cut() breaks them
    all at once while the server runs on, as a dropped remote session does."""

    def __init__(self, xvfb):
        self.server = f"/tmp/.X11-unix/X{xvfb.display[1:]}"
        self.sockets = []
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        # A free number of the tests' range, as the harness's servers take them.
        for number in test_displays() or range(600, 1000):
            if display_in_use(number):
                continue
            self.display, self.path = f":{number}", f"/tmp/.X11-unix/X{number}"
            try:
                self.listener.bind(self.path)
                break
            except OSError:
                continue
        else:
            raise HarnessError("no free display number for the relay")
        self.listener.listen(8)
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(self.server)
            self.sockets += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(source, target):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                target.sendall(data)
        except OSError:
            pass

    def cut(self):
        for s in [self.listener] + self.sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()
        if os.path.exists(self.path):
            os.unlink(self.path)


class DisplayLoss(unittest.TestCase):
    def session(self, stall=False, relay=False):
        """A game (stalled in its loads when asked), connected to its X server directly or
        through a Relay; returns (session, lose), where lose() loses the display and returns
        the monotonic time just before."""
        env, preload = {}, [TIME_SHIM]
        if stall:
            self.mark = os.path.join(tempfile.mkdtemp(prefix="quivara-stall-"), "stalled")
            env.update(QUIVARA_TEST_STALL_FILE=STALLED_FILE, QUIVARA_TEST_STALL_MARK=self.mark)
            preload.append(STALL_SHIM)
        x = Xvfb()
        self.addCleanup(x.stop)
        if relay:
            r = Relay(x)
            self.addCleanup(r.cut)
            env["DISPLAY"] = r.display
        s = Session(self, env=env, preload=preload, xvfb=x)

        def lose():
            before = time.monotonic()
            if relay:
                r.cut()
            else:
                x.proc.send_signal(signal.SIGKILL)
            return before

        return s, lose

    def while_loading(self, s):
        wait_until(lambda: os.path.exists(self.mark),
                   f"the game did not begin to read {STALLED_FILE}")
        s.game.wait_screen(shows(loading_first_frame(), None), "the loading picture")

    def assert_ends_at_once(self, s, lose):
        lost = lose()
        # A game that hangs is found by the wait for its exit (MUST_HAPPEN); how soon it ends
        # is printed, not bounded, so that a busy machine cannot fail a correct game.
        status = s.game.wait_exit()
        took = time.monotonic() - lost
        print(f"display loss: the game ended {took:.2f} s after the loss", flush=True)
        err = s.game.stderr_text()
        self.assertEqual(status, 1, f"status {status} (a negative one is a signal); {err!r}")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertRegex(lines[0], LOST)
        self.assertEqual(s.game.stdout_text(), "")

    def test_the_server_killed_at_each_wait(self):
        for name, reach in WAITS:
            with self.subTest(wait=name):
                s, lose = self.session()
                reach(s)
                self.assert_ends_at_once(s, lose)
                s.x.stop()

    def test_the_server_killed_in_the_pause(self):
        s, lose = self.session()
        s.wait_start()
        s.game.click(300, 300)
        # The names are up and the prompt is not: the 2 s pause is running.
        s.wait_memorise(prompt=False)
        self.assert_ends_at_once(s, lose)

    def test_the_server_killed_while_the_pictures_load(self):
        s, lose = self.session(stall=True)
        self.while_loading(s)
        self.assert_ends_at_once(s, lose)

    def test_the_connection_cut_while_the_server_runs(self):
        for name in ("start", "loading"):
            with self.subTest(wait=name):
                s, lose = self.session(relay=True, stall=name == "loading")
                if name == "loading":
                    self.while_loading(s)
                else:
                    s.wait_start()
                self.assert_ends_at_once(s, lose)
                self.assertIsNone(s.x.proc.poll(), "the X server itself ended")
                s.x.stop()


if __name__ == "__main__":
    unittest.main()
