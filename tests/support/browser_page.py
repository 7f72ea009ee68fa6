"""What the three browser drivers share: Chromium's (web_page.Page), Firefox's
(firefox_page.FirefoxPage) and WebKit's (webkit_page.WebKitPage). The scripts they run in the
page, the page's clock fixed to one second, the wait for a screen, and BrowserPage: what every
driver does alike once its engine can run a script, move the mouse and take a screenshot.

An engine's driver gives, beside its own start and quit:

    js(code, *args)                      a script's value
    screenshot(path=None)                the canvas, 600x600, one pixel for one
    said()                               what the page's console said, one string a line
    mouse(x, y, button, down, up)        the mouse to game pixel (x, y), pressed and released

and takes from BrowserPage: layout(), message(), console(), lose_context(), restore_context(),
click(), press(), release() and wait_screen().
"""

import time

from support.processes import allowed

__all__ = ["BUTTONS", "BrowserPage", "GAME", "LAYOUT", "LOSE_CONTEXT", "MESSAGE",
           "RESTORE_CONTEXT", "fixed_clock", "wait_for_screen"]

# The canvas's pixels, both ways.
GAME = 600
# xdotool's buttons, as the window tests number them, and the names the DevTools protocol and
# puppeteer give them.
BUTTONS = {1: "left", 2: "middle", 3: "right"}
# What the page's script sees of itself: the canvas's box (CSS pixels of the page), the
# visual viewport (pinch zoom), the page's scroll sizes and the selection.
LAYOUT = """
var r = document.getElementById('canvas').getBoundingClientRect();
var v = window.visualViewport, e = document.documentElement;
return {left: r.left, top: r.top, width: r.width, height: r.height,
        scale: v ? v.scale : 1, offsetLeft: v ? v.offsetLeft : 0, offsetTop: v ? v.offsetTop : 0,
        clientWidth: e.clientWidth, clientHeight: e.clientHeight,
        scrollWidth: e.scrollWidth, scrollHeight: e.scrollHeight,
        innerWidth: window.innerWidth, innerHeight: window.innerHeight,
        scrollX: window.scrollX, scrollY: window.scrollY,
        devicePixelRatio: window.devicePixelRatio,
        selection: String(window.getSelection())};
"""
# The page's message box, '' while hidden.
MESSAGE = ("var m = document.getElementById('message');"
           "return m.style.display === 'block' ? m.textContent : '';")
# The canvas's WebGL context lost and given back, as a phone's browser does to a page in the
# background (the extension is kept, since a lost context may no longer hand it out). Each
# returns what it did: "lost", "restored", or why it could not.
_CONTEXT = """
var c = document.getElementById('canvas');
var gl = c.getContext('webgl2') || c.getContext('webgl');
if (!gl) return 'no WebGL context on the canvas';
var ext = window.quivaraLoseContext || gl.getExtension('WEBGL_lose_context');
if (!ext) return 'no WEBGL_lose_context';
window.quivaraLoseContext = ext;
"""
LOSE_CONTEXT = _CONTEXT + "ext.loseContext(); return 'lost';"
RESTORE_CONTEXT = _CONTEXT + "ext.restoreContext(); return 'restored';"


def fixed_clock(second):
    """A script that makes Date.now read that calendar second (the game draws its states from
    the second time() reads); '' for None."""
    if second is None:
        return ""
    return f"Date.now = function () {{ return {int(second) * 1000}; }};\n"


def wait_for_screen(page, predicate, what, timeout, interval=0.05):
    """Takes page.screenshot() until predicate(image) holds and returns that image; after
    `timeout` seconds, fails with what the page's console said."""
    deadline = time.monotonic() + timeout
    while True:
        shot = page.screenshot()
        if predicate(shot):
            return shot
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not show within {timeout} s; "
                                 f"the page said: {page.console()!r}")
        time.sleep(interval)


class BrowserPage:
    """What a page does alike in every engine, on its driver's js, mouse, said and
    screenshot."""

    def layout(self):
        return self.js(LAYOUT)

    def message(self):
        """The page's message box, '' while hidden."""
        return self.js(MESSAGE)

    def console(self):
        try:
            return self.said()
        except Exception as e:  # the log is a help for messages, never the test itself
            return [f"(no console log: {e})"]

    def lose_context(self):
        return self.js(LOSE_CONTEXT)

    def restore_context(self):
        return self.js(RESTORE_CONTEXT)

    # -- the mouse, on game pixels; button 1, 2 or 3 as xdotool's
    def click(self, x, y, button=1):
        self.mouse(x, y, button, down=True, up=True)

    def press(self, x, y, button=1):
        self.mouse(x, y, button, down=True, up=False)

    def release(self, x, y, button=1):
        self.mouse(x, y, button, down=False, up=True)

    def wait_screen(self, predicate, what, timeout=None, interval=0.05):
        """Takes screenshots until predicate(image) holds (MUST_HAPPEN at least); returns that
        image."""
        return wait_for_screen(self, predicate, what, allowed(timeout), interval)
