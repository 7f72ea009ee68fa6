"""The page while the game's files come, as a player on a slow phone sees it: the loading picture
in the canvas's place at once, and a bar below its card that grows with the bytes received,
before the game runs. A server that holds quivara.data back keeps the page there; once it lets
go, the game starts. A quivara.wasm that never arrives ends on the page's message, with the
placeholder gone."""

import functools
import http.server
import os
import threading
import time

import numpy as np

from support.paths import save
from support.screens import loading_first_frame, shows, start_expected, start_mask
from support.waits import wait_until
from web_common import LEAST_WAIT, WEB, Page, unittest, web_main

# The bar's row on the canvas (page.css: 45 % of the width, centred, 2 % high at 61 %)
# and its filled colour, the game's gold.
BAR_ROWS = range(359, 371)
BAR_COLUMNS = range(165, 435)
BAR_ROW = 365
GOLD = (255, 204, 51)
# A phone on a slow network: the CPU slowed 4 times, "Fast 3G", no cache.
FAST_3G = {"offline": False, "latency": 150, "downloadThroughput": 200000,
           "uploadThroughput": 93750}


class HoldingHandler(http.server.SimpleHTTPRequestHandler):
    """build/web, but the named file stops after its first part until `release` is set, and a
    file named in `drop` breaks off after its first bytes."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})
    hold = ""
    drop = ""
    release = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        name = self.path.lstrip("/").split("?")[0]
        if name not in (self.hold, self.drop):
            return super().do_GET()
        with open(os.path.join(self.directory, name), "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(name))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        first = len(body) // 3
        self.wfile.write(body[:first])
        self.wfile.flush()
        if name == self.drop:
            self.close_connection = True
            return
        self.release.wait(300)
        self.wfile.write(body[first:])


class HoldingSite:
    def __init__(self, hold="", drop=""):
        self.release = threading.Event()
        handler = type("Handler", (HoldingHandler,), {"hold": hold, "drop": drop,
                                                      "release": self.release})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=os.path.abspath(WEB)))
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{path}"

    def stop(self):
        self.release.set()
        self.server.shutdown()
        self.server.server_close()


def bar_length(shot):
    """How many pixels of the bar's middle row are gold."""
    row = np.asarray(shot, np.int16)[BAR_ROW, BAR_COLUMNS.start:BAR_COLUMNS.stop]
    return int((np.abs(row - GOLD).max(axis=1) <= 24).sum())


def without_bar():
    keep = np.ones((600, 600), bool)
    keep[BAR_ROWS.start - 2:BAR_ROWS.stop + 2, BAR_COLUMNS.start - 2:BAR_COLUMNS.stop + 2] = False
    return keep


class LoadingPage(unittest.TestCase):
    def slow_page(self, site):
        # A blank page first, so that the phone's conditions hold from the page's first byte.
        page = Page("about:blank")
        self.addCleanup(page.quit)
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", FAST_3G)
        page.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
        page.driver.get(site.url("index.html"))
        return page

    def test_picture_and_moving_bar_before_the_game(self):
        site = HoldingSite(hold="quivara.data")
        self.addCleanup(site.stop)
        page = self.slow_page(site)
        began = time.monotonic()
        loading = shows(loading_first_frame(), without_bar())
        first = page.wait_screen(loading, "the loading picture", timeout=LEAST_WAIT)
        print(f"\nthe loading picture after {time.monotonic() - began:.1f} s, "
              f"bar {bar_length(first)} px")
        save(first, "loading-first")
        lengths = [bar_length(first)]

        def grown(shot):
            lengths.append(bar_length(shot))
            return loading(shot) and lengths[-1] > lengths[0]

        later = page.wait_screen(grown, "the bar growing", timeout=LEAST_WAIT, interval=0.3)
        save(later, "loading-later")
        print(f"the bar from {lengths[0]} to {lengths[-1]} px after "
              f"{time.monotonic() - began:.1f} s")
        # quivara.data is still held back: the game has not run, and the bar is not full.
        self.assertFalse(page.js("return !!(window.Module && window.Module.calledRun);"))
        self.assertLess(lengths[-1], len(BAR_COLUMNS))
        self.assertEqual(page.message(), "")
        site.release.set()
        page.wait_screen(shows(start_expected(), start_mask()), "the start screen",
                         timeout=LEAST_WAIT * 3)
        print(f"the start screen after {time.monotonic() - began:.1f} s")
        self.assertEqual(page.message(), "")

    def test_a_wasm_that_breaks_off_ends_on_the_message(self):
        site = HoldingSite(drop="quivara.wasm")
        self.addCleanup(site.stop)
        page = self.slow_page(site)
        wait_until(lambda: page.message() != "", "the page's message", LEAST_WAIT)
        self.assertIn("quivara.wasm", page.message())
        shot = page.screenshot()
        save(shot, "loading-wasm-broken")
        # The placeholder is gone: no loading picture, no bar.
        self.assertFalse(shows(loading_first_frame(), without_bar(), level=0.5)(shot))
        self.assertEqual(bar_length(shot), 0)


if __name__ == "__main__":
    web_main()
