"""The page on phones, a tablet and a desktop (Chromium's device emulation): the game's square
fits the screen it is on, whole and with no sideways scroll; on the phones and the tablet at
least 85% of the smaller side, on the desktop at 1:1 or a whole multiple. Turned in mid-game, a
phone fits the square again and the game goes on where it was. A long press opens no menu and
selects nothing."""

import os
import time

from support.draw import POINTS
from support.paths import SCREENS, save
from support.screens import P, map_expected, map_mask, shows, start_expected, start_mask
from touch_page import DEVICES, PHONE, TouchPage, TouchSession
from web_common import served, unittest, web_main


def page_shot(page, name):
    os.makedirs(SCREENS, exist_ok=True)
    path = os.path.join(SCREENS, f"web-phone-{name}.png")
    page.page_shot(path)
    return path


class Fit(unittest.TestCase):
    def assertFits(self, box, device):
        name, width, height, _, touch = device
        side = box["width"]
        self.assertEqual(box["width"], box["height"], "the canvas is not square")
        self.assertEqual((box["clientWidth"], box["clientHeight"]), (width, height))
        # All of it on the screen, and nothing to scroll sideways.
        self.assertGreaterEqual(box["left"], 0)
        self.assertGreaterEqual(box["top"], 0)
        self.assertLessEqual(box["left"] + side, width)
        self.assertLessEqual(box["top"] + side, height)
        self.assertLessEqual(box["scrollWidth"], box["clientWidth"], "the page scrolls sideways")
        self.assertEqual(box["scale"], 1)
        if touch:
            self.assertGreaterEqual(side, 0.85 * min(width, height))
        else:
            # One game pixel on a whole number of the page's, from a whole pixel.
            self.assertEqual(side % 600, 0, f"the desktop shows the canvas at {side} px")
            self.assertEqual(box["left"], int(box["left"]))
            self.assertEqual(box["top"], int(box["top"]))

    def test_the_square_fits_every_screen(self):
        site = served(self)
        for device in DEVICES:
            name = device[0]
            with self.subTest(device=name):
                page = TouchPage(site.url("index.html"), device)
                try:
                    shot = page.wait_screen(shows(start_expected(), start_mask()),
                                            f"the start screen on {name}")
                    box = page.layout()
                    print(f"\n{name}: the canvas is {box['width']} px square at "
                          f"({box['left']}, {box['top']}); page {box['clientWidth']}x"
                          f"{box['clientHeight']}, scrolls {box['scrollWidth']}x"
                          f"{box['scrollHeight']}")
                    self.assertFits(box, device)
                    save(shot, f"phone-{name}-canvas")
                    page_shot(page, name)
                    self.assertEqual(page.message(), "")
                finally:
                    page.quit()

    def test_turning_the_phone_in_mid_game(self):
        s = TouchSession(self)
        page = s.page
        s.to_map()
        first, second = s.drawn[0], s.drawn[1]
        s.click_state(first)
        s.wait_map([first], (0, 1))
        name, width, height, scale, touch = PHONE
        turned = (f"phone-{height}x{width}", height, width, scale, touch)
        for device, found in ((turned, [first, second]), (PHONE, [first, second, s.drawn[2]])):
            page.emulate(device)
            started = time.monotonic()
            # Turned, the page takes its new size, and the browser its zoom of 1 back.
            while (page.layout()["clientWidth"] != device[1] or
                   abs(page.layout()["scale"] - 1) > 1e-6):
                if time.monotonic() - started > 60:
                    self.fail("the page never took its new size within 60 s")
                time.sleep(0.05)
            print(f"{device[0]}: the new size taken in {time.monotonic() - started:.2f} s")
            # The square fits again, with the same game on it: then the next state counts.
            shot = s.wait_map(found[:-1], (0, len(found) - 1))
            save(shot, f"phone-{device[0]}-canvas-turned")
            self.assertFits(page.layout(), device)
            page_shot(page, f"{device[0]}-turned")
            s.click_state(found[-1])
            s.wait_map(found, (0, len(found)))
        s.no_failure()

    def test_a_long_press_opens_no_menu(self):
        s = TouchSession(self)
        page = s.page
        s.to_map()
        state = s.drawn[0]
        # On the map: the press counts once, when the finger lifts; no menu, no selection.
        page.finger_down(*POINTS[state])
        time.sleep(1.5)
        self.assertGreaterEqual(P.match(page.screenshot(), map_expected(), map_mask()), 0.97,
                                "the press was taken before the finger lifted")
        page.finger_up()
        s.wait_map([state], (0, 1))
        # On the help text below the canvas.
        help_box = page.js("var r = document.getElementById('help').getBoundingClientRect();"
                           "return [r.left + r.width / 2, r.top + 10];")
        page.touch("touchStart", [help_box])
        time.sleep(1.5)
        page.touch("touchEnd")
        time.sleep(0.5)
        seen = page.seen()
        box = page.layout()
        print(f"\nlong presses: {seen['contextmenu']} context menu event(s), "
              f"{seen['menus']} not cancelled; selection {box['selection']!r}")
        self.assertEqual(seen["menus"], 0, "a long press opened the page's menu")
        self.assertEqual(box["selection"], "", "a long press selected text")
        s.wait_map([state], (0, 1))
        s.no_failure()


if __name__ == "__main__":
    web_main()
