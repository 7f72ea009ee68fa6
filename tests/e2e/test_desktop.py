"""The game on a desktop, under openbox (no compositor) and under metacity with its compositor
on: whatever the desktop does to the window (a window over it, minimise and restore, moved half
off the screen and back, another workspace) it shows its frame again at once, on every screen
and in the memorise pause, and nothing of the game changes for it; the manager's close ends the
game at every wait; the pause keeps clicks and close requests in the order they came.

Each window manager runs on its own Xvfb, started here; the games run one after the other
under it. Screenshots follow the window to where the manager put it."""

import os
import tempfile
import time
import unittest

import numpy as np
from PIL import Image

from support.desktop import Cover, DesktopGame, WindowManager
from support.processes import allowed
from support.draw import OUTSIDE, POINTS, SECOND, draw_at, not_drawn
from support.paths import BINARY, ROOT, SCREENS, TIME_SHIM
from support.screens import (P, counters, lose_expected, memorise_expected, memorise_mask,
                             prompt_ink, win_expected)
from support.session import Session
from support.waits import WAITS
from support.xvfb import Xvfb

FLIP_SHIM = os.environ.get("QUIVARA_FLIP_SHIM", os.path.join(ROOT, "build", "tests", "shims",
                                                              "flip_shim.so"))
ICONS = os.path.join(ROOT, "packaging", "icons")
# Allegro's event types, as the flip shim logs the events the game's waits take.
CLICK, CLOSE = 21, 42
# How alike a frame shown again must be to the frame before: the tolerance of the other window
# tests, on all but a few pixels (a manager's passing outline must not pass for the frame).
TOLERANCE, LEVEL = 12, 0.999


def save(shot, wm, name):
    os.makedirs(SCREENS, exist_ok=True)
    shot.save(os.path.join(SCREENS, f"desktop-{wm}-{name}.png"))


class DesktopSession(Session):
    """A game under the window manager already running on `x`, with a fixed calendar second;
    with `log`, the flip shim writes what the game's waits take and when it flips."""

    def __init__(self, test, x, log=None):
        self.test = test
        self.x = x
        env = {"QUIVARA_TEST_TIME": str(SECOND)}
        preload = [TIME_SHIM]
        if log:
            # The flip shim passes time() on to the time shim after it.
            env["QUIVARA_BENCH_LOG"] = log
            preload.insert(0, FLIP_SHIM)
        self.game = DesktopGame(x, BINARY, cwd=ROOT, env=env, preload=preload)
        test.addCleanup(self.game.kill)
        self.drawn = draw_at(SECOND)
        self.game.wait_window()

    def wm_close_and_status(self, timeout=None):
        self.game.wm_close()
        return self.game.wait_exit(timeout)


def same(shot, before):
    return P.match(shot, before, None, TOLERANCE) >= LEVEL


class OnTheDesktop:
    """The cases, run under the window manager KIND (the subclasses below)."""

    KIND = None

    @classmethod
    def setUpClass(cls):
        cls.x = Xvfb()
        cls.addClassCleanup(cls.x.stop)
        cls.wm = WindowManager(cls.x, cls.KIND)
        cls.addClassCleanup(cls.wm.stop)
        logs = tempfile.TemporaryDirectory(prefix="quivara-desktop-")
        cls.addClassCleanup(logs.cleanup)
        cls.logs = logs.name

    def session(self, log=None):
        return DesktopSession(self, self.x, log)

    # -- what the desktop does to the window; each checks the frame before against after
    def shown_again(self, s, before, what, timeout=None):
        return s.game.wait_screen(lambda shot: same(shot, before),
                                  f"the frame shown again after {what}", timeout=timeout)

    def cover(self, s, screen, before):
        g = s.game
        with Cover(self.x, g.geometry()) as cover:
            x0, y0, x1, y1 = cover.window_box(g)
            box = P.box_mask([(x0, y0, x1, y1)])
            covered = g.wait_screen(lambda shot: P.match(shot, before, box, TOLERANCE) < 0.5,
                                    "the covering window")
            save(covered, self.KIND, f"{screen}-covered")
        self.shown_again(s, before, "a window over it went")

    def minimise(self, s, screen, before):
        g = s.game
        home = g.geometry()[:2]
        g.minimise()
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" in g.state(), "the window minimised")
        g.restore()
        # openbox animates the frame back into place.
        g.wait_at(lambda p: p == home, f"come back to {home}")
        save(self.shown_again(s, before, "minimise and restore"), self.KIND,
             f"{screen}-restored")

    def move_away_and_back(self, s, screen, before):
        g = s.game
        home = g.geometry()[:2]
        g.put((home[0] + 550, home[1]))  # half of the window off the screen's right edge
        g.put(home)
        self.shown_again(s, before, "a move half off the screen and back")

    def workspace(self, s, screen, before):
        g = s.game
        g.switch_workspace(1)
        wait_for(lambda: g.map_state() != "IsViewable", "the window hidden by a switch")
        g.switch_workspace(0)
        self.shown_again(s, before, "a switch to another workspace and back")

    def disturb(self, s, screen, before):
        """Every way the desktop takes the window's picture away, each answered at once; the
        screen's own state stays: nothing new is drawn, nothing counted."""
        for name, way in (("cover", self.cover), ("minimise", self.minimise),
                          ("move", self.move_away_and_back), ("workspace", self.workspace)):
            with self.subTest(screen=screen, disturbance=name):
                way(s, screen, before)
        self.assertTrue(same(s.game.screenshot(), before), f"the {screen} screen changed")

    # -- the tests
    def test_the_window_keeps_its_frame_through_two_games(self):
        s = self.session()
        g = s.game
        drawn = s.drawn
        start = s.wait_start(first=True)
        self.window_as_placed(g)
        self.disturb(s, "start", start)

        # The pause: a window put up over the start screen stays while the names are drawn
        # beneath it, and goes in the pause; the names come back before the prompt.
        self.pause_uncovered(s, first=True)
        prompt = s.wait_memorise(prompt=True)
        self.disturb(s, "memorise", prompt)

        g.click(300, 300)
        self.disturb(s, "map", s.wait_map(counts=(0, 0)))
        found = [drawn[0]]
        self.click_where_moved(s, drawn[0], found)
        for state in drawn[1:]:
            found.append(state)
            s.click_state(state)
        won = s.wait_win(found)
        save(won, self.KIND, "win")
        self.assertEqual(counters(won, win_expected(found)), (0, 5))
        self.disturb(s, "win", won)

        # The second game is lost as the draw says: one found, four not drawn.
        g.click(300, 300)
        self.pause_uncovered(s, first=False)
        s.wait_memorise(prompt=True)
        g.click(300, 300)
        s.wait_map(counts=(0, 0))
        s.click_state(drawn[2])
        for state in not_drawn(drawn, 4):
            s.click_state(state)
        missed = [d for i, d in enumerate(drawn) if i != 2]
        lost = s.wait_lose([drawn[2]], missed)
        save(lost, self.KIND, "lose")
        self.assertEqual(counters(lost, lose_expected([drawn[2]], missed)), (4, 1))
        self.disturb(s, "lose", lost)
        g.click(300, 300)
        later_start = s.wait_start(first=False)
        self.disturb(s, "later-start", later_start)
        self.assertEqual(s.wm_close_and_status(), 0)
        self.assertEqual(g.stderr_text(), "")

    def window_as_placed(self, g):
        """The window as the game asks for it: 600x600, not resizable, its own icon; openbox
        leaves it at (175, 0)."""
        x, y, w, h = g.geometry()
        self.assertEqual((w, h), (600, 600))
        if self.KIND == "openbox":
            self.assertEqual((x, y), (175, 0))
        _, hints, _ = g._x(["xprop", "-id", g.window, "WM_NORMAL_HINTS"])
        self.assertIn("program specified minimum size: 600 by 600", hints)
        self.assertIn("program specified maximum size: 600 by 600", hints)
        self.assertEqual(g.icon_sizes(), [(48, 48), (64, 64)])
        for index, size in enumerate((48, 64)):
            art = Image.open(os.path.join(ICONS, f"{size}x{size}", "quivara.png"))
            icon = np.asarray(g.icon_pixels(index), np.int16)
            self.assertEqual(np.abs(icon - np.asarray(art.convert("RGBA"), np.int16)).max(), 0,
                             f"the {size}x{size} icon is not the art tool's")

    def pause_uncovered(self, s, first):
        g = s.game
        start = s.wait_start(first)
        expected, mask = memorise_expected(), memorise_mask(s.drawn)
        with Cover(self.x, g.geometry(), above=True) as cover:
            x0, y0, x1, y1 = cover.window_box(g)
            box = P.box_mask([(x0, y0, x1, y1)])
            g.wait_screen(lambda shot: P.match(shot, start, box, TOLERANCE) < 0.5,
                          "the covering window")
            clicked = time.monotonic()
            g.click(20, 580)  # outside the covering window
            # The names show around the covering window and its frame: the pause has begun.
            fx0, fy0, fx1, fy1 = cover.window_box(g, frame=True)
            framed = P.box_mask([(max(0, fx0 - 20), max(0, fy0 - 20), fx1 + 20, fy1 + 20)])
            g.wait_screen(lambda shot: P.match(shot, expected, mask & ~framed) >= 0.97,
                          "the names beside the covering window")
            removed = cover.remove()
        shot = g.wait_screen(lambda shot: P.match(shot, expected, mask) >= 0.97, "the names",)
        if first:
            save(shot, self.KIND, "pause-uncovered")
        if prompt_ink(shot) > 150:
            # Gone a second or more before the pause could end, the covering window left the
            # game ample time to show the names again without the prompt.
            late = removed - clicked
            self.assertGreater(late, 1.0, f"the covering window went {late:.2f} s after the "
                               "click, yet the names came back only with the prompt")
            with self.subTest(check="the names shown again in the pause", first=first):
                self.skipTest(f"the covering window went {late:.2f} s after the click: too late "
                              "to tell the pause from the prompt")

    def click_where_moved(self, s, state, found):
        """Moved elsewhere, a click on a drawn state lights it and counts a hit: the game takes
        window coordinates, not the screen's."""
        g = s.game
        home = g.geometry()[:2]
        g.put((home[0] + 100, home[1] + 60))
        s.click_state(state)
        save(s.wait_map(found, (0, 1)), self.KIND, "map-moved-hit")
        g.put(home)
        s.wait_map(found, (0, 1))

    def test_the_managers_close_at_each_wait(self):
        for name, reach in WAITS:
            with self.subTest(wait=name):
                s = self.session()
                reach(s)
                # At once: the wait returns as soon as the game has ended.
                self.assertEqual(s.wm_close_and_status(), 0)
                self.assertEqual(s.game.stderr_text(), "")

    def test_the_pause_keeps_clicks_and_close_requests_in_order(self):
        # What the player does in the pause; what the game's waits take after it; whether the
        # map is drawn; the exit status (None: the game goes on).
        cases = (
            ("close alone", ["close"], [CLOSE], False, 0),
            ("click, then close", ["click", "close"], [CLICK, CLOSE], True, 0),
            ("close, then click", ["close", "click"], [CLOSE], False, 0),
            ("wheel turns", ["wheel"], [CLICK, CLOSE], True, None),
        )
        for name, acts, taken, map_drawn, status in cases:
            with self.subTest(case=name):
                log = os.path.join(self.logs, f"{name}.log")
                s = self.session(log=log)
                g = s.game
                start = s.wait_start()
                # Wheel turns on the start screen start nothing.
                g.click(300, 300, button=4)
                g.click(300, 300, button=5)
                time.sleep(0.3)
                self.assertTrue(same(g.screenshot(), start), "a wheel turn left the start screen")
                clicked = time.monotonic()
                g.click(300, 300)
                s.wait_memorise(prompt=False)
                for act in acts:
                    if act == "close":
                        g.wm_close()
                    elif act == "click":
                        g.click(300, 300)
                    else:
                        g.click(300, 300, button=4)
                        g.click(300, 300, button=5)
                sent = time.monotonic()
                if status is not None:
                    self.assertEqual(g.wait_exit(), status)
                    self.assertGreaterEqual(time.monotonic() - clicked, 2.0,
                                            "the close request cut the pause short")
                else:
                    s.wait_memorise(prompt=True)
                    time.sleep(0.5)
                    self.assertGreater(prompt_ink(g.screenshot()), 150,
                                       "a wheel turn ended the memorise wait")
                    g.click(300, 300, button=5)
                    g.click(300, 300)
                    s.wait_map(counts=(0, 0))
                    g.click(*OUTSIDE, button=4)
                    g.click(*POINTS[s.drawn[0]], button=5)
                    time.sleep(0.5)
                    s.wait_map(counts=(0, 0))
                    self.assertEqual(s.wm_close_and_status(), 0)
                took, flips = after_the_pause(log, clicked)
                self.assertEqual(flips["map"], map_drawn)
                with self.subTest(case=name, check="the order the pause keeps"):
                    if sent >= flips["prompt"]:
                        self.skipTest(f"case {name!r} was sent after the prompt showed: the "
                                      "machine is too busy to act in the pause")
                    self.assertEqual([t for t in took if t in (CLICK, CLOSE)][:len(taken)],
                                     taken)


def wait_for(condition, what, timeout=None):
    """Polls condition() until it holds, allowing what a loaded machine needs."""
    timeout = allowed(timeout)
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {timeout:.0f} s")
        time.sleep(0.05)


def after_the_pause(log, clicked):
    """From the shim's log: the types of the events the waits took after the memorise
    prompt, and {'prompt': when the prompt's flip began, 'map': whether a flip followed the
    first event taken after the prompt}."""
    records = []
    with open(log) as f:
        for line in f:
            kind, ns, *value = line.split()
            records.append((kind, int(ns) / 1e9, int(value[0]) if value else None))
    # The start screen's wait returns the click; the memorise screen then flips the names
    # and the prompt before its wait begins.
    start_click = next(i for i, r in enumerate(records)
                       if r[0] == "E" and r[2] == CLICK and r[1] >= clicked)
    wait = next(i for i in range(start_click, len(records)) if records[i][0] == "W")
    prompt = max(i for i in range(start_click, wait) if records[i][0] == "f")
    took = [r[2] for r in records[wait:] if r[0] == "E"]
    first = next((i for i in range(wait, len(records)) if records[i][0] == "E"
                  and records[i][2] in (CLICK, CLOSE)), len(records))
    drew = first < len(records) and records[first][2] == CLICK and any(
        r[0] == "F" for r in records[first:])
    return took, {"prompt": records[prompt][1], "map": drew}


class Openbox(OnTheDesktop, unittest.TestCase):
    KIND = "openbox"


class Metacity(OnTheDesktop, unittest.TestCase):
    KIND = "metacity"


if __name__ == "__main__":
    unittest.main()
