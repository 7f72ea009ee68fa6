"""The browser version (build/web, made by scripts/package web) in Debian's headless Chromium:
page load to the start screen, a click's latency on the map, idle CPU on the start and map
screens, and the sizes of what a player downloads (raw and gzip). Times are the page's own
clock (performance.now, from the start of the navigation); a frame counts as drawn at the
last WebGL draw call of the game's burst of drawing."""

import gzip
import os
import subprocess
import time

from processes import REPO, progress
from report import Section, row

WEB = os.path.join(REPO, "build", "web")
PRINT_DRAW_JS = os.path.join(REPO, "build", "web-build", "print_draw.js")
SECOND = 1700000000
# Every WebGL draw call and every mouse press, on the page's clock.
HOOKS = """
window.quivaraDraws = []; window.quivaraPresses = [];
[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (c) {
  if (!c) return;
  ['drawArrays', 'drawElements', 'clear'].forEach(function (name) {
    var real = c.prototype[name];
    c.prototype[name] = function () {
      window.quivaraDraws.push(performance.now()); return real.apply(this, arguments); };
  });
});
window.addEventListener('mousedown', function (e) { window.quivaraPresses.push(e.timeStamp); },
                        true);
"""


def settled(page, quiet=1.0, timeout=60):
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


def latency(page, x, y):
    """From the press on the canvas to the last draw of the game's answer, in ms."""
    page.click(x, y)
    settled(page, quiet=0.5)
    press, draws = page.js("var p = window.quivaraPresses;"
                           "return [p[p.length - 1], window.quivaraDraws];")
    after = [d for d in draws if d >= press]
    return (after[-1] - press) if after else None


def task_seconds(page):
    metrics = page.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def idle_cpu(page, seconds):
    """The page's main-thread task time per second of waiting, in percent."""
    before = task_seconds(page)
    time.sleep(seconds)
    return 100.0 * (task_seconds(page) - before) / seconds


def sizes():
    lines = []
    for name in ("quivara.wasm", "quivara.data", "quivara.js"):
        with open(os.path.join(WEB, name), "rb") as f:
            data = f.read()
        lines.append(f"{name}: {len(data)} bytes, {len(gzip.compress(data, 9, mtime=0))} "
                     f"with gzip -9")
    return lines


def web_draw():
    code = f"Date.now = function () {{ return {SECOND * 1000}; }}; require({PRINT_DRAW_JS!r});"
    out = subprocess.run(["node", "-e", code], capture_output=True, text=True, timeout=60,
                         check=True).stdout
    return [int(v) for v in out.split()]


def measure(bench):
    if not os.path.exists(os.path.join(WEB, "quivara.wasm")):
        return Section(notes=["browser: no build/web (scripts/package web makes it): not run"])
    from support.game import click_points
    from support.web_page import Page, Site

    points = click_points(os.path.join(bench.args.build, "tools", "print_draw"))
    drawn = web_draw()
    missing = [s for s in range(1, 27) if s not in drawn]
    runs = bench.args.web_runs
    loads, clicks, idle_start, idle_map = [], {"hit": [], "miss": [], "outside": []}, [], []
    with Site(WEB) as site:
        for run in range(runs):
            progress(f"browser: page {run + 1} of {runs}")
            page = Page(site.url("index.html"), second=SECOND, before_load=HOOKS)
            try:
                page.driver.execute_cdp_cmd("Performance.enable", {})
                loads.append(settled(page))
                if run < 3:
                    idle_start.append(idle_cpu(page, bench.args.idle_seconds))
                page.click(300, 300)
                settled(page, quiet=0.5)
                time.sleep(2.2)
                page.click(300, 300)
                settled(page, quiet=0.5)
                if run < 3:
                    idle_map.append(idle_cpu(page, bench.args.idle_seconds))
                plan = [("outside", points[0]), ("miss", points[missing[0]]),
                        ("hit", points[drawn[0]]), ("miss", points[missing[1]]),
                        ("hit", points[drawn[1]])]
                for kind, point in plan:
                    value = latency(page, *point)
                    if value is not None:
                        clicks[kind].append(value)
            finally:
                page.quit()
    rows = [row("browser: page load to the start screen", loads, " ms", fmt="{:.0f}")]
    for kind in ("hit", "miss", "outside"):
        if clicks[kind]:
            rows.append(row(f"browser: click latency, {kind}", clicks[kind], " ms"))
    rows.append(row("browser: idle CPU, start screen", idle_start, " %", fmt="{:.2f}"))
    rows.append(row("browser: idle CPU, map screen", idle_map, " %", fmt="{:.2f}"))
    notes = ["browser (headless Chromium, SwiftShader WebGL; times on the page's clock, idle "
             "CPU as the renderer's main-thread task time):"] + ["  " + l for l in sizes()]
    return Section(rows=rows, notes=notes)
