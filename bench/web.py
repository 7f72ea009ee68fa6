"""The browser version (build/web, made by scripts/package web) in Debian's headless Chromium:
the page's load under three conditions, each against two floors measured in the same run, a
click's latency on the map, idle CPU on the start and map screens, the bytes a player
downloads, and Lighthouse's view of the page.

Conditions: no throttling, served as Python's http.server serves (no gzip); and a cheap phone on
a slow network (the CPU slowed 4 times, "Fast 3G": 1.6 Mbit/s down, 150 ms round trip, the cache
off), served once by this benchmark's own small server that gzips what a static host gzips, and
once uncompressed. Pages: the game; the floor page, built here with the game's toolchain and
flags (Emscripten, Allegro on SDL, a 600x600 display showing one picture from its own small
.data); and a static page that shows one 600x600 JPEG.

Times are the page's own clock (performance.now, from the start of the navigation):
- first picture: the page's first image painted (its largest-contentful-paint entry for an
  image: the loading picture, the static page's JPEG), or the floor's first WebGL draw;
- first frame: the first WebGL draw call;
- start screen: the last WebGL draw before the game first waits for a click (it then listens
  for the mouse on the window); for the floor, its one frame;
- longest task and blocking time (the sum over 50 ms of each long task) up to that point.
"""

import functools
import gzip
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from processes import REPO, progress
from report import Section, row

WEB = os.path.join(REPO, "build", "web")
PRINT_DRAW_JS = os.path.join(REPO, "build", "web-build", "print_draw.js")
FLOOR_DIR = os.path.join(REPO, "build", "bench-web-floor")
LIGHTHOUSE_DIR = os.path.join(REPO, "build", "bench-lighthouse")
LIGHTHOUSE = "lighthouse@12.2.3"
SECOND = 1700000000
FAST_3G = {"offline": False, "latency": 150, "downloadThroughput": 200000,
           "uploadThroughput": 93750}
# Every WebGL draw call, every mouse press, the game's first wait for a click, the page's
# image paints and its long tasks, on the page's clock.
HOOKS = """
window.quivaraDraws = []; window.quivaraPresses = []; window.quivaraWaits = [];
window.quivaraImages = []; window.quivaraTasks = [];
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
(function () {
  var real = window.addEventListener;
  window.addEventListener = function (kind, f, capture) {
    if (kind === 'mousedown' && capture === true) window.quivaraWaits.push(performance.now());
    return real.apply(this, arguments);
  };
})();
try {
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      if (e.url) window.quivaraImages.push(e.renderTime || e.startTime);
    });
  }).observe({type: 'largest-contentful-paint', buffered: true});
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      window.quivaraTasks.push([e.startTime, e.duration]); });
  }).observe({type: 'longtask', buffered: true});
} catch (e) {}
"""
# What a static host gzips (nginx's gzip_types and the like): text, scripts, wasm, data.
GZIPPED = (".html", ".js", ".wasm", ".data", ".css", ".json", ".txt", ".md", ".webmanifest")
STATIC_PAGE = """<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>one picture</title></head>
<body style="margin:0"><img src="picture.jpg" width="600" height="600" alt=""></body></html>
"""
FLOOR_PAGE = """<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>floor</title></head>
<body style="margin:0"><canvas id="canvas" width="600" height="600"></canvas>
<script>var Module = {canvas: document.getElementById("canvas")};</script>
<script src="floor.js"></script></body></html>
"""


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})
    compress = False

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        wants = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (self.compress and wants and os.path.isfile(path) and path.endswith(GZIPPED)):
            return super().do_GET()
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 6, mtime=0)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server:
    """A folder on 127.0.0.1 at a free port, gzipping as a static host does when asked."""

    def __init__(self, folder, compress):
        handler = type("Handler", (_Handler,), {"compress": compress})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=folder))
        self.server.daemon_threads = True
        # A page closed in the middle of a file breaks the connection: nothing to report.
        self.server.handle_error = lambda request, address: None
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{path}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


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
    """first picture, first frame, start screen, longest task, blocking time (ms)."""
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
    return figures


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


def build_floor():
    """The floor page: bench/floor.cpp for the page, with the game's libraries, decoder and
    link flags; its .data holds the loading picture. Built once into build/bench-web-floor/."""
    out = os.path.join(FLOOR_DIR, "floor.js")
    sources = [os.path.join(REPO, "bench", "floor.cpp"),
               os.path.join(REPO, "src", "decode", "png_decoder.cpp"),
               os.path.join(REPO, "src", "screens", "picture_upload.cpp")]
    if os.path.exists(out) and all(os.path.getmtime(out) > os.path.getmtime(s) for s in sources):
        return FLOOR_DIR
    libs = subprocess.run([os.path.join(REPO, "third_party", "build-web")], check=True,
                          capture_output=True, text=True).stdout.strip()
    os.makedirs(os.path.join(FLOOR_DIR, "img"), exist_ok=True)
    shutil.copy(os.path.join(REPO, "img", "carregando.png"), os.path.join(FLOOR_DIR, "img"))
    lib = os.path.join(libs, "lib")
    env = dict(os.environ, EMSDK_PYTHON="/usr/bin/python3", NODE_PATH="/usr/share/nodejs")
    progress("browser: building the floor page")
    subprocess.run(["em++", "-std=c++17", "-O3", "-DBENCH_WEB_PICTURE",
                    "-I", os.path.join(REPO, "src", "decode"),
                    "-I", os.path.join(REPO, "src", "screens"), "-I", os.path.join(libs, "include"),
                    *sources, os.path.join(lib, "liballegro_monolith-static.a"),
                    os.path.join(lib, "libfreetype.a"), os.path.join(lib, "libSDL2.a"),
                    os.path.join(lib, "libpng16.a"), os.path.join(lib, "libz.a"),
                    "-Os", "-sFULL_ES2=1", "-sALLOW_MEMORY_GROWTH=1", "-sENVIRONMENT=web",
                    "-sTEXTDECODER=2", "--preload-file", "img/carregando.png@/img/carregando.png",
                    "-o", out], cwd=FLOOR_DIR, check=True, env=env)
    with open(os.path.join(FLOOR_DIR, "index.html"), "w") as f:
        f.write(FLOOR_PAGE)
    return FLOOR_DIR


def static_page(tmp):
    folder = os.path.join(tmp, "static")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(REPO, "img", "telaInicial.jpg"), os.path.join(folder, "picture.jpg"))
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(STATIC_PAGE)
    return folder


def lighthouse(url, runs):
    """Lighthouse's mobile scores and times (its default emulation: a mid-range phone on slow
    4G, the CPU slowed 4 times), from the pinned version installed in a folder of its own."""
    cli = os.path.join(LIGHTHOUSE_DIR, "node_modules", ".bin", "lighthouse")
    if not os.path.exists(cli):
        progress(f"browser: installing {LIGHTHOUSE} into {LIGHTHOUSE_DIR}")
        os.makedirs(LIGHTHOUSE_DIR, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--loglevel=error",
                        "--prefix", LIGHTHOUSE_DIR, LIGHTHOUSE], check=True,
                       stdout=subprocess.DEVNULL)
    results = []
    for run in range(runs):
        progress(f"browser: Lighthouse {run + 1} of {runs}")
        out = os.path.join(LIGHTHOUSE_DIR, "report.json")
        done = subprocess.run(
            [cli, url, "--output=json", f"--output-path={out}", "--quiet",
             "--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader "
             "--enable-unsafe-swiftshader"],
            env=dict(os.environ, CHROME_PATH="/usr/bin/chromium"), capture_output=True,
            text=True, timeout=600)
        if done.returncode != 0 or not os.path.exists(out):
            progress(f"browser: Lighthouse failed: {done.stderr[-400:]}")
            continue
        with open(out) as f:
            report = json.load(f)
        os.remove(out)
        cats, audits = report["categories"], report["audits"]
        results.append({
            "performance": 100 * (cats["performance"]["score"] or 0),
            "accessibility": 100 * (cats["accessibility"]["score"] or 0),
            "best practices": 100 * (cats["best-practices"]["score"] or 0),
            "SEO": 100 * (cats["seo"]["score"] or 0),
            "FCP": audits["first-contentful-paint"]["numericValue"],
            "LCP": audits["largest-contentful-paint"]["numericValue"],
            "TBT": audits["total-blocking-time"]["numericValue"],
            "TTI": audits["interactive"]["numericValue"],
        })
    return results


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


# (label, phone conditions, gzip) in the order they run.
CONDITIONS = [("no throttling", False, False), ("phone, gzip", True, True),
              ("phone, uncompressed", True, False)]
# Goals on the phone, served with gzip and uncompressed (ms): the start screen at most.
START_GOALS = {"phone, gzip": 6000, "phone, uncompressed": 12000}


def load_rows(bench, tmp):
    floor = build_floor()
    static = static_page(tmp)
    runs = bench.args.web_phone_runs
    rows = []
    for label, phone, compress in CONDITIONS:
        servers = {kind: Server(folder, compress)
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
        static_picture = values("static", "picture")
        static_median = sorted(static_picture)[len(static_picture) // 2]
        picture = values("game", "picture")
        if picture:
            rows.append(row(f"browser, {label}: first picture", picture, " ms",
                            floor=static_median, goal="<= 1.5 x static page" if phone else "",
                            met=(lambda m, f, p: m <= 1.5 * f) if phone else None,
                            fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: static page's picture", static_picture, " ms",
                        fmt="{:.0f}"))
        for key, name in (("picture", "first picture"), ("frame", "first frame"),
                          ("start", "start screen")):
            floor_values = values("floor", key)
            floor_median = sorted(floor_values)[len(floor_values) // 2]
            if key != "picture":
                goal = START_GOALS.get(label) if key == "start" else None
                rows.append(row(f"browser, {label}: {name}", values("game", key), " ms",
                                floor=floor_median,
                                goal=f"<= {goal / 1000:.0f} s" if goal else "",
                                met=(lambda m, f, p, g=goal: m <= g) if goal else None,
                                fmt="{:.0f}"))
            rows.append(row(f"browser, {label}: floor page's {name}", floor_values, " ms",
                            fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: longest task to the start screen",
                        values("game", "longest"), " ms", floor=None,
                        goal="<= 200 ms" if phone else "",
                        met=(lambda m, f, p: m <= 200) if phone else None, fmt="{:.0f}"))
        rows.append(row(f"browser, {label}: blocking time to the start screen",
                        values("game", "blocking"), " ms", fmt="{:.0f}"))
    return rows


def lighthouse_rows(bench):
    server = Server(WEB, True)
    try:
        results = lighthouse(server.url("index.html"), bench.args.lighthouse_runs)
    finally:
        server.stop()
    if not results:
        return [], ["Lighthouse: no run finished"]
    goals = {"performance": (">= 80", lambda m: m >= 80), "TBT": ("<= 600 ms", lambda m: m <= 600),
             "SEO": ("= 100", lambda m: m >= 100)}
    rows = []
    for key in ("performance", "accessibility", "best practices", "SEO", "FCP", "LCP", "TBT",
                "TTI"):
        goal, check = goals.get(key, ("", None))
        unit = " ms" if key in ("FCP", "LCP", "TBT", "TTI") else ""
        rows.append(row(f"Lighthouse {LIGHTHOUSE.split('@')[1]} mobile, gzip: {key}",
                        [r[key] for r in results], unit, goal=goal,
                        met=(lambda m, f, p, c=check: c(m)) if check else None, fmt="{:.0f}"))
    return rows, []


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
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    wire, gzip_total = wire_bytes()
    rows.append(row("browser: bytes on the wire with gzip, all files", [gzip_total / 1e6], " MB",
                    goal="<= 0.8 MB", met=lambda m, f, p: m <= 0.8, fmt="{:.3f}"))
    notes = []
    if bench.args.lighthouse_runs > 0:
        more, notes = lighthouse_rows(bench)
        rows += more
    notes = ["browser (headless Chromium, SwiftShader WebGL; times on the page's clock from the "
             "navigation's start, idle CPU as the renderer's main-thread task time; the phone: "
             "CPU 4x slower, Fast 3G, cache off):"] + ["  " + l for l in wire] + notes
    return Section(rows=rows, notes=notes)
