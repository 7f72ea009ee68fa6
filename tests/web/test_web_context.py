"""What phones do to a page: the canvas's WebGL context taken away and given back (as iOS
Safari does to a page left in the background, and Android when it ends its GPU process), on
each screen of a game played by taps on a phone; many times over; the context never given
back; the page hidden and shown again. WebGL refused or blocked: test_web_blocked.py."""

import json
import os
import time

import numpy as np

from support.session import (OUTSIDE, POINTS, SCREEN_PREFIX, SCREENS, not_drawn, prompt_ink,
                             save, wait_until)
from support.web_page import LOSE_CONTEXT, RESTORE_CONTEXT
from test_web_offline import WORKER_STATE, worker_lists
from touch_page import TouchSession, served_at
from web_common import WebSession, copy_of_web, unittest, web_main

# Whether the canvas's context is lost now (getContext of the context's own kind gives it).
IS_LOST = ("var c = document.getElementById('canvas');"
           "return (c.getContext('webgl2') || c.getContext('webgl')).isContextLost();")
# Within this of the context's return, the canvas shows again the frame it showed before.
BACK_WITHIN = 15
# The page's clock as the game reads it (performance.now, under al_get_time), run at the rate
# a test sets with window.quivaraClockRate(rate), from where it is then: the game's pause
# lasts as long as the test needs, and no event's time goes back.
SLOW_CLOCK = """
(function () {
  var real = performance.now.bind(performance), base = 0, from = 0, rate = 1;
  performance.now = function () { return base + (real() - from) * rate; };
  window.quivaraClockRate = function (r) { base = performance.now(); from = real(); rate = r; };
})();
"""

# What the page keeps for its display, which a loss and a return leave as they found it: the
# length of each of Emscripten's tables of GL objects by name and of the page's event
# handlers (read as whatever arrays those two objects hold, since Closure renames them), and
# the listeners on the canvas, the window and the document (Chromium's console's
# getEventListeners, through the DevTools protocol).
HELD = """JSON.stringify((function () {
  var held = {};
  [['GL', Module.GL], ['JSEvents', Module.JSEvents]].forEach(function (kept) {
    Object.keys(kept[1]).forEach(function (name) {
      if (Array.isArray(kept[1][name])) held[kept[0] + '.' + name] = kept[1][name].length;
    });
  });
  [['canvas', document.getElementById('canvas')], ['window', window], ['document', document]]
    .forEach(function (target) {
      var listeners = getEventListeners(target[1]);
      Object.keys(listeners).forEach(function (type) {
        held[target[0] + ' ' + type] = listeners[type].length;
      });
    });
  return held;
})())"""


def same(a, b, mask=None):
    """The two canvases pixel for pixel alike (where mask is true, if given)."""
    a, b = np.asarray(a), np.asarray(b)
    if mask is not None:
        a, b = a[mask], b[mask]
    return np.array_equal(a, b)


def lose(test, s):
    """Takes the canvas's context away; returns the canvas as it shows then."""
    test.assertEqual(s.page.js(LOSE_CONTEXT), "lost")
    wait_until(lambda: s.page.js(IS_LOST), "the context lost", 30)
    return s.game.screenshot()


def lost_and_back(test, s, name, presses_while_lost, mask=None):
    """The frame on the canvas now; the context taken away, those presses made (taps or
    clicks, as the session makes them), the context given back: the same frame within
    BACK_WITHIN seconds. Returns that frame."""
    before = s.game.screenshot()
    lost = lose(test, s)
    test.assertFalse(same(lost, before, mask), "the canvas shows the game with no context")
    for x, y in presses_while_lost:
        s.game.click(x, y)
    given_back = time.monotonic()
    test.assertEqual(s.page.js(RESTORE_CONTEXT), "restored")
    back = s.game.wait_screen(lambda im: same(im, before, mask),
                              f"the {name} as it was before the loss")
    took = time.monotonic() - given_back
    print(f"\n{name}: the frame again {took:.2f} s after the context's return")
    test.assertLessEqual(took, BACK_WITHIN)
    shot = "context-" + name.replace(" ", "-")
    save(before, shot + "-before")
    save(lost, shot + "-lost")
    save(back, shot + "-back")
    return back


def still(test, s, frame, what, mask=None):
    """The canvas keeps showing frame a moment longer: the presses made while the context was
    lost counted nothing."""
    time.sleep(1.5)
    test.assertTrue(same(s.game.screenshot(), frame, mask), what)


def map_lost_and_back(test, s):
    """On the map of a game with one hit and one error (and presses outside every state, which
    draw the info bar again and again), the context lost and given back; a press on a drawn
    state meanwhile counts nothing; the next one is the game's second hit."""
    s.to_map()
    first, wrong = s.drawn[0], not_drawn(s.drawn, 1)[0]
    s.click_state(first)
    s.wait_map([first], (0, 1))
    s.click_state(wrong)
    s.wait_map([first], (1, 1))
    for _ in range(3):
        s.game.click(*OUTSIDE)
    shown = s.wait_map([first], (1, 1))
    back = lost_and_back(test, s, "map", [POINTS[s.drawn[1]]])
    test.assertTrue(same(back, shown))
    still(test, s, back, "a press on a drawn state while the context was lost counted")
    s.click_state(s.drawn[1])
    s.wait_map([first, s.drawn[1]], (1, 2))
    s.no_failure()


class ContextLostAndBack(unittest.TestCase):
    """In Chromium on a phone, played by taps."""

    def test_at_the_start_screen(self):
        s = TouchSession(self)
        s.wait_start()
        back = lost_and_back(self, s, "start screen", [(300, 300)])
        still(self, s, back, "a tap while the context was lost started the game")
        s.game.click(300, 300)
        s.wait_memorise(prompt=True)
        s.no_failure()

    def test_during_the_pause(self):
        # The names up, a tap in the pause (kept for after it, as always); the context lost
        # and given back in the pause, a tap on a state that was not drawn meanwhile (if it
        # counted, it would be an error on the map). The game's clock runs a thousand times
        # slower from before the names come up, so that all of it happens well within the
        # pause however busy the machine; the clock on again, the pause ends on its own time.
        s = TouchSession(self, before_load=SLOW_CLOCK)
        s.wait_start()
        s.page.js("window.quivaraClockRate(0.001);")
        s.game.click(300, 300)
        s.wait_memorise()
        s.game.click(300, 300)
        wrong = not_drawn(s.drawn, 1)[0]
        back = lost_and_back(self, s, "names in the pause", [POINTS[wrong]])
        still(self, s, back, "the loss ended the pause")
        resumed = time.monotonic()
        s.page.js("window.quivaraClockRate(1);")
        # The tap made in the pause then moves on to the map, once the pause's rest is over.
        s.wait_map((), (0, 0))
        self.assertGreaterEqual(time.monotonic() - resumed, 1.5, "the pause was cut short")
        time.sleep(1.5)
        s.wait_map((), (0, 0))
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        s.no_failure()

    def test_on_the_map_with_a_hit_and_an_error(self):
        map_lost_and_back(self, TouchSession(self))

    def test_on_the_win_and_the_lose_screens(self):
        for end in ("win screen", "lose screen"):
            with self.subTest(end=end):
                s = TouchSession(self)
                s.to_map()
                if end == "win screen":
                    for state in s.drawn:
                        s.click_state(state)
                    s.wait_win(s.drawn)
                else:
                    s.click_state(s.drawn[0])
                    for state in not_drawn(s.drawn, 4):
                        s.click_state(state)
                    s.wait_lose(s.drawn[:1], s.drawn[1:])
                back = lost_and_back(self, s, end, [(300, 300)])
                still(self, s, back, "a tap while the context was lost started a new game")
                s.game.click(300, 300)
                s.wait_start(first=False)
                s.no_failure()


class ManyLosses(unittest.TestCase):
    """Lost and given back again and again, the page keeps no more than after the first
    time."""

    def test_on_the_start_screen(self):
        self.maxDiff = None
        s = WebSession(self)
        s.wait_start()

        def held():
            answer = s.page.driver.execute_cdp_cmd(
                "Runtime.evaluate",
                {"expression": HELD, "includeCommandLineAPI": True, "returnByValue": True})
            return json.loads(answer["result"]["value"])

        lost_and_back(self, s, "start screen 1", [])
        first = held()
        self.assertGreater(sum(first.values()), 0)
        for loss in range(2, 6):
            lost_and_back(self, s, f"start screen {loss}", [])
            self.assertEqual(held(), first, f"the page holds more after loss {loss}")
        s.no_failure()


class ContextNeverBack(unittest.TestCase):
    def test_the_message_and_its_button_offline(self):
        folder = copy_of_web(self)
        site = served_at(self, folder)
        s = TouchSession(self, site=site)
        page = s.page
        s.wait_start()
        cache, files = worker_lists(folder)
        wait_until(lambda: [cache, len(files)] in page.js_async(WORKER_STATE).get("caches", []),
                   "the build kept for offline play", 120)
        site.stop()

        self.assertEqual(page.js(LOSE_CONTEXT), "lost")
        wait_until(lambda: "Recarregue a página" in page.message(), "the page's message", 60)
        message = page.message()
        print(f"\nthe page says: {message!r}")
        page.page_shot(self.shot_path("context-never-back"))
        button = page.js("var b = document.querySelector('#message button');"
                         "if (!b) return null; var r = b.getBoundingClientRect();"
                         "return [b.textContent, r.left + r.width / 2, r.top + r.height / 2,"
                         "        r.width, r.height];")
        self.assertIsNotNone(button, "the message has no button")
        self.assertIn("Recarregar", button[0])
        # A finger's size on the phone (390x844), as touch screens ask.
        self.assertGreaterEqual(min(button[3:]), 44, f"the button is {button[3:]} CSS px")
        button = button[:3]
        # A finger on the button, with no server: the page comes again from its offline copy.
        page.touch("touchStart", [tuple(button[1:])])
        time.sleep(0.06)
        page.touch("touchEnd")
        wait_until(lambda: self.reloaded(page), "the page loaded again", 60)
        page.emulate(page.screen)
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        self.assertEqual(page.message(), "")

    @staticmethod
    def reloaded(page):
        try:
            return page.js("return !window.quivaraLoseContext && "
                           "document.readyState === 'complete';")
        except Exception:  # in the middle of the navigation
            return False

    @staticmethod
    def shot_path(name):
        os.makedirs(SCREENS, exist_ok=True)
        return os.path.join(SCREENS, SCREEN_PREFIX + name + ".png")


# Every timer set and run while the page is hidden, by the delay it was set for (the page's
# own timers set before, such as its loading's, are not the hidden page's work).
HIDDEN_TIMERS = """
window.quivaraHiddenTimers = [];
(function () {
  var real = window.setTimeout;
  window.setTimeout = function (callback, delay) {
    var rest = Array.prototype.slice.call(arguments, 2);
    var hidden = document.visibilityState === 'hidden';
    return real.call(window, function () {
      if (hidden && document.visibilityState === 'hidden') window.quivaraHiddenTimers.push(delay);
      if (typeof callback === 'function') return callback.apply(this, rest);
    }, delay);
  };
})();
"""


class HiddenAndShown(unittest.TestCase):
    def hidden_for(self, s, seconds):
        """Another tab in front for that long, then this one again; returns the delays of the
        timers the page ran meanwhile."""
        driver = s.page.driver
        game = driver.current_window_handle
        s.page.js("window.quivaraHiddenTimers = [];")
        driver.switch_to.new_window("tab")
        time.sleep(seconds)
        driver.switch_to.window(game)
        self.assertEqual(s.page.js("return document.visibilityState;"), "visible")
        return s.page.js("return window.quivaraHiddenTimers;")

    def test_hidden_in_the_pause(self):
        s = WebSession(self, before_load=HIDDEN_TIMERS)
        s.wait_start()
        s.game.click(300, 300)
        s.wait_memorise()
        timers = self.hidden_for(s, 3)
        # The pause's end is still its end: the timers that ran while hidden waited for it
        # (once, or once more for the last fraction of a millisecond), and for nothing else.
        self.assertLessEqual(len(timers), 2, f"timers run while hidden: {timers}")
        self.assertLessEqual(sum(timers), 2000, f"timers run while hidden: {timers}")
        shot = s.wait_memorise(prompt=True)
        self.assertGreater(prompt_ink(shot), 150)
        s.game.click(300, 300)
        s.wait_map()
        s.no_failure()

    def test_hidden_on_the_map(self):
        s = WebSession(self, before_load=HIDDEN_TIMERS)
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        timers = self.hidden_for(s, 3)
        self.assertEqual(timers, [], "the page did work while hidden")
        s.click_state(s.drawn[1])
        s.wait_map(s.drawn[:2], (0, 2))
        s.no_failure()


if __name__ == "__main__":
    web_main()
