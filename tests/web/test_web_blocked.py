"""WebGL refused to the page: the display refused when the game first makes it, a few times
or always; and blocked for a while (Chromium after its GPU process ended twice, or every canvas
of the tab refused), which the page tells from WebGL absent: it says so, with a button that
tries again, and tries again by itself."""

import time

from support.session import wait_until
from touch_page import TouchSession
from web_common import WebSession, unittest, web_main

# The browser refuses the page its first `n` WebGL contexts, as a loaded machine's GPU process
# now and then does, or a browser with WebGL switched off always does.
REFUSE = """
(function () {
  var real = HTMLCanvasElement.prototype.getContext, left = %d;
  window.quivaraRefused = 0;
  HTMLCanvasElement.prototype.getContext = function (kind) {
    if (/webgl/.test(kind) && left > 0) { left -= 1; window.quivaraRefused += 1; return null; }
    return real.apply(this, arguments);
  };
})();
"""


# Every message the page shows, across its loads in this tab (sessionStorage): its text, its
# button's label (or None) and the button's size in CSS px; and how many times the page loaded.
SAID = """
(function () {
  sessionStorage.setItem('quivaraLoads', String(Number(sessionStorage.getItem('quivaraLoads')) + 1));
  new MutationObserver(function () {
    var m = document.getElementById('message');
    if (!m || m.style.display !== 'block') return;
    var b = m.querySelector('button'), r = b && b.getBoundingClientRect();
    var said = JSON.parse(sessionStorage.getItem('quivaraSaid') || '[]');
    var entry = [m.textContent, b ? b.textContent : null, b ? [r.width, r.height] : null];
    var last = said[said.length - 1];
    if (!last || last[0] !== entry[0]) {
      said.push(entry);
      sessionStorage.setItem('quivaraSaid', JSON.stringify(said));
    }
  }).observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
})();
"""
SAID_SO_FAR = "return [JSON.parse(sessionStorage.getItem('quivaraSaid') || '[]'),"\
              "        Number(sessionStorage.getItem('quivaraLoads'))];"
# The browser refuses the tab its first `n` WebGL contexts, counted across the page's loads.
REFUSE_IN_TAB = """
(function () {
  var real = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind) {
    var left = Number(sessionStorage.getItem('quivaraRefuse') || %d);
    if (/webgl/.test(kind) && left > 0) {
      sessionStorage.setItem('quivaraRefuse', String(left - 1));
      return null;
    }
    if (/webgl/.test(kind)) sessionStorage.setItem('quivaraRefuse', '-1');
    return real.apply(this, arguments);
  };
})();
"""
# WebGL blocked for the tab, every canvas's, until a press on the page's message button.
BLOCKED_UNTIL_PRESSED = """
(function () {
  var real = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind) {
    if (/webgl/.test(kind) && !sessionStorage.getItem('quivaraPressed')) return null;
    return real.apply(this, arguments);
  };
  document.addEventListener('click', function (e) {
    if (e.target.closest && e.target.closest('#message button')) {
      sessionStorage.setItem('quivaraPressed', '1');
    }
  }, true);
})();
"""
BLOCKED = "O navegador bloqueou por enquanto a aceleração gráfica (WebGL) desta página"
ABSENT = "use outro navegador"
# The button of the message, pressed from the page's own script: it is there when pressed,
# even while the page is about to load again by itself.
PRESS = ("var b = document.querySelector('#message button');"
         "if (!b) return null; var label = b.textContent; b.click(); return label;")


def quietly(page, code):
    """The script's value, or None in the middle of the page's loading again."""
    try:
        return page.js(code)
    except Exception:
        return None


def played_again(s, timeout):
    """Until the page, loaded again (by itself or by its button), has made its display and
    shows the start screen."""
    wait_until(lambda: quietly(s.page, "return !!(window.Module && Module.quivaraContext &&"
                                       "  Module.quivaraContext.gl) && document.readyState"
                                       "  === 'complete';"),
               "the page's display made again", timeout)
    s.page.origin = None
    s.wait_start()


class WebGLBlockedOrAbsent(unittest.TestCase):
    """A display the browser refuses while it has WebGL is WebGL blocked for now: said, with a
    button that tries again, and tried again by the page itself; "use outro navegador" is only
    for a browser that has none."""

    def test_two_gpu_crashes_then_the_button(self):
        # Chromium blocks WebGL for the page after its GPU process ends twice in a few seconds.
        s = WebSession(self, before_load=SAID)
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        driver = s.page.driver
        driver.execute_cdp_cmd("Browser.crashGpuProcess", {})
        time.sleep(6)
        driver.execute_cdp_cmd("Browser.crashGpuProcess", {})
        wait_until(lambda: "Recarregue a página" in s.page.message(), "the lost message", 60)
        self.assertEqual(s.page.js(PRESS), "Recarregar a página")
        # The page plays once Chromium gives it WebGL again, with no press more.
        played_again(s, 240)
        said, loads = s.page.js(SAID_SO_FAR)
        print(f"\nthe page loaded {loads} times; it said: {said!r}")
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        self.assertEqual(s.page.message(), "")
        self.assertFalse([text for text, _, _ in said if ABSENT in text],
                         "the page said the browser has no WebGL")
        blocked = [entry for entry in said if BLOCKED in entry[0]]
        self.assertTrue(blocked, "the page never said WebGL was blocked")
        self.assertTrue(all(label == "Tentar de novo" for _, label, _ in blocked))

    def test_five_refused_displays(self):
        # On a phone: the game's five tries refused, the browser's WebGL there for a canvas of
        # the page's own. The message with its button, then the page tries again by itself.
        s = TouchSession(self, before_load=SAID + REFUSE_IN_TAB % 5)
        played_again(s, 180)
        said, loads = s.page.js(SAID_SO_FAR)
        print(f"\nthe page loaded {loads} times; it said: {said!r}")
        self.assertEqual(len(said), 1, said)
        text, label, size = said[0]
        self.assertIn(BLOCKED, text)
        self.assertNotIn(ABSENT, text)
        self.assertNotIn("quivara:", text)
        self.assertEqual(label, "Tentar de novo")
        self.assertGreaterEqual(min(size), 44, f"the button is {size} CSS px on the phone")
        self.assertEqual(loads, 2)
        s.game.click(300, 300)
        s.wait_memorise()
        self.assertEqual(s.page.message(), "")

    def test_blocked_in_a_visit_that_had_a_context(self):
        # The tab played, then WebGL is blocked for every canvas: the page says blocked, loads
        # itself again every few seconds, and plays at once after a press once it may.
        s = WebSession(self, before_load=SAID)
        s.wait_start()
        s.page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                      {"source": BLOCKED_UNTIL_PRESSED})
        s.page.reload()
        wait_until(lambda: BLOCKED in s.page.message(), "the blocked message", 60)
        _, loads = s.page.js(SAID_SO_FAR)
        wait_until(lambda: s.page.js(SAID_SO_FAR)[1] >= loads + 2, "two tries by itself", 60)
        wait_until(lambda: quietly(s.page, PRESS) == "Tentar de novo", "a press on the button",
                   60)
        played_again(s, 60)
        said, loads = s.page.js(SAID_SO_FAR)
        print(f"\nthe page loaded {loads} times; it said: {said!r}")
        self.assertTrue(said and all(BLOCKED in text and label == "Tentar de novo"
                                     for text, label, _ in said), said)
        self.assertEqual(s.page.message(), "")


class DisplayRefusedAtStart(unittest.TestCase):
    def test_refused_twice_then_made(self):
        s = WebSession(self, before_load=REFUSE % 2)
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        self.assertEqual(s.page.js("return window.quivaraRefused;"), 2)
        s.no_failure()

    def test_always_refused(self):
        # No canvas gets a context, in a tab that never had one: WebGL is absent.
        s = WebSession(self, before_load=REFUSE % 1000)
        wait_until(lambda: s.page.message() != "", "a message", 60)
        self.assertIn("Este navegador não tem WebGL (ou ele está desligado)", s.page.message())
        self.assertIn(ABSENT, s.page.message())
        self.assertFalse(s.page.js("return !!document.querySelector('#message button');"))
        # The game tried a few times before it gave up, and the page asked its own probe only
        # after that.
        self.assertGreaterEqual(s.page.js("return window.quivaraRefused;"), 4)


if __name__ == "__main__":
    web_main()
