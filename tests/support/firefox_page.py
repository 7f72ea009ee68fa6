"""Drive the browser version of Quivara in Firefox (Gecko): Debian's Firefox ESR, headless, on
the tests' own Xvfb (without an X display it has no WebGL), driven by puppeteer-core over
WebDriver BiDi through a small Node program beside this file (firefox_page.js). Emulates a
phone with a touch screen by default.

    page = FirefoxPage(url, second=1700000000)   # any address: http://, file://
    page.wait_screen(lambda im: ..., "the start screen")
    page.tap(300, 300)                           # a finger on a game pixel (touchstart/end)
    page.click(300, 300)                         # the mouse on a game pixel
    shot = page.screenshot()                     # the canvas, 600x600, one pixel for one
    page.js("return 1 + 1"); page.js_async("arguments[0](2)")
    page.lose_context(); page.restore_context()  # WEBGL_lose_context, from a script
    page.reload(); page.open(url); page.quit()
"""

import base64
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
from io import BytesIO

from PIL import Image

from support.browser_page import BUTTONS, GAME, BrowserPage, fixed_clock
from support.paths import SOURCE
from support.processes import HarnessError, stop
from support.xvfb import Xvfb

__all__ = ["FIREFOX", "FIREFOX_MODULES", "PHONE_VIEWPORT", "FirefoxPage", "firefox_version"]

FIREFOX = "/usr/bin/firefox-esr"
# puppeteer-core, installed from its lockfile by scripts/setup --with-tests.
FIREFOX_MODULES = os.path.join(SOURCE, "tests", "web", "firefox", "node_modules")
DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "firefox_page.js")
# A 390x844 phone: CSS pixels, three device pixels to one, a touch screen.
PHONE_VIEWPORT = {"width": 390, "height": 844, "deviceScaleFactor": 3, "isMobile": True,
                  "hasTouch": True}
# However busy the machine, a request (a start, a navigation) is answered within this.
ANSWER = 600


def firefox_version():
    done = subprocess.run([FIREFOX, "--version"], capture_output=True, text=True, timeout=60)
    return done.stdout.strip()


class FirefoxPage(BrowserPage):
    """One headless Firefox ESR with a fresh profile, on its own Xvfb (or the one given),
    showing one page in the given viewport (puppeteer's fields)."""

    def __init__(self, url, viewport=PHONE_VIEWPORT, second=None, before_load="", xvfb=None):
        if not os.path.isdir(os.path.join(FIREFOX_MODULES, "puppeteer-core")):
            raise HarnessError(f"puppeteer-core is not in {FIREFOX_MODULES}: run "
                               "scripts/setup --with-tests")
        self.x = xvfb or Xvfb()
        self.own_x = xvfb is None
        self.profile = tempfile.mkdtemp(prefix="quivara-firefox-")
        self.viewport = dict(viewport)
        self.answers = queue.Queue()
        self.next_id = 0
        self.proc = None
        try:
            setup = json.dumps({"modules": FIREFOX_MODULES, "firefox": FIREFOX,
                                "profile": self.profile})
            self.log = tempfile.TemporaryFile()
            self.proc = subprocess.Popen(["node", DRIVER, setup], env=self.x.env(),
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=self.log, text=True, start_new_session=True)
            threading.Thread(target=self._read, daemon=True).start()
            self.version = self._ask("launch")
            self._ask("viewport", viewport=self.viewport)
            script = fixed_clock(second) + before_load
            if script:
                self._ask("preload", source=script)
            self.open(url)
        except Exception:
            self.quit()
            raise

    def _read(self):
        for line in self.proc.stdout:
            self.answers.put(json.loads(line))
        self.answers.put(None)

    def _ask(self, what, timeout=ANSWER, **request):
        self.next_id += 1
        request.update(id=self.next_id, do=what)
        try:
            self.proc.stdin.write(json.dumps(request) + "\n")
            self.proc.stdin.flush()
        except OSError as e:
            raise HarnessError(f"the Firefox driver has ended ({e}): {self._stderr()}") from None
        while True:
            try:
                answer = self.answers.get(timeout=timeout)
            except queue.Empty:
                raise HarnessError(f"Firefox did not answer {what} within {timeout} s") from None
            if answer is None:
                raise HarnessError(f"the Firefox driver ended: {self._stderr()}")
            if answer["id"] == self.next_id:
                break
        if "error" in answer:
            raise RuntimeError(f"Firefox, {what}: {answer['error']}")
        return answer["ok"]

    def _stderr(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-3000:]

    # -- the page
    def open(self, url):
        self._ask("open", url=url)

    def reload(self):
        self._ask("reload")

    def js(self, code, *args):
        return self._ask("js", code=code, args=list(args))

    def js_async(self, code, *args):
        """The script's last argument is a callback that gives its value."""
        return self._ask("js", code=code, args=list(args), **{"async": True})

    def said(self):
        return self._ask("said")

    # -- input, on game pixels
    def on_screen(self, x, y, box=None):
        """The viewport's point over game pixel (x, y)'s centre."""
        box = box or self.layout()
        return (box["left"] - box["offsetLeft"] + (x + 0.5) * box["width"] / GAME,
                box["top"] - box["offsetTop"] + (y + 0.5) * box["height"] / GAME)

    def tap(self, x, y, hold=0.06):
        px, py = self.on_screen(x, y)
        self._ask("tap", x=px, y=py, hold=hold)

    def mouse(self, x, y, button, down, up):
        px, py = self.on_screen(x, y)
        what = "click" if down and up else "press" if down else "release"
        self._ask(what, x=px, y=py, button=BUTTONS[button])

    # -- what it shows
    def screenshot(self, path=None):
        """The canvas in game pixels, 600x600, one for one: for the moment of the shot the
        canvas stands at the page's corner, 600 device pixels square. (Firefox keeps a whole
        number of its units to a device pixel, so a device scale made to fit would not give
        600 exactly, and the browser scales the canvas's picture smoothly to any other size.)"""
        box = self.layout()
        if abs(box["scale"] - 1) > 1e-6:
            raise AssertionError(f"a screenshot of the canvas at zoom {box['scale']}")
        if box["width"] > min(box["innerWidth"], box["innerHeight"]):
            raise AssertionError(f"the canvas, {box['width']} CSS pixels square, is larger "
                                 f"than the {box['innerWidth']}x{box['innerHeight']} viewport")
        side = GAME / box["devicePixelRatio"]
        kept = self.js("var s = document.getElementById('stage').style;"
                       "var k = [s.left, s.top, s.width, s.height];"
                       "s.left = '0px'; s.top = '0px'; s.width = s.height = arguments[0] + 'px';"
                       "return k;", side)
        try:
            data = self._ask("screenshot", clip={"x": box["scrollX"], "y": box["scrollY"],
                                                 "width": side, "height": side})
        finally:
            self.js("var s = document.getElementById('stage').style;"
                    "s.left = arguments[0]; s.top = arguments[1];"
                    "s.width = arguments[2]; s.height = arguments[3];", *kept)
        image = Image.open(BytesIO(base64.b64decode(data))).convert("RGB")
        if image.size != (GAME, GAME):
            image = image.resize((GAME, GAME), Image.BOX)
        if path:
            image.save(path)
        return image

    def page_shot(self, path):
        """The whole viewport as the device shows it, in device pixels."""
        data = self._ask("screenshot", clip={"x": 0, "y": 0, "width": self.viewport["width"],
                                             "height": self.viewport["height"]})
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def quit(self):
        try:
            if self.proc and self.proc.poll() is None:
                try:
                    self._ask("quit", timeout=60)
                except Exception:
                    pass
        finally:
            if self.proc:
                stop(self.proc)
                # Firefox's own processes, in the driver's process group, go with it.
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                for stream in (self.proc.stdin, self.proc.stdout):
                    try:
                        stream.close()
                    except OSError:
                        pass
                self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            if self.own_x:
                self.x.stop()
