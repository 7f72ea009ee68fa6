"""The page's pictures, which the browser decodes: every screen of the page against the same
screen of the desktop build, played side by side; and a browser without AVIF or WebP, which
gets the game's own JPEG or PNG files instead (fetched beside the page, or from inside the
single file)."""

import io
import json
import os

import numpy as np
from PIL import Image

from support.session import P, Session, map_expected, memorise_mask, not_drawn, save
from web_common import SOURCE, WEB, WebSession, single_file_alone, unittest, web_main

# A browser that shows none of the given formats: its decoder refuses them, and it has no
# workers (which would have a decoder of their own), so every picture is decoded here.
WITHOUT = """(function () {
  var lacking = %s;
  var real = window.createImageBitmap;
  window.createImageBitmap = function (source) {
    var args = arguments;
    if (!(source instanceof Blob)) return real.apply(window, args);
    return source.slice(0, 12).arrayBuffer().then(function (head) {
      var text = String.fromCharCode.apply(null, new Uint8Array(head));
      var format = text.slice(4, 12) === "ftypavif" ? "avif"
          : text.slice(0, 4) === "RIFF" && text.slice(8, 12) === "WEBP" ? "webp" : "";
      if (lacking.indexOf(format) >= 0) {
        throw new DOMException("The source image cannot be decoded.", "InvalidStateError");
      }
      return real.apply(window, args);
    });
  };
  window.Worker = undefined;
})();"""
JPEG_SCREENS = ["mapaBrasil.jpg", "pergaminhoEstados.jpg", "telaInicial.jpg"]
STATES = ("AC AL AM AP BA CE ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP "
          "TO").split()
PNG_PICTURES = sorted(["barraInfo.png", "barraTopo.png", "carregando.png", "telaLose.png",
                       "telaWin.png"] + [f"estados/{s}.png" for s in STATES]
                      + [f"estadosRed/{s}.png" for s in STATES])
# The desktop's tolerance for a screen: this share of its pixels within 12 of the frame.
LEVEL, TOL = 0.97, 12


def alike(page, desktop, mask):
    """The share of the mask's pixels where the two screenshots differ by TOL at most."""
    a, b = np.asarray(page, np.int16), np.asarray(desktop, np.int16)
    close = np.abs(a - b).max(axis=2) <= TOL
    return float(close[mask].mean())


def covered(layers):
    mask = np.zeros(map_expected().shape[:2], bool)
    for layer in layers:
        mask |= P.covered(layer)
    return mask


def play(s):
    """The screens of a won game and then a lost one: {name: screenshot}."""
    shots = {"start": s.wait_start(first=True)}
    s.game.click(300, 300)
    shots["memorise"] = s.wait_memorise(prompt=True)
    s.game.click(300, 300)
    shots["map"] = s.wait_map()
    for state in s.drawn:
        s.click_state(state)
    shots["win"] = s.wait_win(s.drawn)
    s.game.click(300, 300)
    shots["start again"] = s.wait_start(first=False)
    s.to_map(first=False)
    s.click_state(s.drawn[0])
    for state in not_drawn(s.drawn, 4):
        s.click_state(state)
    shots["lose"] = s.wait_lose(s.drawn[:1], s.drawn[1:])
    return shots


class PageAgainstDesktop(unittest.TestCase):
    def test_every_screen_of_the_page_looks_as_the_desktop_build_s(self):
        page = WebSession(self)
        desktop = Session(self)
        on_page, on_desktop = play(page), play(desktop)
        page.no_failure()
        # What the draw decides differs (the browser's rand is not the C library's): the
        # names, and the states lit or shown red, of either game are left out.
        both = list(page.drawn) + list(desktop.drawn)
        lit = covered([("state", s) for s in both])
        red = covered([("state", s) for s in both] + [("red", s) for s in both])
        everything = np.ones(lit.shape, bool)
        masks = {"start": everything, "start again": everything, "map": everything,
                 "memorise": memorise_mask(page.drawn) & memorise_mask(desktop.drawn),
                 "win": ~lit, "lose": ~red}
        for name, mask in masks.items():
            with self.subTest(screen=name):
                save(on_page[name], f"pictures-{name.replace(' ', '-')}")
                self.assertGreaterEqual(alike(on_page[name], on_desktop[name], mask), LEVEL,
                                        f"the page's {name} screen is not the desktop's")


def pixels(data):
    with Image.open(io.BytesIO(data)) as im:
        return np.asarray(im.convert("RGBA"))


def read(*path):
    with open(os.path.join(*path), "rb") as f:
        return f.read()


class SmallerFilesSamePixels(unittest.TestCase):
    def test_the_page_s_pictures_hold_the_pixels_of_the_game_s_files(self):
        # The game's PNG pictures go into the page as lossless WebP, the colour under a
        # transparent pixel too; the page's own PNG files are recompressed.
        pairs = [(("img", name), (SOURCE, "build", "web-img", name)) for name in PNG_PICTURES]
        pairs += [(("img", "carregando.png"), (WEB, "carregando.png")),
                  (("packaging", "icons", "32x32", "quivara.png"), (WEB, "quivara.png"))]
        pairs += [(("packaging", "icons", "web", name), (WEB, name))
                  for name in os.listdir(os.path.join(SOURCE, "packaging", "icons", "web"))]
        for source, page in pairs:
            with self.subTest(picture=source[-1]):
                game, ours = read(SOURCE, *source), read(*page)
                self.assertLessEqual(len(ours), len(game))
                np.testing.assert_array_equal(pixels(ours), pixels(game))


class WithoutAFormat(unittest.TestCase):
    def assertScreens(self, s):
        s.wait_start(first=True)
        s.game.click(300, 300)
        s.wait_memorise(prompt=True)
        s.game.click(300, 300)
        s.wait_map()
        s.no_failure()

    def test_the_game_s_own_pictures_fetched_for_what_the_browser_lacks(self):
        cases = [([], []), (["avif"], JPEG_SCREENS), (["webp"], PNG_PICTURES),
                 (["avif", "webp"], sorted(JPEG_SCREENS + PNG_PICTURES))]
        for lacking, fetched in cases:
            with self.subTest(lacking=lacking):
                s = WebSession(self, before_load=WITHOUT % json.dumps(lacking), network=True)
                self.assertScreens(s)
                requests = sorted(url.split("/fallback/", 1)[1] for url in s.page.requests()
                                  if "/fallback/" in url)
                self.assertEqual(requests, fetched)
                s.page.quit()

    def test_the_single_file_carries_the_game_s_own_pictures_inside(self):
        s = WebSession(self, site=single_file_alone(self), path="quivara.html",
                       before_load=WITHOUT % json.dumps(["avif", "webp"]))
        self.assertScreens(s)


if __name__ == "__main__":
    web_main()
