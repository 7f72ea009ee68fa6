"""What the browser rows read from a page: web_hooks.js, injected before the page's own
scripts, records every WebGL draw, mouse press, the game's first wait for a click, the page's
image paints and its long tasks on the page's clock (performance.now, from the start of the
navigation); these functions wait on those records and turn them into figures (ms):
- first picture: the page's first image painted (its largest-contentful-paint entry for an
  image: the loading picture, the static page's JPEG), or the floor's first WebGL draw;
- first frame: the first WebGL draw call;
- start screen: the last WebGL draw before the game first waits for a click (it then listens
  for the mouse on the window); for the floor, its one frame;
- longest task and blocking time (the sum over 50 ms of each long task) up to that point;
- bytes before the start screen: the transfer size (headers and body as they came over the
  wire) of the page and of every file whose response had ended by then;
- a click's latency: from the press to the last draw of the game's answer.
"""

import os
import time

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "web_hooks.js")) as _f:
    HOOKS = _f.read()


def settled(page, quiet=1.0, timeout=120):
    """Waits until the game has drawn nothing for `quiet` seconds; the last draw's time (ms)."""
    deadline = time.monotonic() + timeout
    last, seen = None, -1
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        count, last = page.js("var d = window.quivaraDraws || [];"
                              "return [d.length, d.length ? d[d.length - 1] : null];")
        if count != seen:
            seen, quiet_since = count, time.monotonic()
        elif count > 0 and time.monotonic() - quiet_since >= quiet:
            return last
        time.sleep(0.05)
    raise RuntimeError("the page kept drawing, or drew nothing")


def wait_js(page, code, what, timeout=180):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = page.js(code)
        if value is not None:
            return value
        time.sleep(0.1)
    raise RuntimeError(f"{what} did not come within {timeout} s: {page.console()!r}")


def start_screen(page):
    """The start screen's time: the last draw before the game's first wait for a click."""
    wait = wait_js(page, "return window.quivaraWaits.length ? window.quivaraWaits[0] : null;",
                   "the game's first wait")
    draws = page.js("return window.quivaraDraws;")
    return max(d for d in draws if d <= wait)


def load_figures(page, kind):
    """first picture, first frame, start screen, longest task, blocking time (ms) of one load
    of a page of the given kind (game, floor or static)."""
    if kind == "static":
        picture = wait_js(page, "return window.quivaraImages.length ? "
                                "window.quivaraImages[0] : null;", "the picture")
        return {"picture": picture}
    if kind == "floor":
        settled(page, quiet=1.0)
        first = page.js("return window.quivaraDraws[0];")
        ready = page.js("var d = window.quivaraDraws; return d[d.length - 1];")
        figures = {"picture": first, "frame": first, "start": ready}
    else:
        ready = start_screen(page)
        first = page.js("return window.quivaraDraws[0];")
        picture = page.js("return window.quivaraImages.length ? window.quivaraImages[0] : null;")
        figures = {"picture": picture, "frame": first, "start": ready}
    tasks = [t for t in page.js("return window.quivaraTasks;") if t[0] <= figures["start"]]
    figures["longest"] = max([d for _, d in tasks], default=0)
    figures["blocking"] = sum(max(0, d - 50) for _, d in tasks)
    figures["bytes"] = page.js(
        "var until = arguments[0], sum = 0;"
        "performance.getEntriesByType('navigation').concat("
        "  performance.getEntriesByType('resource')).forEach(function (e) {"
        "  if (e.responseEnd <= until) sum += e.transferSize; });"
        "return sum;", figures["start"])
    return figures


def latency(page, x, y):
    """From the press on the canvas to the last draw of the game's answer, in ms."""
    page.click(x, y)
    settled(page, quiet=0.5)
    press, draws = page.js("var p = window.quivaraPresses;"
                           "return [p[p.length - 1], window.quivaraDraws];")
    after = [d for d in draws if d >= press]
    return (after[-1] - press) if after else None
