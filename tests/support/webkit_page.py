"""Drive the browser version of Quivara in WebKitGTK (WebKit, Safari's engine): Debian's
MiniBrowser in its automation mode, through WebKitWebDriver and Selenium, on the tests' own
Xvfb. The desktop page, played with the mouse: WebKit's window is at least 447 px wide, and
its touch input arrives as a mouse.

    page = WebKitPage(url, second=1700000000)    # any address: http://, file://
    page.wait_screen(lambda im: ..., "the start screen")
    page.click(300, 300)                         # canvas point; button 1, 2 or 3 as xdotool's
    shot = page.screenshot()                     # the canvas, 600x600, one pixel for one
    page.js("return 1 + 1"); page.js_async("arguments[0](2)")
    page.lose_context(); page.restore_context()  # WEBGL_lose_context, from a script
    page.reload(); page.open(url); page.quit()

WebDriver has no script to run before a page's own here: the page's clock is fixed (and its
console kept) by a script run as soon as each page has loaded, and again before each click,
should the page have started again by itself. The game reads the clock for its draw only when
a game starts, on a click.
"""

import base64
import re
import shutil
import subprocess
import tempfile
import warnings
from io import BytesIO

from PIL import Image
from selenium import webdriver
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.webkitgtk.service import Service

from support.browser_page import GAME, BrowserPage, fixed_clock
from support.xvfb import Xvfb

__all__ = ["MINIBROWSER", "WEBKIT_DRIVER", "WebKitPage", "webkit_version"]

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
# Selenium 4.8's WebKitGTK options still carry the old "platform" field, and warn of it.
warnings.filterwarnings("ignore", "platform is not a w3c capability")
BUTTONS = {1: MouseButton.LEFT, 2: MouseButton.MIDDLE, 3: MouseButton.RIGHT}
# What the page said, kept by the page itself (this driver has no log to read).
_KEEP_CONSOLE = """
if (!window.quivaraSaid) {
  window.quivaraSaid = [];
  ['error', 'warn', 'info', 'log'].forEach(function (kind) {
    var was = console[kind];
    console[kind] = function () {
      window.quivaraSaid.push('console.' + kind + ': ' + Array.prototype.join.call(arguments, ' '));
      return was.apply(console, arguments);
    };
  });
  window.addEventListener('error', function (e) {
    window.quivaraSaid.push('Uncaught ' + e.message);
  });
  window.addEventListener('unhandledrejection', function (e) {
    window.quivaraSaid.push('Uncaught (in promise) ' + e.reason);
  });
}
"""


def webkit_version():
    """WebKitGTK's version, as the driver's package gives it."""
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "webkit2gtk-driver"],
                          capture_output=True, text=True, timeout=60)
    m = re.match(r"[\d.]+", done.stdout)
    return "WebKitGTK " + (m.group(0) if m else done.stdout)


class WebKitPage(BrowserPage):
    """One MiniBrowser with a fresh session, on its own Xvfb (or the one given), its window
    size x size; `after_load` runs in each page once it has loaded."""

    def __init__(self, url, second=None, after_load="", size=(800, 900), xvfb=None):
        self.x = xvfb or Xvfb(width=1280, height=1024)
        self.own_x = xvfb is None
        self.hooks = _KEEP_CONSOLE + fixed_clock(second) + after_load
        self.driver = None
        self.log = tempfile.NamedTemporaryFile(prefix="quivara-webkit-", suffix=".log")
        env = self.x.env()
        # No accessibility bus to look for; a private place for the browser's runtime files.
        self.runtime = tempfile.mkdtemp(prefix="quivara-webkit-run-")
        env.update(NO_AT_BRIDGE="1", GDK_BACKEND="x11", XDG_RUNTIME_DIR=self.runtime)
        self.service = Service(WEBKIT_DRIVER, log_path=self.log.name, env=env)
        try:
            self.service.start()
            options = webdriver.WebKitGTKOptions()
            options.binary_location = MINIBROWSER
            options.add_argument("--automation")
            self.driver = webdriver.Remote(command_executor=self.service.service_url,
                                           options=options)
            self.driver.set_script_timeout(120)
            self.driver.set_page_load_timeout(600)
            self.driver.set_window_rect(0, 0, *size)
            self.version = webkit_version()
            self.open(url)
        except Exception:
            self.quit()
            raise

    # -- the page
    def _hook(self):
        self.driver.execute_script(self.hooks + "window.quivaraHooked = true;")

    def _hooked(self):
        """The hooks, in a page that does not have them yet (it started again by itself)."""
        if not self.driver.execute_script("return window.quivaraHooked === true;"):
            self._hook()

    def open(self, url):
        self.driver.get(url)
        self._hook()

    def reload(self):
        self.driver.refresh()
        self._hook()

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def js_async(self, code, *args):
        """The script's last argument is a callback that gives its value."""
        return self.driver.execute_async_script(code, *args)

    def said(self):
        return self.js("return window.quivaraSaid || [];")

    # -- the mouse, on game pixels
    def on_screen(self, x, y, box=None):
        """The viewport's point (whole CSS pixels) over game pixel (x, y)."""
        box = box or self.layout()
        return (int(box["left"] + (x + 0.5) * box["width"] / GAME),
                int(box["top"] + (y + 0.5) * box["height"] / GAME))

    def mouse(self, x, y, button, down, up):
        self._hooked()
        px, py = self.on_screen(x, y)
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(px, py)
        if down:
            actions.pointer_action.pointer_down(BUTTONS[button])
        if up:
            actions.pointer_action.pointer_up(BUTTONS[button])
        actions.perform()

    # -- what it shows
    def screenshot(self, path=None):
        """The canvas, 600x600: cut from the window's picture (the desktop page shows it one
        game pixel for one)."""
        box = self.layout()
        ratio = box["devicePixelRatio"]
        page = Image.open(BytesIO(base64.b64decode(self.driver.get_screenshot_as_base64())))
        left, top = round(box["left"] * ratio), round(box["top"] * ratio)
        image = page.convert("RGB").crop((left, top, left + round(box["width"] * ratio),
                                          top + round(box["height"] * ratio)))
        if image.size != (GAME, GAME):
            raise AssertionError(f"the canvas shows {image.size[0]}x{image.size[1]} device "
                                 f"pixels in WebKit, not {GAME}x{GAME}")
        if path:
            image.save(path)
        return image

    def page_shot(self, path):
        """The whole window's page, as it shows."""
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.driver.get_screenshot_as_base64()))

    def quit(self):
        try:
            if self.driver:
                self.driver.quit()
        except Exception:
            pass
        finally:
            try:
                self.service.stop()
            except Exception:
                pass
            if self.own_x:
                self.x.stop()
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.log.close()
