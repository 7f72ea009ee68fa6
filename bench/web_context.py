"""The browser version's WebGL context taken away and given back, as a phone's browser does to a
page left in the background: the time from the context's return to the game's frame on the
canvas again, in headless Chromium with the CPU slowed 4 times (a cheap phone). The page is on
the map of a game with one hit; the context is given back from a script of the page, and the
time runs on the page's clock from that moment to the last WebGL draw of the game's answer
(the flip that shows the frame: the display, the canvas, the 61 files' pictures and both fonts
made again, the frame drawn again from its record). web_hooks.py records the draws.
"""

import os

from processes import progress
from report import Section, row
from web_hooks import HOOKS, settled, start_screen
from web_pages import WEB

SECOND = 1700000000
# The canvas's context through WEBGL_lose_context (the tests' scripts, support.web_page).
GIVE_BACK = "var t = performance.now(); {restore} return t;"


def one_return(site, points, drawn):
    from support.web_page import LOSE_CONTEXT, RESTORE_CONTEXT, Page
    page = Page(site.url("index.html"), second=SECOND, before_load=HOOKS)
    try:
        start_screen(page)
        settled(page, quiet=0.5)
        page.click(300, 300)
        settled(page, quiet=0.5)
        # The prompt comes 2 s after the names.
        settled(page, quiet=2.5)
        page.click(300, 300)
        settled(page, quiet=0.5)
        page.click(*points[drawn[0]])
        settled(page, quiet=0.5)
        page.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
        if page.js(LOSE_CONTEXT) != "lost":
            raise RuntimeError("the context could not be taken away")
        settled(page, quiet=0.5)
        restore = RESTORE_CONTEXT.replace("return 'restored';", "")
        given_back = page.js(GIVE_BACK.format(restore=restore))
        shown = settled(page, quiet=2.0)
        return shown - given_back
    finally:
        page.quit()


def measure(bench):
    if not os.path.exists(os.path.join(WEB, "quivara.wasm")):
        return Section(notes=["browser, context: no build/web (scripts/package web makes it): "
                              "not run"])
    from support.game import click_points
    from support.web_page import Site
    from web import web_draw

    points = click_points(os.path.join(bench.args.build, "tests", "support", "print_draw"))
    drawn = web_draw()
    runs = bench.args.web_runs
    times = []
    with Site(WEB) as site:
        for run in range(runs):
            progress(f"browser: context given back {run + 1} of {runs}")
            times.append(one_return(site, points, drawn))
    return Section(rows=[row("browser, phone CPU (4x slower): context given back to its frame",
                             times, " ms", fmt="{:.0f}")],
                   notes=["browser, context: from restoreContext() to the last WebGL draw of "
                          "the game's frame drawn again, on the page's clock, on the map with "
                          "one state found"])
