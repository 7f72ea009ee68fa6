"""Drive the browser version of Quivara: build/web served from 127.0.0.1 by Python's http.server
on a free port, opened in Debian's headless Chromium through chromedriver and Selenium. Used by
the browser tests and the benchmark.

    with Site("build/web") as site:                 # serves the folder on a free port
        page = Page(site.url("index.html"), second=1700000000)   # Date.now() reads that second
        page.wait_screen(lambda im: ..., "the start screen", timeout=60)
        page.click(300, 300)                        # canvas point; button 1, 2 or 3 as xdotool's
        page.wheel(300, 300)                        # one wheel notch down
        shot = page.screenshot()                    # the canvas, 600x600, one pixel for one
        page.js("return 1 + 1")
        page.lose_context(); page.restore_context()  # WEBGL_lose_context, from a script
        page.open(url); page.reload()               # any address: http://, file://
        page.requests()                             # with Page(url, network=True): each
                                                    # address it asked for since the last call
        page.quit()

The clicks are the browser's own input events (the DevTools protocol's Input domain), sent to
the canvas's place on the page, as a mouse would. What Page does as the other engines' drivers
do is support.browser_page's.
"""

import base64
import functools
import json
import http.server
import os
import shutil
import tempfile
import threading
from io import BytesIO

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The scripts and the wait that every engine's driver shares, importable from here as before.
from support.browser_page import (BUTTONS, GAME, LAYOUT, LOSE_CONTEXT, MESSAGE, RESTORE_CONTEXT,
                                  BrowserPage, fixed_clock, wait_for_screen)
from support.paths import SOURCE

__all__ = ["BUTTONS", "CHROMEDRIVER", "CHROMIUM", "FLAGS", "GAME", "LAYOUT", "LOSE_CONTEXT",
           "MESSAGE", "Page", "RESTORE_CONTEXT", "SOURCE_DIR", "Site", "fixed_clock",
           "wait_for_screen"]

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Headless, software WebGL, the page's own pixels one for one in sRGB, and nothing that would
# reach the network (this machine has none).
FLAGS = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-first-run", "--disable-quic", "--force-device-scale-factor=1",
         "--force-color-profile=srgb", "--window-size=800,900",
         "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]
# The checkout.
SOURCE_DIR = SOURCE


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Site:
    """A folder served on 127.0.0.1 at a free port, from a thread of this process."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=os.path.abspath(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Page(BrowserPage):
    """One headless Chromium with a fresh profile, showing one page."""

    def __init__(self, url, second=None, before_load="", flags=(), network=False):
        self.profile = tempfile.mkdtemp(prefix="quivara-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in FLAGS + list(flags) + [f"--user-data-dir={self.profile}"]:
            options.add_argument(flag)
        # network: the DevTools protocol's Network domain, through chromedriver's performance
        # log, from the page's navigation on.
        logs = {"browser": "ALL", "performance": "ALL"} if network else {"browser": "ALL"}
        options.set_capability("goog:loggingPrefs", logs)
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        script = fixed_clock(second) + before_load
        if script:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": script})
        if network:
            # The browser's own first tab loads its pages too: gone, and forgotten, before the
            # page's first request.
            self.driver.get("about:blank")
            self.requests()
        self.driver.get(url)
        self.origin = None

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def open(self, url):
        self.driver.get(url)
        self.origin = None

    def reload(self):
        self.driver.refresh()
        self.origin = None

    def canvas_origin(self):
        """The canvas's top-left point in the page's CSS pixels (1 for 1 with the device's)."""
        if self.origin is None:
            rect = self.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                           "return [r.left, r.top, r.width, r.height];")
            if rect[2:] != [600, 600]:
                raise AssertionError(f"the canvas is {rect[2]}x{rect[3]} on the page, not 600x600")
            self.origin = (rect[0], rect[1])
        return self.origin

    def screenshot(self, path=None):
        x, y = self.canvas_origin()
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": False,
            "clip": {"x": x, "y": y, "width": 600, "height": 600, "scale": 1}})
        image = Image.open(BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        if image.size != (600, 600):
            raise AssertionError(f"the canvas's screenshot is {image.size}, not 600x600")
        if path:
            image.save(path)
        return image

    def _mouse(self, kind, x, y, **extra):
        ox, oy = self.canvas_origin()
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                    dict(type=kind, x=ox + x, y=oy + y, **extra))

    def mouse(self, x, y, button, down, up):
        if down:
            self._mouse("mouseMoved", x, y)
            self._mouse("mousePressed", x, y, button=BUTTONS[button], clickCount=1)
        if up:
            self._mouse("mouseReleased", x, y, button=BUTTONS[button], clickCount=1)

    def wheel(self, x, y, notches=1):
        self._mouse("mouseMoved", x, y)
        self._mouse("mouseWheel", x, y, deltaX=0, deltaY=100 * notches)

    def said(self):
        return [e["message"] for e in self.driver.get_log("browser")]

    def requests(self):
        """The address of every request the page has made since the last call (each
        Network.requestWillBeSent); only for a Page(..., network=True)."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
