"""The browser version (build/web, made by scripts/package web) in Debian's headless Chromium:
the page's load under three conditions, each against two floors measured in the same run, a
click's latency on the map, idle CPU on the start and map screens, the bytes a player
downloads, Lighthouse's view of the page (web_lighthouse.py), and the single file beside the
hosted page (web_single.py).

Conditions: no throttling, served uncompressed; and a cheap phone on a slow network (the CPU
slowed 4 times, "Fast 3G": 1.6 Mbit/s down, 150 ms round trip, the cache off), served by this
benchmark's own small server (web_server.py) in each of its modes: the build's .br copies, its
.gz copies, and uncompressed. Each gets the bytes before the start screen and the start time;
then the first visit's total bytes (the page and the service worker's precache, the cache on)
from a host that sends validators and from one that sends none. Pages (web_pages.py): the game; the floor page, built with
the game's toolchain and link; and a static page that shows one 600x600 JPEG. The figures are
read from hooks in each page (web_hooks.py), on the page's own clock.
"""

import gzip
import os
import shutil
import subprocess
import tempfile
import time

from processes import REPO, progress
from report import Section, row
from web_hooks import HOOKS, latency, load_figures, settled, start_screen
from web_lighthouse import lighthouse_rows
from web_pages import WEB, WEB_BUILD, floor_page, static_page
from web_server import GZIPPED, Server
from web_single import single_rows

PRINT_DRAW_JS = os.path.join(WEB_BUILD, "print_draw.js")
SECOND = 1700000000
FAST_3G = {"offline": False, "latency": 150, "downloadThroughput": 200000,
           "uploadThroughput": 93750}


def open_loaded(url, phone, before_load=HOOKS):
    from support.web_page import Page
    page = Page("about:blank", second=SECOND, before_load=before_load)
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    if phone:
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", FAST_3G)
        page.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
    page.driver.get(url)
    return page


def task_seconds(page):
    metrics = page.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def idle_cpu(page, seconds):
    """The page's main-thread task time per second of waiting, in percent."""
    before = task_seconds(page)
    time.sleep(seconds)
    return 100.0 * (task_seconds(page) - before) / seconds


def wire_bytes():
    """Each file of the page as it goes over the wire: raw, gzip -6 (as the benchmark's server
    and most hosts send it), and the .gz/.br copies scripts/package web leaves beside it."""
    lines, totals = [], [0, 0, 0]
    names = ["index.html", "carregando.png", "quivara.js", "quivara.wasm", "quivara.data"]
    for name in names:
        path = os.path.join(WEB, name)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        served = len(gzip.compress(data, 6, mtime=0)) if name.endswith(GZIPPED) else len(data)
        br = path + ".br"
        brotli = os.path.getsize(br) if os.path.exists(br) else served
        totals = [totals[0] + len(data), totals[1] + served, totals[2] + brotli]
        lines.append(f"{name}: {len(data)} bytes raw, {served} with gzip, "
                     f"{brotli} with brotli (.br)")
    lines.append(f"all together: {totals[0]} raw, {totals[1]} with gzip, {totals[2]} with brotli")
    states = sum(os.path.getsize(os.path.join(REPO, "img", folder, name))
                 for folder in ("estados", "estadosRed")
                 for name in os.listdir(os.path.join(REPO, "img", folder)))
    lines.append(f"the 52 state pictures: {states} bytes on disk")
    return lines, totals[1]


def web_draw():
    code = f"Date.now = function () {{ return {SECOND * 1000}; }}; require({PRINT_DRAW_JS!r});"
    out = subprocess.run(["node", "-e", code], capture_output=True, text=True, timeout=60,
                         check=True).stdout
    return [int(v) for v in out.split()]
def play_rows(bench, points, drawn):
    """Today's rows: load to the start screen, click latency, idle CPU, no throttling."""
    from support.web_page import Page, Site
    missing = [s for s in range(1, 27) if s not in drawn]
    runs = bench.args.web_runs
    loads, clicks, idle_start, idle_map = [], {"hit": [], "miss": [], "outside": []}, [], []
    with Site(WEB) as site:
        for run in range(runs):
            progress(f"browser: page {run + 1} of {runs}")
            page = Page(site.url("index.html"), second=SECOND, before_load=HOOKS)
            try:
                page.driver.execute_cdp_cmd("Performance.enable", {})
                loads.append(start_screen(page))
                settled(page)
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
    return rows


# (label, phone conditions, serving mode of web_server.py) in the order they run.
CONDITIONS = [("no throttling", False, "none"), ("phone, brotli", True, "brotli"),
              ("phone, gzip", True, "gzip"), ("phone, uncompressed", True, "none")]
# Goals on the phone for each serving mode: the start screen (ms) and the bytes before it.
START_GOALS = {"phone, brotli": 5000, "phone, gzip": 5500, "phone, uncompressed": 11000}
BYTE_GOALS = {"phone, brotli": 550000, "phone, gzip": 650000}
LONGEST_TASK_GOAL = 50


def median(values):
    return sorted(values)[len(values) // 2]


def load_rows(bench, tmp):
    floor = floor_page()
    static = static_page(tmp)
    runs = bench.args.web_phone_runs
    rows = []
    for label, phone, mode in CONDITIONS:
        servers = {kind: Server(folder, mode)
                   for kind, folder in (("game", WEB), ("floor", floor), ("static", static))}
        got = {kind: [] for kind in servers}
        try:
            for run in range(runs):
                for kind, server in servers.items():
                    progress(f"browser: {label}, {kind} page, {run + 1} of {runs}")
                    page = open_loaded(server.url("index.html"), phone)
                    try:
                        got[kind].append(load_figures(page, kind))
                    finally:
                        page.quit()
        finally:
            for server in servers.values():
                server.stop()

        def values(kind, key):
            return [f[key] for f in got[kind] if f.get(key) is not None]
        static_median = median(values("static", "picture"))
        picture = values("game", "picture")
        if picture:
            rows.append(row(f"browser, {label}: first picture", picture, " ms",
                            floor=static_median, goal="<= 1.5 x static page" if phone else "",
                            met=(lambda m, f, p: m <= 1.5 * f) if phone else None,
                            fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: static page's picture", values("static", "picture"),
                        " ms", fmt="{:.0f}"))
        for key, name in (("picture", "first picture"), ("frame", "first frame"),
                          ("start", "start screen")):
            floor_median = median(values("floor", key))
            if key != "picture":
                goal = START_GOALS.get(label) if key == "start" else None
                rows.append(row(f"browser, {label}: {name}", values("game", key), " ms",
                                floor=floor_median,
                                goal=f"<= {goal / 1000:.1f} s" if goal else "",
                                met=(lambda m, f, p, g=goal: m <= g) if goal else None,
                                fmt="{:.0f}"))
            rows.append(row(f"browser, {label}: floor page's {name}", values("floor", key),
                            " ms", fmt="{:.0f}"))
        goal = BYTE_GOALS.get(label)
        rows.append(row(f"browser, {label}: bytes before the start screen",
                        values("game", "bytes"), " B", floor=median(values("floor", "bytes")),
                        goal=f"<= {goal}" if goal else "",
                        met=(lambda m, f, p, g=goal: m <= g) if goal else None, fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: floor page's bytes", values("floor", "bytes"), " B",
                        fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: longest task to the start screen",
                        values("game", "longest"), " ms", floor=median(values("floor", "longest")),
                        goal=f"<= {LONGEST_TASK_GOAL} ms" if phone else "",
                        met=(lambda m, f, p: m <= LONGEST_TASK_GOAL) if phone else None,
                        fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: blocking time to the start screen",
                        values("game", "blocking"), " ms", fmt="{:.0f}"))
    return rows


def first_visit(server):
    """Every byte a first visit costs (the page, then the service worker's precache once it has
    installed), no throttling, the cache on as a visitor's is."""
    from support.web_page import Page
    server.reset()
    page = Page(server.url("index.html"), second=SECOND, before_load=HOOKS)
    try:
        start_screen(page)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if page.js("return !!(navigator.serviceWorker && navigator.serviceWorker.ready && "
                       "window.quivaraWorkerState === 'activated');"):
                break
            page.js("if (navigator.serviceWorker && !window.quivaraWatching) {"
                    "  window.quivaraWatching = true;"
                    "  navigator.serviceWorker.ready.then(function (r) {"
                    "    var w = r.active; function note() { window.quivaraWorkerState = w.state; }"
                    "    note(); w.addEventListener('statechange', note); }); }")
            time.sleep(0.2)
        else:
            raise RuntimeError("the service worker did not install within 120 s")
        time.sleep(1.0)
        return server.bytes_sent()
    finally:
        page.quit()


def first_visit_rows(bench):
    """The first visit's total bytes with brotli, from a host that sends validators and from
    one that sends none; medians of bench.args.web_phone_runs visits."""
    rows = []
    for validators, name in ((True, "validators (ETag, Last-Modified)"), (False, "no validators")):
        server = Server(WEB, "brotli", validators)
        try:
            totals = []
            runs = bench.args.web_phone_runs
            for run in range(runs):
                progress(f"browser: first visit, {name}, {run + 1} of {runs}")
                totals.append(first_visit(server))
        finally:
            server.stop()
        rows.append(row(f"browser, brotli: first visit's bytes, page and service worker, {name}",
                        totals, " B", fmt="{:.0f}"))
    return rows


def measure(bench):
    if not os.path.exists(os.path.join(WEB, "quivara.wasm")):
        return Section(notes=["browser: no build/web (scripts/package web makes it): not run"])
    from support.game import click_points

    points = click_points(os.path.join(bench.args.build, "tests", "support", "print_draw"))
    drawn = web_draw()
    tmp = tempfile.mkdtemp(prefix="quivara-bench-web-")
    try:
        rows = play_rows(bench, points, drawn)
        rows += load_rows(bench, tmp)
        rows += first_visit_rows(bench)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    wire, gzip_total = wire_bytes()
    rows.append(row("browser: bytes on the wire with gzip, all files", [gzip_total / 1e6], " MB",
                    goal="<= 0.8 MB", met=lambda m, f, p: m <= 0.8, fmt="{:.3f}"))
    single, notes = single_rows(bench, SECOND)
    rows += single
    if bench.args.lighthouse_runs > 0:
        more, lighthouse = lighthouse_rows(bench)
        rows += more
        notes += lighthouse
    notes = ["browser (headless Chromium, SwiftShader WebGL; times on the page's clock from the "
             "navigation's start, idle CPU as the renderer's main-thread task time; the phone: "
             "CPU 4x slower, Fast 3G, cache off):"] + ["  " + l for l in wire] + notes
    return Section(rows=rows, notes=notes)
