"""The browser tests on phones and tablets: the page in Chromium's device emulation, played
by taps and pinches through the DevTools protocol's touch input only, and a server that can
stop and serve again at the same address (for the page's service worker)."""

import base64
import functools
import http.server
import os
import threading
import time
from io import BytesIO

from PIL import Image

from support import web_page
from support.draw import SECOND
from web_common import LEAST_WAIT, Page, Site, WebSession, served, web_draw

__all__ = ["DEVICES", "MOUSE_COUNTS", "PHONE", "SiteAt", "TapGame", "TouchPage", "TouchSession",
           "served_at"]

# The screens the page is tried on: (name, CSS width, height, device pixels per CSS pixel,
# a touch screen).
DEVICES = (("phone-360x640", 360, 640, 3, True),
           ("phone-390x844", 390, 844, 3, True),
           ("phone-844x390", 844, 390, 3, True),
           ("tablet-768x1024", 768, 1024, 2, True),
           ("desktop-1280x900", 1280, 900, 1, False))
PHONE = DEVICES[1]
_LAYOUT = web_page.LAYOUT
# Counts of the mouse events the canvas receives, and of the menus of the whole page.
MOUSE_COUNTS = """
window.quivaraSeen = {mousedown: 0, mouseup: 0, click: 0, contextmenu: 0, menus: 0};
['mousedown', 'mouseup', 'click', 'contextmenu'].forEach(function (kind) {
  window.addEventListener(kind, function (e) {
    if (e.target && e.target.id === 'canvas') window.quivaraSeen[kind] += 1;
  }, true);
});
// A menu the page let through: a context menu event nobody cancelled.
window.addEventListener('contextmenu', function (e) {
  setTimeout(function () { if (!e.defaultPrevented) window.quivaraSeen.menus += 1; }, 0);
});
"""


class TouchPage:
    """The page in headless Chromium emulating a device of the given size: taps and pinches
    on game pixels, and screenshots of the canvas in game pixels (600x600)."""

    def __init__(self, url, screen=PHONE, second=SECOND, before_load="", flags=()):
        self.page = Page("about:blank", second=second, before_load=MOUSE_COUNTS + before_load,
                         flags=flags)
        self.driver = self.page.driver
        self.driver.set_script_timeout(max(LEAST_WAIT, 120))
        self.emulate(screen)
        self.driver.get(url)
        self.emulate(screen)

    def emulate(self, screen):
        """Sets the device's metrics (again after every navigation, which may drop them)."""
        self.screen = screen
        _, width, height, scale, touch = screen
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=scale, mobile=touch)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def reload(self):
        self.driver.refresh()
        self.emulate(self.screen)

    def open(self, url):
        self.driver.get(url)
        self.emulate(self.screen)

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def js_async(self, code, *args):
        return self.driver.execute_async_script(code, *args)

    def layout(self):
        return self.js(_LAYOUT)

    def seen(self):
        return self.js("return window.quivaraSeen;")

    def on_screen(self, x, y, layout=None):
        """The point of the screen, as the touch input takes it, over game pixel (x, y)'s
        centre."""
        box = layout or self.layout()
        px = box["left"] + (x + 0.5) * box["width"] / 600
        py = box["top"] + (y + 0.5) * box["height"] / 600
        # The protocol's touch points are the page's CSS pixels from the zoomed view's corner
        # (measured: at 3x, a point x to the right of it lands at offsetLeft + x).
        return (px - box["offsetLeft"], py - box["offsetTop"])

    def touch(self, kind, points=()):
        self.cdp("Input.dispatchTouchEvent", type=kind, touchPoints=[
            dict(x=x, y=y, radiusX=3, radiusY=3, force=1, id=i + 1)
            for i, (x, y) in enumerate(points)])

    def finger_down(self, x, y):
        self.touch("touchStart", [self.on_screen(x, y)])

    def finger_up(self):
        self.touch("touchEnd")

    def tap(self, x, y, hold=0.06):
        self.finger_down(x, y)
        time.sleep(hold)
        self.finger_up()

    def drag(self, start, end, steps=10):
        """One finger from game pixel start to end (screen points taken before it moves)."""
        a, b = self.on_screen(*start), self.on_screen(*end)
        self.touch("touchStart", [a])
        for i in range(1, steps + 1):
            t = i / steps
            self.touch("touchMove", [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)])
            time.sleep(0.02)
        self.finger_up()

    def _in_view(self, x, y, room=0):
        """game pixel (x, y) as a point of the screen, moved in by room where it is off it."""
        box = self.layout()
        sx, sy = self.on_screen(x, y, box)
        # The zoomed screen is the page's size over the zoom, in the protocol's points.
        width, height = box["innerWidth"] / box["scale"], box["innerHeight"] / box["scale"]
        return (max(room, min(width - room, sx)), max(room, min(height - room, sy)))

    def pinch(self, x, y, factor, span=100, steps=20):
        """Two fingers about game pixel (x, y), spread (or closed) from span CSS pixels of the
        screen apart to factor times that: the browser zooms by about factor."""
        start, end = (span, span * factor) if factor >= 1 else (span / factor, span)
        cx, cy = self._in_view(x, y, max(start, end) / 2 + 2)

        def fingers(apart):
            return [(cx - apart / 2, cy), (cx + apart / 2, cy)]
        self.touch("touchStart", fingers(start))
        for i in range(1, steps + 1):
            self.touch("touchMove", fingers(start + (end - start) * i / steps))
            time.sleep(0.02)
        self.finger_up()
        time.sleep(0.3)

    def zoom(self, x, y, factor):
        """Two-finger pinches about game pixel (x, y) until the zoom is factor times what it
        was (or more, for factor above 1): a pinch's zoom is only about what it spreads.
        The protocol's synthesized pinch is a touchpad's (a wheel event), which SDL cancels
        over the canvas."""
        goal = self.layout()["scale"] * factor
        for _ in range(6):
            box = self.settled()
            if (box["scale"] >= goal * 0.99 if factor >= 1 else
                    box["scale"] <= max(goal, 1) * 1.01):
                return box
            self.pinch(x, y, min(3.0, max(1 / 3, goal / box["scale"] * 1.1)))
        return self.settled()

    def settled(self):
        """The layout once a pinch's or a drag's movement has come to rest."""
        box, still = self.layout(), 0
        while still < 6:
            time.sleep(0.05)
            now = self.layout()
            still = still + 1 if now == box else 0
            box = now
        return box

    def bring_into_view(self, x, y, margin=10):
        """Pans a zoomed page with one finger until game pixel (x, y) is on the screen, at
        least margin CSS pixels of the page in; returns the settled layout."""
        # At 5x a drag across the zoomed screen moves the page by a fifth of the screen.
        for _ in range(40):
            box = self.settled()
            sx, sy = self.on_screen(x, y, box)
            width, height = box["innerWidth"] / box["scale"], box["innerHeight"] / box["scale"]
            if margin <= sx <= width - margin and margin <= sy <= height - margin:
                return box
            # The finger drags the page's content along: from the middle of the screen
            # towards where the point should go, slowly at the end so that nothing flings.
            dx = max(-width / 2 + margin, min(width / 2 - margin, width / 2 - sx))
            dy = max(-height / 2 + margin, min(height / 2 - margin, height / 2 - sy))
            a = (width / 2 - dx / 2, height / 2 - dy / 2)
            self.touch("touchStart", [a])
            for i in range(1, 21):
                self.touch("touchMove", [(a[0] + dx * i / 20, a[1] + dy * i / 20)])
                time.sleep(0.03)
            for _ in range(5):
                self.touch("touchMove", [(a[0] + dx, a[1] + dy)])
                time.sleep(0.05)
            self.finger_up()
        raise AssertionError(f"game pixel ({x}, {y}) could not be brought into view")

    def screenshot(self, path=None):
        """The canvas in game pixels, 600x600, one for one: for the moment of the shot the
        device shows the canvas at 600 of its pixels, from its corner (the browser scales the
        canvas's picture smoothly to any other size, and the shots compare pixels)."""
        box = self.layout()
        if abs(box["scale"] - 1) > 1e-6:
            raise AssertionError(f"a screenshot of the canvas at zoom {box['scale']}")
        _, width, height, scale, touch = self.screen
        side = box["width"]
        kept = self.js("var s = document.getElementById('stage').style, k = [s.left, s.top];"
                       "s.left = '0px'; s.top = '0px'; return k;")
        try:
            self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=600 / side, mobile=touch)
            shot = self.cdp("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                            clip=dict(x=box["scrollX"], y=box["scrollY"], width=side,
                                      height=side, scale=1))
        finally:
            self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=scale, mobile=touch)
            self.js("var s = document.getElementById('stage').style;"
                    "s.left = arguments[0]; s.top = arguments[1];", *kept)
        image = Image.open(BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        if image.size != (600, 600):
            image = image.resize((600, 600), Image.BOX)
        if path:
            image.save(path)
        return image

    def page_shot(self, path):
        """The whole screen as the device shows it, in device pixels."""
        shot = self.cdp("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def wait_screen(self, predicate, what, timeout=LEAST_WAIT, interval=0.05):
        return web_page.wait_for_screen(self, predicate, what, max(timeout or 0, LEAST_WAIT),
                                        interval)

    def message(self):
        return self.page.message()

    def console(self):
        return self.page.console()

    def quit(self):
        self.page.quit()


class TapGame:
    """The window tests' Game on a touch screen: every click is a tap."""

    def __init__(self, page):
        self.page = page

    def click(self, x, y, button=1):
        self.page.tap(x, y)

    def screenshot(self):
        return self.page.screenshot()

    def wait_screen(self, predicate, what, timeout=LEAST_WAIT, **_):
        return self.page.wait_screen(predicate, what, timeout=timeout)


class TouchSession(WebSession):
    """The window tests' session on a touch screen, played by taps alone."""

    def __init__(self, test, screen=PHONE, second=SECOND, site=None, before_load="",
                 path="index.html"):
        self.test = test
        self.site = site or served(test)
        self.page = TouchPage(self.site.url(path), screen, second, before_load)
        test.addCleanup(self.page.quit)
        self.game = TapGame(self.page)
        self.drawn = web_draw(second)

    def no_failure(self):
        super().no_failure()
        seen = self.page.seen()
        self.test.assertEqual((seen["mousedown"], seen["mouseup"], seen["click"]), (0, 0, 0),
                              "the browser made mouse events of the taps")


class SiteAt(Site):
    """A folder served on 127.0.0.1 at the given port (0: a free one): stopped, the same
    address can serve again (a page's service worker belongs to its origin, port included)."""

    def __init__(self, folder, port=0):
        handler = functools.partial(web_page._QuietHandler, directory=os.path.abspath(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()


def served_at(test, folder, port=0):
    site = SiteAt(folder, port)
    test.addCleanup(site.stop)
    return site
