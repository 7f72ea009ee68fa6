"""What the browser tests share: the page of build/web served and opened in headless Chromium,
played through the window tests' own session (the same screens, masks and waits), and the
draw of the browser's rand from the browser build of print_draw run with Node.

Each test module ends with `web_main()`: when the third-party archives are not here, it prints
third_party/unpack's line and exits with 3, which CTest reports as skipped."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

# Screenshots go to build/screens/web-<name>.png (read by support.paths when it is imported).
os.environ.setdefault("QUIVARA_SCREEN_PREFIX", "web-")

from support.draw import SECOND  # noqa: E402
from support.paths import SOURCE  # noqa: E402
from support.session import Session  # noqa: E402
from support.web_page import Page, Site  # noqa: E402

# The browser tests' own modules take unittest from here.
__all__ = ["LEAST_WAIT", "WEB", "WEB_PRINT_DRAW", "FileSite", "Page", "SOURCE", "Site", "WebGame",
           "WebSession", "copy_of_web", "open_page", "served", "single_file_alone", "unittest",
           "web_draw", "web_main"]

WEB = os.environ.get("QUIVARA_WEB", os.path.join(SOURCE, "build", "web"))
WEB_PRINT_DRAW = os.environ.get("QUIVARA_WEB_PRINT_DRAW",
                                os.path.join(SOURCE, "build", "web-build", "print_draw.js"))
THIRD_PARTY = ["allegro", "libpng", "libjpeg-turbo", "freetype", "SDL2"]
# However busy the machine, a screen shows within this (each wait returns as soon as it does).
LEAST_WAIT = 60


def archives_missing():
    """third_party/unpack's line when an archive is missing or wrong, else None."""
    done = subprocess.run([os.path.join(SOURCE, "third_party", "unpack"), "--check",
                           *THIRD_PARTY], capture_output=True, text=True, timeout=120)
    if done.returncode == 3:
        return done.stderr.strip().splitlines()[0]
    if done.returncode != 0:
        raise AssertionError(f"third_party/unpack --check failed: {done.stderr}")
    return None


def web_main():
    """Runs the module's tests, or skips them (status 3) when the page could not be built for
    want of the third-party archives (scripts/package web then leaves no build/web)."""
    if not os.path.exists(os.path.join(WEB, "quivara.wasm")):
        reason = archives_missing()
        if reason:
            print(f"skipped: {reason}")
            sys.exit(3)
    unittest.main(verbosity=2)


def web_draw(second):
    """The five StateIds the browser's game draws at that calendar second."""
    code = (f"Date.now = function () {{ return {int(second) * 1000}; }};"
            f"require({WEB_PRINT_DRAW!r});")
    done = subprocess.run(["node", "-e", code], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"print_draw.js failed ({done.returncode}): {done.stderr}")
    return [int(v) for v in done.stdout.split()]


def served(test, folder=WEB):
    site = Site(folder)
    test.addCleanup(site.stop)
    return site


def open_page(test, site, second=SECOND, before_load="", flags=(), path="index.html",
              network=False):
    page = Page(site.url(path), second=second, before_load=before_load, flags=flags,
                network=network)
    test.addCleanup(page.quit)
    return page


class FileSite:
    """A folder on the disk, opened from file:// addresses as a player opens a page from a USB
    stick: no server at all. It has a site's url(path), and nothing to stop."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)

    def url(self, path=""):
        return pathlib.Path(self.folder, path).as_uri()

    def stop(self):
        pass


def single_file_alone(test):
    """A FileSite of a new folder that holds build/web's quivara.html and nothing else."""
    folder = tempfile.mkdtemp(prefix="quivara-single-")
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    shutil.copy(os.path.join(WEB, "quivara.html"), folder)
    return FileSite(folder)


class WebGame:
    """The page, with the window tests' Game methods that the shared waits use."""

    def __init__(self, page):
        self.page = page

    def click(self, x, y, button=1):
        self.page.click(x, y, button)

    def screenshot(self):
        return self.page.screenshot()

    def wait_screen(self, predicate, what, timeout=LEAST_WAIT, **_):
        return self.page.wait_screen(predicate, what, timeout=max(timeout or 0, LEAST_WAIT))


class WebSession(Session):
    """The window tests' session on the page: same screens, same waits, same clicks."""

    def __init__(self, test, second=SECOND, site=None, before_load="", path="index.html",
                 network=False):
        self.test = test
        self.site = site or served(test)
        self.page = open_page(test, self.site, second, before_load, path=path, network=network)
        self.game = WebGame(self.page)
        self.drawn = web_draw(second)

    def no_failure(self):
        """The page shows no message and its console no error."""
        self.test.assertEqual(self.page.message(), "")
        errors = [m for m in self.page.console() if "SEVERE" in m or "Uncaught" in m]
        self.test.assertEqual(errors, [])


def copy_of_web(test, leave_out=()):
    """A copy of build/web without the given files."""
    folder = tempfile.mkdtemp(prefix="quivara-web-")
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    shutil.copytree(WEB, folder, dirs_exist_ok=True)
    for name in leave_out:
        os.remove(os.path.join(folder, name))
    return folder
