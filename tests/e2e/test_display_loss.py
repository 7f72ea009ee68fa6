"""A lost display ends the game at once: the tests' own X server is killed at each wait, in the
memorise pause and while the pictures load, or the connection to it is cut while it runs on (a
remote session that drops). So does a window that another program destroys while the server
runs on (xdotool windowclose, which destroys rather than asks), or whose connection it kills
(xdotool windowkill). Each time the game must end, with status 1 and one line on stderr; a
game that hangs instead, left with no window, is found by the 60 s wait for its exit. How soon
it ended is printed (a loaded machine is slow, not wrong)."""

import os
import re
import shutil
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
DESTROYED = re.compile(r"quivara: the game's window on the display :\d+ was destroyed by another "
                       r"program")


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

    def stop_listening(self):
        """No new connection is taken from now on, as if the server were gone; the ones made
        go on."""
        self.listener.close()
        if os.path.exists(self.path):
            os.unlink(self.path)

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
    def session(self, stall=False, relay=False, stall_env=None):
        """A game (stalled in its loads when asked, or where `stall_env` says), connected to its
        X server directly or through a Relay; returns (session, lose), where lose() loses the
        display and returns the monotonic time just before."""
        env, preload = {}, [TIME_SHIM]
        if stall or stall_env:
            self.mark = os.path.join(tempfile.mkdtemp(prefix="quivara-stall-"), "stalled")
            self.addCleanup(shutil.rmtree, os.path.dirname(self.mark))
            env.update(stall_env or {"QUIVARA_TEST_STALL_FILE": STALLED_FILE})
            env["QUIVARA_TEST_STALL_MARK"] = self.mark
            preload.append(STALL_SHIM)
        x = Xvfb()
        self.addCleanup(x.stop)
        if relay:
            r = self.relay = Relay(x)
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

    def assert_ends_at_once(self, s, lose, line=LOST, what="display loss"):
        lost = lose()
        # A game that hangs is found by the wait for its exit (MUST_HAPPEN); how soon it ends
        # is printed, not bounded, so that a busy machine cannot fail a correct game.
        status = s.game.wait_exit()
        took = time.monotonic() - lost
        print(f"{what}: the game ended {took:.2f} s after it", flush=True)
        err = s.game.stderr_text()
        self.assertEqual(status, 1, f"status {status} (a negative one is a signal); {err!r}")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertRegex(lines[0], line)
        self.assertEqual(s.game.stdout_text(), "")

    def destroyer(self, s, how="windowclose"):
        """What loses the window: another program's xdotool `how` on it."""
        window = s.game.window or s.game.wait_window()

        def lose():
            before = time.monotonic()
            s.game._x(["xdotool", how, str(window)])
            return before

        return lose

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

    def test_the_server_killed_while_the_window_is_made(self):
        """The X server killed while the GL driver asks it for the window's configurations
        (glXGetFBConfigs, where Mesa's own connection can fault once the server is gone), 20
        times: status 1 and the one line each time, never SIGSEGV."""
        for attempt in range(20):
            with self.subTest(attempt=attempt):
                s, lose = self.session(stall_env={"QUIVARA_TEST_STALL_CALL": "glXGetFBConfigs",
                                                  "QUIVARA_TEST_STALL_UNTIL": "gone"})
                wait_until(lambda: os.path.exists(self.mark),
                           "the game did not begin to make its window")
                self.assert_ends_at_once(s, lose)
                s.x.stop()

    def test_a_fault_is_a_lost_display_only_while_the_window_is_made_without_its_server(self):
        """The game made to fault (SIGSEGV) once the stall is over: in the making of the window
        with the server gone it is the display lost; with the server still there, or anywhere
        after the window is made, it stays a crash, for the usual handler (a core, a
        sanitizer's report). The game talks to the server through a Relay, which stops taking
        connections to stand for a server gone: the game's own connection goes on, so that
        Xlib does not end the game first."""
        window = {"QUIVARA_TEST_STALL_CALL": "glXGetFBConfigs"}
        loads = {"QUIVARA_TEST_STALL_FILE": STALLED_FILE}
        cases = [
            ("the window being made, the server killed", window, True, 1),
            ("the window being made, the server there", window, False, -signal.SIGSEGV),
            ("the pictures loading, the server killed", loads, True, -signal.SIGSEGV),
        ]
        for what, where, kill, expected in cases:
            with self.subTest(what):
                env = dict(where, QUIVARA_TEST_STALL_THEN="segv")
                env["QUIVARA_TEST_STALL_" + ("UNTIL" if kill else "SECONDS")] = (
                    "gone" if kill else "0.5")
                s, _ = self.session(stall_env=env, relay=True)
                wait_until(lambda: os.path.exists(self.mark), f"the stall of {what} never came")
                if kill:
                    self.relay.stop_listening()
                status = s.game.wait_exit()
                err = s.game.stderr_text()
                self.assertEqual(status, expected, err)
                if expected == 1:
                    self.assertRegex(err.splitlines()[0], LOST)
                    self.assertEqual(len(err.splitlines()), 1, err)
                s.x.stop()

    def test_the_window_destroyed_by_another_program(self):
        """At each wait, in the pause and while the pictures load: the server runs on, and the
        game says its window was destroyed."""
        cases = [(name, reach, False) for name, reach in WAITS]
        cases += [("pause", lambda s: (s.wait_start(), s.game.click(300, 300),
                                       s.wait_memorise(prompt=False)), False),
                  ("loading", self.while_loading, True)]
        for name, reach, stall in cases:
            with self.subTest(wait=name):
                s, _ = self.session(stall=stall)
                reach(s)
                self.assert_ends_at_once(s, self.destroyer(s), DESTROYED, "window destroyed")
                self.assertIsNone(s.x.proc.poll(), "the X server itself ended")
                s.x.stop()

    def test_the_window_s_connection_killed(self):
        """xdotool windowkill: the server ends the game's connection and destroys its window;
        whichever the game sees first, it ends with its line."""
        s, _ = self.session()
        s.wait_start()
        self.assert_ends_at_once(s, self.destroyer(s, "windowkill"),
                                 re.compile(f"{LOST.pattern}|{DESTROYED.pattern}"),
                                 "connection killed")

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
