"""The browser version's WebGL context taken away and given back, as a phone's browser does to a
page left in the background: the time from the context's return to the game's frame on the
canvas again, in headless Chromium with the CPU slowed 4 times (a cheap phone). The page is on
the map of a game with one hit; the context is given back from a script of the page, and the
time runs on the page's clock from that moment to the last WebGL draw of the game's answer
(the flip that shows the frame: the display, the canvas, the 61 files' pictures and both fonts
made again, the frame drawn again from its record). web_hooks.py records the draws.

And the JS heap over 50 losses and returns on the start screen, made from a script of the page
itself (so that the benchmark's own calls leave nothing in the page's heap): the heap in use
after a GC (HeapProfiler.collectGarbage, Runtime.getHeapUsage) after the 50th, less that after
the first. As Chromium runs, that growth is nearly all V8's compiled code: a heap snapshot after
the 1st and after the 50th (HeapProfiler.takeHeapSnapshot) finds one new piece of code for each
of about 190 JS functions that the returns run a few times each (Emscripten's GL, EGL, event
and file layers, the page's own), as each gets hot enough for V8's next tier, and no object,
closure or listener more. That code is one a function (one a tier), not one a loss: from the
1st return, 236 KB at the 50th, 302 KB at the 150th, 308 KB at the 200th, 383 KB at the 300th
(the functions run once a return reaching V8's top tier), 389 KB at the 400th: it stops once
every such function has its last tier. So the goal is held by the growth with V8's compiled
code (the snapshot's nodes of type "code": machine code, bytecode, feedback, inline caches)
taken out, what the page itself holds on to; the growth as a whole is printed beside it. Once
more with V8's compilers for JS off (Ignition alone; the wasm is compiled as ever), which
leaves what the page holds on to by another way.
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


LOSSES = 50
# Counts the page's WebGL draws, and runs losses and returns from inside the page: each waits
# for the draws of the return to be over (none for 300 ms).
CYCLES = """
window.quivaraDrawCount = 0;
[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (c) {
  if (!c) return;
  ['drawArrays', 'drawElements'].forEach(function (name) {
    var real = c.prototype[name];
    c.prototype[name] = function () { window.quivaraDrawCount++; return real.apply(this, arguments); };
  });
});
window.quivaraCycles = function (count, done) {
  var canvas = document.getElementById('canvas');
  var gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
  var ext = window.quivaraLose || (window.quivaraLose = gl.getExtension('WEBGL_lose_context'));
  function settled(then) {
    var seen = -1;
    (function look() {
      if (window.quivaraDrawCount > 0 && window.quivaraDrawCount === seen) { then(); return; }
      seen = window.quivaraDrawCount;
      setTimeout(look, 300);
    })();
  }
  function one(left) {
    if (left === 0) { done('ok'); return; }
    canvas.addEventListener('webglcontextlost', function lost() {
      canvas.removeEventListener('webglcontextlost', lost);
      setTimeout(function () {
        window.quivaraDrawCount = 0;
        ext.restoreContext();
        settled(function () { one(left - 1); });
      }, 100);
    });
    ext.loseContext();
  }
  one(count);
};
"""
NO_JS_COMPILERS = ["--js-flags=--no-opt --no-sparkplug --no-maglev"]


def compiled_code(snapshot):
    """The bytes of V8's compiled code in a heap snapshot: its nodes of type "code"."""
    meta = snapshot["snapshot"]["meta"]
    fields = meta["node_fields"]
    kind, size = fields.index("type"), fields.index("self_size")
    code = meta["node_types"][0].index("code")
    nodes = snapshot["nodes"]
    return sum(nodes[i + size] for i in range(0, len(nodes), len(fields))
               if nodes[i + kind] == code)


def heap_growth(site, flags=()):
    """The JS heap in use (bytes, after a GC) after LOSSES losses and returns, less that after
    the first; and the same for V8's compiled code in it."""
    from devtools_socket import DevTools
    from support.web_page import Page
    page = Page(site.url("index.html"), second=SECOND, before_load=CYCLES, flags=flags)
    devtools = None

    def heap():
        page.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        used = page.driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
        return used, compiled_code(devtools.heap_snapshot())
    try:
        page.driver.set_script_timeout(900)
        devtools = DevTools.of(page.driver)
        start_screen_shown(page)
        page.driver.execute_async_script("window.quivaraCycles(1, arguments[0]);")
        first, first_code = heap()
        page.driver.execute_async_script(f"window.quivaraCycles({LOSSES - 1}, arguments[0]);")
        used, code = heap()
        return used - first, code - first_code
    finally:
        if devtools:
            devtools.close()
        page.quit()


def start_screen_shown(page):
    """Until the game has drawn its start screen (its draws over for a second)."""
    import time
    deadline = time.monotonic() + 120
    seen = -1
    while time.monotonic() < deadline:
        count = page.js("return window.quivaraDrawCount;")
        if count and count == seen:
            return
        seen = count
        time.sleep(1)
    raise RuntimeError("the start screen did not come")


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
    whole, held, held_no_compilers = [], [], []
    with Site(WEB) as site:
        for run in range(runs):
            progress(f"browser: context given back {run + 1} of {runs}")
            times.append(one_return(site, points, drawn))
        for run in range(max(1, runs // 2)):
            progress(f"browser: JS heap over {LOSSES} lost contexts, {run + 1}")
            growth, code = heap_growth(site)
            whole.append(growth / 1024)
            held.append((growth - code) / 1024)
            held_no_compilers.append(heap_growth(site, NO_JS_COMPILERS)[0] / 1024)
    goal = "<= 100 KB"
    return Section(rows=[row("browser, phone CPU (4x slower): context given back to its frame",
                             times, " ms", fmt="{:.0f}"),
                         row(f"browser: JS heap growth from the 1st to the {LOSSES}th lost "
                             "context, V8's compiled code aside (what the page holds)", held,
                             " KB", goal=goal, met=lambda med, *_: med <= 100, fmt="{:.0f}"),
                         row("browser: the same as a whole, with the code V8 compiles as the "
                             "returns' JS gets hot", whole, " KB", fmt="{:.0f}"),
                         row("browser: the same, V8's JS compilers off (what the page holds)",
                             held_no_compilers, " KB", goal=goal,
                             met=lambda med, *_: med <= 100, fmt="{:.0f}")],
                   notes=["browser, context: from restoreContext() to the last WebGL draw of "
                          "the game's frame drawn again, on the page's clock, on the map with "
                          "one state found",
                          "browser, JS heap: after a GC, the 50th return's less the 1st's, the "
                          "losses made by the page's own script on the start screen; V8's "
                          "compiled code (a heap snapshot's nodes of type code) is one a JS "
                          "function, not one a loss, and stops growing once each function "
                          "has its last tier; with V8's JS compilers off, what remains is "
                          "what the page holds on to"])
