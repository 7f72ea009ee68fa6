"""The single file, quivara.html, opened from a disk (file://) as a teacher opens it from a USB
stick: alone in a folder of its own, with no server at all. In Chromium it plays a won game by
mouse, and the DevTools protocol's Network domain sees no request but the file itself and data:
addresses; on a 390x844 phone it fits and zooms as the hosted page does, and plays a lost game
by taps. Served beside the hosted page, it asks for nothing more and registers no worker. A
copy cut short says so. The web zip holds it at its top. The hosted page opened from
a disk says at once, before any fetch, that it needs a server and where to play instead; never
that a file broke off."""

import glob
import os
import time
import zipfile

from support.draw import not_drawn
from support.paths import SCREENS, SCREEN_PREFIX, save
from support.waits import wait_until
import test_web_phone_fit
from touch_page import PHONE, TouchSession
from web_common import (LEAST_WAIT, WEB, FileSite, WebSession, open_page, served,
                        single_file_alone, unittest, web_main)

# The hosted page's message from a disk, line by line.
FROM_A_DISK = [
    "Esta página precisa ser aberta a partir de um servidor web (num endereço http:// ou "
    "https://), e não direto de um arquivo.",
    "Para jogar direto de um arquivo, num pendrive ou numa pasta compartilhada, abra o "
    "quivara.html, que vem junto no zip do jogo.",
    "Para colocar o jogo num servidor, veja as instruções de hospedagem no LEIA-ME.txt.",
]
# What the page asks for with fetch, and what its message box holds once it has been read to
# its end (its scripts have run), on its own clock.
WATCH = """
window.quivaraFetches = [];
var quivaraFetch = window.fetch;
window.fetch = function (what) {
  window.quivaraFetches.push(String(what && what.url || what));
  return quivaraFetch.apply(this, arguments);
};
document.addEventListener('DOMContentLoaded', function () {
  var m = document.getElementById('message');
  window.quivaraAtReady = {shown: m.style.display === 'block', text: m.textContent,
                           at: performance.now()};
});
"""


class SingleFile(unittest.TestCase):
    def test_a_won_game_by_mouse_with_no_request_but_the_file(self):
        site = single_file_alone(self)
        s = WebSession(self, site=site, path="quivara.html", network=True)
        s.to_map()
        for count, state in enumerate(s.drawn[:4], start=1):
            s.click_state(state)
            s.wait_map(s.drawn[:count], (0, count))
        s.click_state(s.drawn[4])
        save(s.wait_win(s.drawn), "single-win")
        s.game.click(300, 300)
        s.wait_start(first=False)
        s.no_failure()
        asked = s.page.requests()
        print(f"\nrequests: {[url[:60] for url in asked]}")
        self.assertIn(site.url("quivara.html"), asked, "the Network domain saw not even the page")
        self.assertEqual([url for url in asked if not url.startswith(("data:", "blob:"))],
                         [site.url("quivara.html")], "the page asked for something outside it")

    def test_served_beside_the_page_it_still_asks_for_nothing(self):
        # On a server, beside the hosted page and its service worker: it registers no worker,
        # which would fetch and keep the whole hosted build.
        site = served(self)
        s = WebSession(self, site=site, path="quivara.html", network=True)
        s.wait_start()
        wait_until(lambda: s.page.js("return document.readyState === 'complete';"),
                   "the page's load", LEAST_WAIT)
        # The hosted page registers its worker the moment after this (offline.js).
        time.sleep(1)
        self.assertEqual([url for url in s.page.requests()
                          if not url.startswith(("data:", "blob:"))], [site.url("quivara.html")])
        self.assertEqual(s.page.js("return navigator.serviceWorker.getRegistrations()"
                                   ".then(function (r) { return r.length; });"), 0,
                         "it registered a worker")
        s.no_failure()

    def test_a_lost_game_by_taps_on_a_phone(self):
        s = TouchSession(self, site=single_file_alone(self), path="quivara.html")
        page = s.page
        s.wait_start()
        # The hosted page's fit, and its zoom: spread two fingers, then pinch back.
        test_web_phone_fit.Fit.assertFits(self, page.layout(), PHONE)
        page.page_shot(os.path.join(SCREENS, SCREEN_PREFIX + "single-phone-page.png"))
        s.to_map()
        self.assertGreater(page.zoom(300, 300, 2.0)["scale"], 1.5, "the pinch zoomed nothing")
        self.assertAlmostEqual(page.zoom(300, 300, 0.5)["scale"], 1, places=2)
        for count, state in enumerate(not_drawn(s.drawn, 3), start=1):
            s.click_state(state)
            s.wait_map((), (count, 0))
        s.click_state(not_drawn(s.drawn, 4)[3])
        save(s.wait_lose((), s.drawn), "single-phone-lose")
        s.game.click(300, 300)
        s.wait_start(first=False)
        s.no_failure()

    def test_a_copy_cut_short_says_so(self):
        with open(os.path.join(WEB, "quivara.html"), "rb") as f:
            whole = f.read()
        wasm = whole.index(b'data-file="quivara.wasm">')
        data = whole.index(b'<script type="application/base64" data-file="quivara.data">')
        # (case, the file's bytes, the game's file it names)
        cases = [
            ("cut off in the middle of the wasm", whole[:wasm + 1000000], "quivara.wasm"),
            ("the data left out", whole[:data] + whole[whole.index(b"</script>", data) + 9:],
             "quivara.data"),
        ]
        for case, text, name in cases:
            with self.subTest(case=case):
                site = single_file_alone(self)
                with open(os.path.join(site.folder, "quivara.html"), "wb") as f:
                    f.write(text)
                page = open_page(self, site, path="quivara.html")
                wait_until(lambda: page.message() != "", f"a message for {case}", LEAST_WAIT)
                message = page.message()
                for words in ("o quivara.html está incompleto", name,
                              "Copie o quivara.html de novo"):
                    self.assertIn(words, message)

    def test_the_zip_has_it_at_its_top(self):
        zips = glob.glob(os.path.join(os.path.dirname(WEB), "quivara-*-web.zip"))
        self.assertEqual(len(zips), 1, zips)
        with zipfile.ZipFile(zips[0]) as z:
            names = z.namelist()
            self.assertEqual(names[:2], ["quivara.html", "LEIA-ME.txt"])
            with open(os.path.join(WEB, "quivara.html"), "rb") as f:
                self.assertEqual(z.read("quivara.html"), f.read())
        self.assertIn("web/index.html", names)
        self.assertIn("web/LEIA-ME.txt", names)
        self.assertNotIn("web/quivara.html", names)


class HostedPageFromADisk(unittest.TestCase):
    def test_it_says_at_once_where_to_play(self):
        page = open_page(self, FileSite(WEB), before_load=WATCH)
        wait_until(lambda: page.js("return window.quivaraAtReady || null;"),
                   "the page read to its end", LEAST_WAIT)
        ready = page.js("return window.quivaraAtReady;")
        print(f"\nthe message at {ready['at']:.0f} ms on the page's clock")
        self.assertTrue(ready["shown"], "no message once the page had been read")
        # "At once" is the moment the page has been read (DOMContentLoaded), before any
        # loading could begin: how many milliseconds that takes is the machine's, not the
        # page's, and a busy machine takes seconds.
        self.assertEqual(ready["text"].split("\n"), FROM_A_DISK)
        os.makedirs(SCREENS, exist_ok=True)
        page.driver.save_screenshot(os.path.join(SCREENS, SCREEN_PREFIX + "hosted-from-a-disk.png"))
        # Past the moment the loading would have begun at the latest (3 s, loading.js), the
        # message is the same and nothing was fetched.
        began = time.monotonic()
        while time.monotonic() - began < 4:
            self.assertEqual(page.message().split("\n"), FROM_A_DISK)
            time.sleep(0.2)
        self.assertNotIn("não chegou inteiro", page.message())
        self.assertEqual(page.js("return window.quivaraFetches;"), [])


if __name__ == "__main__":
    web_main()
